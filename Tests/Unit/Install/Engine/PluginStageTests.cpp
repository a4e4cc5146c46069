// The plug-ins, shell integration, driver and service stage against a private product key, a
// temporary install folder with the stand-in companion and service control programs, and support
// folders of package descriptions: the progress range, the companion program's calls (read from
// the stand-ins' calls log, by this test's own install folder), the driver mark, the packages'
// "Plugins\System" marks and a failed package staged for the completion.

#include "Install/Engine/CInstallPlugins.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/CSettingsHelper.h"
#include "Install/Engine/ProductSettings.h"
#include "Install/InstallTexts.h"
#include "Install/TestSeams.h"
#include "Tests/Support/ToolsLoaded.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Records every page call as text, in call order, so tests can check the header, range, status
// texts, positions and the final "next".
class RecordingPage : public IInstallRunPage {
public:
    std::vector<std::wstring> events;
    void SetHeaderTexts(const OvString& title, const OvString& subtitle) override
    {
        events.push_back(L"header:" + std::wstring(title.c_str()) + L"|" + subtitle.c_str());
    }
    void SetStatusText(const OvString& text) override { events.push_back(L"status:" + std::wstring(text.c_str())); }
    void SetProgressRange(int maximum) override { events.push_back(L"range:" + std::to_wstring(maximum)); }
    void SetProgressPosition(int position) override { events.push_back(L"pos:" + std::to_wstring(position)); }
    void PumpMessages() override {}
    void NextStage() override { events.push_back(L"next"); }
    void EndWizard(int result) override { events.push_back(L"end:" + std::to_wstring(result)); }
    void SetCanCancel(bool) override { events.push_back(L"cancel"); }
    // True only when an event with exactly this text was recorded at any point.
    bool Has(const std::wstring& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
};

// Keeps the low byte of each wide character, which is enough to find ASCII install paths in the
// byte-oriented calls log.
std::string Narrow(const OvString& text)
{
    std::string out;
    for (int i = 0; i < text.Length(); ++i) out += static_cast<char>(text[i]);
    return out;
}

class PluginStage : public ToolsLoadedTest {
protected:
    void SetUp() override
    {
        ToolsLoadedTest::SetUp();
        if (HasFatalFailure()) return;
        // install_ and support_ lie under the base fixture's temporary folder_.
        install_ = folder_ + L"Install\\";
        support_ = folder_ + L"Support\\";
        ASSERT_TRUE(CreateDirectoryPath(install_, false));
        ASSERT_TRUE(CreateDirectoryPath(support_, false));
        // Both programs are copied from the build output into the install folder; the stage runs
        // them from there, and they append their calls to the shared log.
        ASSERT_TRUE(CopyFileW(BuildFile(OV_PACKAGE_INSTALLER_PATH), install_ + L"PackageInstaller.exe", FALSE));
        ASSERT_TRUE(CopyFileW(BuildFile(OV_BRISK_CONTROL_PATH), install_ + L"BriskControl.exe", FALSE));
        settingsKey_ = L"Software\\Orvane\\" + productKey_;
        config_ = InstallConfiguration();
        config_.installDirectory = install_;
        config_.supportFolders.Add(support_);
        // The support files are looked up through the installer's one configuration.
        InstallConfig() = InstallConfiguration();
        InstallConfig().supportFolders.Add(support_);
    }
    void TearDown() override
    {
        // Resets the global install folder, the global configuration and the seams variable, so
        // the next test starts without this one's state.
        SetInstallFolder(L"", false, false);
        InstallConfig() = InstallConfiguration();
        SetEnvironmentVariableW(kTestSeamsVariable, nullptr);
        ToolsLoadedTest::TearDown();
    }
    // The product description with its features and main program, loaded.
    void Product(const char* features, const char* mainFile = "Main.exe")
    {
        // Name0 appears in the shell integration status text. In these tests a feature list that
        // includes 191 installs the driver, and one without 191 removes it.
        WriteText(folder_ + L"ProductInfo.ini", "[Product]\nName0=Zero\nName1=Test Product\nName2=Two\nName3=" +
                                                   Narrow(productKey_) + "\nMainFile=" + mainFile +
                                                   "\nLauncherFile=Launch.exe\nFeatures=" + features + "\n");
        ASSERT_TRUE(LoadProductInformation(false, true));
        SetInstallFolder(install_, false, false);
        IOvSettingsSection* properties = GetSettingsSection(L"Properties");
        ASSERT_NE(properties, nullptr);
        properties->SetString(L"File Location - Temp Location", folder_ + L"Temp");
        // Shell integration on (its default follows whether the extension is registered already).
        CSettingsHelper settings;
        ASSERT_TRUE(settings.SetInt(CSettingsHelper::kEnableShellIntegration, 1));
    }
    // Writes name=value under [Seams] in seams.ini and points kTestSeamsVariable at that file; for
    // example, WindowsVersion makes the stage see an older Windows.
    void Seam(const wchar_t* name, const wchar_t* value)
    {
        const OvString seams = folder_ + L"seams.ini";
        WritePrivateProfileStringW(L"Seams", name, value, seams);
        SetEnvironmentVariableW(kTestSeamsVariable, seams);
    }
    // The companion and service programs' calls from this test's install folder.
    std::vector<std::string> Calls() const
    {
        // The log sits in the user's temporary folder and is shared by every run, so only lines
        // that name this test's install folder are kept.
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, temp);
        // The stand-ins append with read sharing only: read with write sharing, and again while
        // one of them holds the file.
        std::string text;
        // Up to 50 attempts, 20 ms apart, roughly one second in all, while the file cannot be
        // opened.
        for (int attempt = 0; attempt < 50; ++attempt) {
            HANDLE file = CreateFileW(OvString(temp) + L"Orvane Product Calls.log", GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                      nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                Sleep(20);
                continue;
            }
            char block[65536];
            DWORD read = 0;
            while (ReadFile(file, block, sizeof block, &read, nullptr) && read > 0) text.append(block, read);
            CloseHandle(file);
            break;
        }
        std::vector<std::string> lines;
        const std::string mine = Narrow(install_);
        size_t start = 0;
        while (start < text.size()) {
            // Splits on '\n'. A preceding '\r' stays at the end of the line, which does not affect
            // the substring search.
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            if (line.find(mine) != std::string::npos) lines.push_back(line);
            start = end + 1;
        }
        return lines;
    }
    // Re-reads the log on every call, so the count includes calls from every Run in the test so
    // far.
    int CallsWith(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : Calls())
            if (line.find(text) != std::string::npos) ++count;
        return count;
    }
    int DriverMark()
    {
        CProductSettings settings(L"test");
        // -1 is returned when the mark is absent, as after the driver is removed.
        return settings.GetInt(L"Properties", L"WDM Driver Installed Version", -1);
    }
    void Run()
    {
        // A fresh page, so Has sees only this run's events; the last event must be "next", showing
        // the stage passed control on.
        page_ = RecordingPage();
        CInstallPlugins stage(config_);
        EXPECT_TRUE(stage.InstallPlugins(page_));
        ASSERT_FALSE(page_.events.empty());
        EXPECT_EQ(page_.events.back(), L"next");
    }
    // Writes a package description into the support folder and returns its path, so a test can
    // compare it with the copy staged after a failure.
    OvString WritePackage(const wchar_t* file, const std::string& name, const std::string& entries,
                          const std::string& action = "NONE")
    {
        const OvString path = support_ + file;
        WriteText(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KDPF version=\"2.0\"><Package><Action>" + action +
                            "</Action><Name>" + name + "</Name><URL>" + name +
                            ".dat</URL></Package><Actions>" + entries + "</Actions></KDPF>\n");
        return path;
    }

    OvString install_, support_, settingsKey_;
    InstallConfiguration config_;
    RecordingPage page_;
};

// Fragments searched for in the calls log; the install command is followed by a space and then the
// driver's .inf path.
const std::string kInstallDriver = "/InstallWDMDriver ";
const std::string kRemoveDriver = "/RemoveWDMDriver";
const std::string kShell = "/RegDLL Shell Extensions";

TEST_F(PluginStage, WithoutPackagesTheRangeCountsShellIntegrationAndTheDriverInstalledOnce)
{
    Product("173, 191");
    Run();
    EXPECT_EQ(page_.events.front(), std::wstring(L"header:") + kTitleInstallingPlugins + L"|" + kTextInstallingPlugins);
    // With no packages, the range is 2: one step for the shell integration and one for the driver.
    EXPECT_TRUE(page_.Has(L"range:2"));
    EXPECT_TRUE(page_.Has(std::wstring(L"status:") + kStatusInitializing));
    EXPECT_TRUE(page_.Has(L"status:Installing Zero Shell Integration"));
    EXPECT_TRUE(page_.Has(std::wstring(L"status:") + kStatusInstallingDriver));
    EXPECT_EQ(CallsWith(kShell), 1);
    EXPECT_EQ(CallsWith(kInstallDriver + Narrow(install_) + "Drivers\\OrvaneWDMDriver.inf"), 1);
    EXPECT_EQ(DriverMark(), 1);

    // A second installation finds the mark and leaves the driver alone.
    Run();
    // The count covers both runs, so a result of 1 means the second run installed nothing.
    EXPECT_EQ(CallsWith(kInstallDriver), 1);
    EXPECT_FALSE(page_.Has(std::wstring(L"status:") + kStatusInstallingDriver));
    EXPECT_EQ(CallsWith(kRemoveDriver), 0);
}

TEST_F(PluginStage, NoDriverRemovesAnInstalledDriverAndItsMarkWhilePortableLeavesThem)
{
    Product("173, 191");
    Run();
    ASSERT_EQ(DriverMark(), 1);
    config_.portable = true;
    Run();
    // Portable: the range counts only the shell integration, and the driver and its mark are left
    // alone.
    EXPECT_TRUE(page_.Has(L"range:1"));
    EXPECT_EQ(CallsWith(kRemoveDriver), 0);
    EXPECT_EQ(DriverMark(), 1);

    config_.portable = false;
    config_.noDriver = true;
    Run();
    EXPECT_TRUE(page_.Has(L"range:1"));
    EXPECT_EQ(CallsWith(kRemoveDriver), 1);
    EXPECT_EQ(DriverMark(), -1);
    // Still one install call, from the first run; the noDriver run only removed the driver.
    EXPECT_EQ(CallsWith(kInstallDriver), 1);
}

TEST_F(PluginStage, WithoutTheDriverFeatureTheDriverIsRemoved)
{
    Product("173");
    // The mark is set first, so there is an installed driver to remove.
    CProductSettings(L"test").SetInt(L"Properties", L"WDM Driver Installed Version", 1);
    Run();
    EXPECT_TRUE(page_.Has(L"range:1"));
    EXPECT_EQ(CallsWith(kRemoveDriver), 1);
    EXPECT_EQ(CallsWith(kInstallDriver), 0);
    EXPECT_EQ(DriverMark(), -1);
}

TEST_F(PluginStage, BeforeVistaTheDriverIsRemoved)
{
    // The seam reports an old Windows version, so the driver is removed even though its feature is
    // listed.
    Seam(L"WindowsVersion", L"2.5.1");
    Product("173, 191");
    CProductSettings(L"test").SetInt(L"Properties", L"WDM Driver Installed Version", 1);
    Run();
    EXPECT_EQ(CallsWith(kRemoveDriver), 1);
    EXPECT_EQ(CallsWith(kInstallDriver), 0);
    EXPECT_EQ(DriverMark(), -1);
}

TEST_F(PluginStage, ShellIntegrationSwitchedOffOrWaitingForTheRestartIsNotRegistered)
{
    Product("173");
    // Without the copied extension, registration is skipped.
    config_.shellExtensionCopied = false;
    Run();
    EXPECT_EQ(CallsWith(kShell), 0);
    config_.shellExtensionCopied = true;
    CSettingsHelper settings;
    ASSERT_TRUE(settings.SetInt(CSettingsHelper::kEnableShellIntegration, 0));
    Run();
    EXPECT_EQ(CallsWith(kShell), 0);
    // With the setting off, there is no registration call, but the step's status text is still
    // shown.
    EXPECT_TRUE(page_.Has(L"status:Installing Zero Shell Integration"));
}

TEST_F(PluginStage, PackagesAreInstalledMarkedAndAFailedOneIsStaged)
{
    Product("173");
    // A package that copies a file into the install folder, one whose program cannot start, and
    // a description that is not a package.
    WriteText(support_ + L"good.txt", "good");
    WritePackage(L"a good.kdp", "Good", "<FileEntry><File>good.txt</File><Action><Command>COPY_INSTALLDIR</Command>"
                                        "<Param></Param></Action></FileEntry>");
    const OvString failing = WritePackage(L"b failing.kdp", "Failing",
                                          "<FileEntry><File>no such program.exe</File><Action><Command>RUN</Command>"
                                          "<Param></Param></Action></FileEntry>");
    WriteText(support_ + L"c broken.kdp", "not a package");
    Run();
    // The unreadable description is also counted, and the position reaches the end of the range.
    EXPECT_TRUE(page_.Has(L"range:4"));   // three descriptions and the shell integration
    EXPECT_TRUE(page_.Has(L"status:Installing plug-in 'Good'"));
    EXPECT_TRUE(page_.Has(L"status:Installing plug-in 'Failing'"));
    EXPECT_TRUE(page_.Has(L"pos:4"));
    EXPECT_EQ(ReadText(install_ + L"good.txt"), "good");

    CProductSettings settings(L"test");
    EXPECT_EQ(settings.GetString(L"Plugins\\System", L"Good", L"<missing>"), OvString(L"installed"));
    // The failing package is marked as installed too, even though its program could not start.
    EXPECT_EQ(settings.GetString(L"Plugins\\System", L"Failing", L"<missing>"), OvString(L"installed"));
    // Value "0" under the package's uninstall key holds "F" followed by the path of the file it
    // copied.
    EXPECT_EQ(settings.GetString(L"Plugins\\Uninstall\\Good", L"0", L"<missing>"), OvString(L"F" + install_ + L"good.txt"));

    // The failing description is copied to the install folder's Setup subfolder and staged as one
    // entry: its path followed by "|".
    ASSERT_EQ(config_.deferredFileOperations.GetCount(), 1);
    const OvString entry = config_.deferredFileOperations[0];
    EXPECT_TRUE(entry.EndsWith(L"|")) << entry.c_str();
    const OvString staged = entry.Left(entry.Length() - 1);
    // Compared without regard to case, because the staged path's letter case may differ from
    // install_.
    EXPECT_TRUE(staged.EqualsNoCase(install_ + L"Setup\\b failing.kdp")) << staged.c_str();
    EXPECT_EQ(ReadText(staged), ReadText(failing));
}

TEST_F(PluginStage, TheServerEditionOnlyInstallsItsService)
{
    // A main file of "Brisk Server.exe" selects the server edition. Its range has only the service
    // step, no package is installed or marked, and the package installer is never called.
    Product("173, 191", "Brisk Server.exe");
    WritePackage(L"a.kdp", "Skipped", "");
    Run();
    EXPECT_TRUE(page_.Has(L"range:1"));
    EXPECT_TRUE(page_.Has(std::wstring(L"status:") + kStatusInstallingService));
    EXPECT_TRUE(page_.Has(L"pos:1"));
    EXPECT_EQ(CallsWith("BriskControl.exe\t"), 1);
    EXPECT_EQ(CallsWith("/Install"), 1);
    EXPECT_EQ(CallsWith("PackageInstaller.exe"), 0);
    CProductSettings settings(L"test");
    EXPECT_EQ(settings.GetString(L"Plugins\\System", L"Skipped", L"<missing>"), OvString(L"<missing>"));
}

}  // namespace
