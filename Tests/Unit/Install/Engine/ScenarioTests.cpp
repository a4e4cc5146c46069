// A first install and two updates of one product on one machine, step by step in the install
// run's order, each run finding the earlier one through the records the engine left.

#include "Install/Engine/DefaultSettings.h"
#include "Install/Engine/InstallationRecords.h"
#include "Install/Engine/Shortcuts.h"
#include "Tests/Unit/Install/Engine/RecordsFixture.h"

namespace {

class InstallScenarioTest : public RecordsTest {
protected:
    InstallScenarioTest()
    {
        extra_ = "[Product]\nName2=Test\nWebAddress=https://example.test/\n[Installer]\nStartMenuVersion=4\n";
    }
    void SetUp() override
    {
        RecordsTest::SetUp();
        if (HasFatalFailure()) return;
        CopyBuilt(OV_PACKAGE_MAIN_PATH, distribution_ + L"Kestrel Deck\\Main.exe");
        MakeFile(distribution_ + L"Library\\Default Views.xml", "<Views/>");
        MakeFile(distribution_ + L"Library\\Settings\\Default Settings.ini",
                 "[Properties]\nStartup - Mode=1\nLibrary=C:\\Maker\\Main Library\n");
        ASSERT_TRUE(CreateDirectoryPath(root_ + L"Common Programs\\", false));
        ASSERT_TRUE(CreateDirectoryPath(root_ + L"Common Desktop\\", false));
        desktopLink_ = root_ + L"Common Desktop\\Test Product.lnk";
        quickLaunchLink_ = root_ + L"User AppData\\Microsoft\\Internet Explorer\\Quick Launch\\Test Product.lnk";
        startMenuLink_ = root_ + L"Common Programs\\Test Product\\Test Product.lnk";
    }

    // One run of the installer: detection, then the engine's steps in the install run's order,
    // the shortcuts page passed over or left with its defaults, and the completion's counters.
    ShortcutChoice Run(bool express)
    {
        const Detection detection = DetectPreviousInstallation(machineRoot_, L"Test", productKey_);
        InstallConfiguration& config = InstallConfig();
        config = InstallConfiguration();
        config.express = express;
        config.previousInstallFound = detection.found;
        config.uninstallKeyName = productKey_;
        config.libraryFolder = distribution_ + L"Library\\";
        // The destination page proposes the installed folder on an update.
        config.installDirectory = detection.found ? detection.programFolder : install_;

        LoadDefaultLibraryAndSettings();
        CopyBuilt(OV_PACKAGE_MAIN_PATH, config.installDirectory + L"Main.exe");   // the file copy
        MakeFile(config.installDirectory + L"OvMediaUninstall.exe");
        MakeFile(config.installDirectory + L"Data\\Default Art\\application.ico");
        WriteInstallationsRecord();
        WriteUninstallEntry();
        const ShortcutChoice choice = DefaultShortcutChoice();
        if (ShortcutsPageSkips()) ApplyShortcutChoice(choice);
        UpdateFirstInstallCounters(config.previousInstallFound && !config.portable);
        UpdateRunCounters(config.upgrade);
        return choice;
    }
    DWORD Number(const wchar_t* section, const wchar_t* name)
    {
        DWORD type = 0, number = 0xDEAD;
        std::wstring text;
        EXPECT_TRUE(ReadSettingsValue(section, name, type, text, number)) << name;
        return number;
    }
    std::wstring Text(const wchar_t* section, const wchar_t* name)
    {
        DWORD type = 0, number = 0;
        std::wstring text = L"<missing>";
        ReadSettingsValue(section, name, type, text, number);
        return text;
    }
    OvString desktopLink_, quickLaunchLink_, startMenuLink_;
};

TEST_F(InstallScenarioTest, AFirstExpressInstallThenAnExpressAndACustomUpdate)
{
    // First install, Express: everything by default.
    Run(true);
    const std::wstring main = std::wstring(install_.c_str()) + L"Main.exe";
    for (const OvString& link : {startMenuLink_, quickLaunchLink_, desktopLink_}) {
        const LinkData data = LoadLink(link);
        EXPECT_TRUE(data.loaded) << link.c_str();
        EXPECT_EQ(data.target, main);
        // The Start Menu asks for "Application.ico", the others for "application.ico".
        EXPECT_TRUE(OvString(data.icon.c_str()).EqualsNoCase(install_ + L"Data\\Default Art\\application.ico"));
    }
    EXPECT_TRUE(FileExists(root_ + L"Product AppData\\Library\\Clone.flg"));
    EXPECT_EQ(Text(L"Properties", L"Startup - Mode"), L"1");
    EXPECT_EQ(Text(L"Properties", L"Library"), L"<missing>");
    EXPECT_EQ(Number(L"Properties", L"Install - First Install"), 1u);
    EXPECT_EQ(Number(L"Installer", L"Install - Install Count"), 1u);
    EXPECT_EQ(Number(L"Installer", L"Start Menu Version"), 4u);

    // The user works with the product: removes the desktop shortcut, changes a setting.
    ASSERT_TRUE(DeleteFileW(desktopLink_));
    ASSERT_TRUE(GetSettingsSection(L"Properties")->SetString(L"Startup - Mode", L"5"));

    // Express update: found through the records; same Start Menu layout, so no shortcut comes back.
    const ShortcutChoice update = Run(true);
    EXPECT_TRUE(InstallConfig().previousInstallFound);
    EXPECT_STREQ(InstallConfig().installDirectory.c_str(), install_.c_str());
    EXPECT_FALSE(update.startMenu || update.desktop || update.quickLaunch);
    EXPECT_FALSE(FileExists(desktopLink_));
    EXPECT_EQ(Text(L"Properties", L"Startup - Mode"), L"5");
    EXPECT_EQ(Number(L"Properties", L"Install - First Install"), 0u);
    EXPECT_EQ(Number(L"Properties", L"File Associations - Set"), 1u);
    EXPECT_EQ(Number(L"Installer", L"Install - Install Count"), 2u);

    // Custom update: the page is shown with all three boxes unchecked.
    const ShortcutChoice custom = Run(false);
    EXPECT_FALSE(ShortcutsPageSkips());
    EXPECT_FALSE(custom.startMenu || custom.desktop || custom.quickLaunch);
    EXPECT_EQ(Number(L"Installer", L"Install - Install Count"), 3u);
}

}  // namespace
