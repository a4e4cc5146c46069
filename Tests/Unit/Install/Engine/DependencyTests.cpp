// The dependency step: which dependencies run, how a failing or stopped one ends the stage, the
// bundled media under the version rules, and the setup program taken from a support folder or
// downloaded from web address 15 (the test server on 127.0.0.1) with its hash check and Cancel.

#include "Install/Engine/CDependencyInstaller.h"
#include "Install/Engine/CInstallBundledMedia.h"
#include "Install/Engine/IInstallDependency.h"
#include "Install/Engine/IInstallRunPage.h"
#include "Install/Engine/ProductSettings.h"
#include "Install/InstallConfiguration.h"
#include "Install/InstallTexts.h"
#include "Tests/Support/NetTestSupport.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// SHA-256 of the server's /files/100000.bin (and so of /slow/100000.bin).
const char kBodyHash[] = "08d042cceab8034d08c870e707f331cac9f42321044406bcccd156c7258229ab";

// Every call the step makes on its page: "header:T|S", "status:T", "range:N", "pos:N", "pump",
// "next", "end:N", "cancel:on", "cancel:off".
class RecordingPage : public IInstallRunPage {
public:
    // Every call is recorded in order. Tests look up single entries with Has, or find several
    // entries with std::find and compare their iterators to check the order.
    std::vector<std::wstring> events;
    // Optional hook run on each progress position, so a test can act in the middle of a download;
    // SlowDownload uses it to call Stop.
    std::function<void(int)> onPosition;

    void SetHeaderTexts(const OvString& title, const OvString& subtitle) override
    {
        events.push_back(L"header:" + std::wstring(title.c_str()) + L"|" + subtitle.c_str());
    }
    void SetStatusText(const OvString& text) override { events.push_back(L"status:" + std::wstring(text.c_str())); }
    void SetProgressRange(int maximum) override { events.push_back(L"range:" + std::to_wstring(maximum)); }
    void SetProgressPosition(int position) override
    {
        events.push_back(L"pos:" + std::to_wstring(position));
        // The event is recorded before the hook runs. So the position that set off a Stop is
        // already in events, and if nothing follows it stays the last entry.
        if (onPosition) onPosition(position);
    }
    void PumpMessages() override { events.push_back(L"pump"); }
    void NextStage() override { events.push_back(L"next"); }
    void EndWizard(int result) override { events.push_back(L"end:" + std::to_wstring(result)); }
    void SetCanCancel(bool canCancel) override { events.push_back(canCancel ? L"cancel:on" : L"cancel:off"); }

    // Only a whole event matches: "end:2" is found, but not "end:20".
    bool Has(const std::wstring& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
    bool HasStatus(const std::wstring& text) const { return Has(L"status:" + text); }
};

// A dependency whose Install result and ContinueOnFailure answer are fixed when it is built. calls
// counts how often Install ran. The optional callback runs inside Install before it returns, so a
// test can stop the installer while a dependency is running.
class FixedDependency : public IInstallDependency {
public:
    FixedDependency(bool ok, bool continueOnFailure, std::function<void()> during = {})
        : ok_(ok), continue_(continueOnFailure), during_(std::move(during))
    {
    }
    bool Install() override
    {
        ++calls;
        if (during_) during_();
        return ok_;
    }
    bool ContinueOnFailure() override { return continue_; }
    int calls = 0;

private:
    bool ok_, continue_;
    std::function<void()> during_;
};

class DependencyTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        // If the base setup failed fatally, the folders and installer are not set up on top of it.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(LoadProductInformation(false, false));
        // Resets the shared configuration so no setting from an earlier test carries over;
        // TearDown resets it again. The tests below change InstallConfig() after the installer is
        // built and expect InstallDependencies to act on the new values.
        InstallConfig() = InstallConfiguration();
        install_ = work_ + L"Program\\";
        support_ = work_ + L"Support\\";
        ASSERT_TRUE(CreateDirectoryW(install_, nullptr));
        ASSERT_TRUE(CreateDirectoryW(support_, nullptr));
        InstallConfig().installDirectory = install_;
        InstallConfig().supportFolders.Add(support_);
        installer_ = std::make_unique<CDependencyInstaller>(InstallConfig());
    }
    void TearDown() override
    {
        // The installer is destroyed before the configuration it was built from is reset.
        installer_.reset();
        InstallConfig() = InstallConfiguration();
        NetTest::TearDown();
    }
    // Web address 15 on the test server, and the hash its setup program must have.
    std::string ExtraDescription() override
    {
        const std::string port = ReadWholeFile(BuildFile(OV_NET_SERVER_STATE) + L"\\port");
        // hashLine_ stays "100000.bin=" followed by kBodyHash in every fixture below; only link_
        // changes.
        return "[Links]\n15=http://127.0.0.1:" + port + link_ + "\n[DownloadHashes]\n" + hashLine_ + "\n";
    }
    OvString StartupMedia()
    {
        // "(unset)" is returned when the value is absent, which lets a test tell a missing value
        // from an empty one.
        return CProductSettings(L"DependencyTest").GetString(L"Properties", L"Install - Startup Media", L"(unset)");
    }

    // Subclasses replace this in their constructors, which run before SetUp.
    std::string link_ = "/files/100000.bin";
    std::string hashLine_ = std::string("100000.bin=") + kBodyHash;
    OvString install_, support_;
    RecordingPage page_;
    std::unique_ptr<CDependencyInstaller> installer_;
};

// In each case InstallDependencies runs nothing, yet it still returns true. It opens with the
// stage header and ends with "next", never offers Cancel or shows the media status, and logs why
// no dependency ran.
TEST_F(DependencyTest, TheStageSetsItsHeaderAndAlwaysAdvancesWhenNothingIsToBeInstalled)
{
    struct Case {
        const char* name;
        bool noDependencies, portable;
        const wchar_t* logged;
    };
    const Case cases[] = {
        {"no dependencies asked for", true, false, L"not asked for (/NoDependencies)"},
        {"portable", false, true, L"none for a portable installation"},
        {"neither, no feature 182 and no media", false, false, L"DirectX components: not needed (no feature 182)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page_.events.clear();
        InstallConfig().noDependencies = c.noDependencies;
        InstallConfig().portable = c.portable;
        // Media that would be copied if the step ran the media dependency.
        InstallConfig().bundledMediaFolder = c.noDependencies || c.portable ? work_ : OvString();
        LogReader log;
        EXPECT_TRUE(installer_->InstallDependencies(page_));
        ASSERT_FALSE(page_.events.empty());
        EXPECT_EQ(page_.events.front(),
                  std::wstring(L"header:") + kTitleInstallingDependencies + L"|" + kTextInstallingDependencies);
        EXPECT_EQ(page_.events.back(), L"next");
        EXPECT_FALSE(page_.HasStatus(kStatusInstallingMedia));
        EXPECT_FALSE(page_.Has(L"cancel:on"));
        EXPECT_TRUE(LogHas(log, L"CDependencyInstaller::InstallDependencies", c.logged));
        // No Media folder under the install directory means nothing was copied.
        EXPECT_FALSE(DirectoryExists(install_ + L"Media\\"));
    }
}

// The table traces RunDependency. A failure with continueOnFailure true still returns true. A
// failure without it returns false and calls EndWizard(2). A Stop made while Install runs returns
// false whatever Install gives, and does not call EndWizard.
TEST_F(DependencyTest, AFailedDependencyGoesOnOnlyWhenItMayAndAStopAlwaysEndsTheStage)
{
    struct Case {
        const char* name;
        bool ok, continueOnFailure, stop;
        bool result;
        bool ended;
    };
    const Case cases[] = {
        {"installed", true, false, false, true, false},
        {"failed, may go on", false, true, false, true, false},
        {"failed, may not go on", false, false, false, false, true},
        {"installed but stopped meanwhile", true, true, true, false, false},
        {"failed and stopped", false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDependencyInstaller installer(InstallConfig());
        RecordingPage page;
        installer.InstallDependencies(page);   // gives the installer its page
        // Clears what the full run recorded, so only the calls made by RunDependency are checked.
        page.events.clear();
        FixedDependency dependency(c.ok, c.continueOnFailure, [&] {
            if (c.stop) installer.Stop();
        });
        EXPECT_EQ(installer.RunDependency(dependency), c.result);
        // Install runs exactly once in every case, even when a Stop follows.
        EXPECT_EQ(dependency.calls, 1);
        EXPECT_EQ(page.Has(L"end:2"), c.ended);
        // RunDependency on its own never moves on to the next stage.
        EXPECT_FALSE(page.Has(L"next"));
    }
}

TEST_F(DependencyTest, BundledMediaIsCopiedUnderTheVersionRulesAndItsPlaylistBecomesTheStartupMedia)
{
    const OvString media = work_ + L"Bundled\\";
    ASSERT_TRUE(CreateDirectoryPath(media + L"Clips\\", false));
    WriteWholeFile(media + L"Playlist.mpl", "Clips\\Intro.wav\r\n");
    WriteWholeFile(media + L"Clips\\Intro.wav", "RIFF new");
    // A versioned file: the installed copy is newer and stays.
    ASSERT_TRUE(CopyFileW(BuildFile(OV_FIXTURE_FOLDER) + L"VersionFixture_1_0_0_0.dll", media + L"Visual.dll", FALSE));
    ASSERT_TRUE(CreateDirectoryPath(install_ + L"Media\\Clips\\", false));
    const OvString newer = BuildFile(OV_FIXTURE_FOLDER) + L"VersionFixture_65535_65535_65535_65535.dll";
    ASSERT_TRUE(CopyFileW(newer, install_ + L"Media\\Visual.dll", FALSE));
    // A plain file is always replaced.
    WriteWholeFile(install_ + L"Media\\Clips\\Intro.wav", "RIFF old");
    // A non-empty media folder makes the step run the media dependency.
    InstallConfig().bundledMediaFolder = media;

    LogReader log;
    EXPECT_TRUE(installer_->InstallDependencies(page_));
    EXPECT_TRUE(page_.HasStatus(kStatusInstallingMedia));
    EXPECT_EQ(page_.events.back(), L"next");
    EXPECT_EQ(ReadWholeFile(install_ + L"Media\\Playlist.mpl"), "Clips\\Intro.wav\r\n");
    EXPECT_EQ(ReadWholeFile(install_ + L"Media\\Clips\\Intro.wav"), "RIFF new");
    EXPECT_EQ(ReadWholeFile(install_ + L"Media\\Visual.dll"), ReadWholeFile(newer));
    // The startup media is the installed path of the playlist, not its source path.
    EXPECT_EQ(StartupMedia(), install_ + L"Media\\Playlist.mpl");
    EXPECT_TRUE(LogHas(log, L"CFileCopier::CopyInstallFile", L"kept: installed file is newer"));
}

// With media but no .mpl playlist, the files are still copied and the setting keeps its "(unset)"
// default.
TEST_F(DependencyTest, MediaWithoutAPlaylistLeavesTheStartupMediaUnset)
{
    const OvString media = work_ + L"Bundled\\";
    ASSERT_TRUE(CreateDirectoryW(media, nullptr));
    WriteWholeFile(media + L"Song.wav", "RIFF");
    InstallConfig().bundledMediaFolder = media;

    EXPECT_TRUE(installer_->InstallDependencies(page_));
    EXPECT_EQ(ReadWholeFile(install_ + L"Media\\Song.wav"), "RIFF");
    EXPECT_EQ(StartupMedia(), OvString(L"(unset)"));
}

TEST_F(DependencyTest, ASetupProgramInASupportFolderIsUsedWithoutADownload)
{
    WriteWholeFile(support_ + L"d3dx943.exe", "program");
    // A first run gives the installer its page; the events it recorded are then cleared.
    installer_->InstallDependencies(page_);
    page_.events.clear();
    EXPECT_EQ(installer_->GetSetupFile(L"d3dx943.exe", L"DirectX components"), support_ + L"d3dx943.exe");
    EXPECT_FALSE(page_.Has(L"cancel:on"));
    // The file's content is unchanged, so nothing was downloaded over it.
    EXPECT_EQ(ReadWholeFile(support_ + L"d3dx943.exe"), "program");
}

TEST_F(DependencyTest, AMissingSetupProgramIsDownloadedWithProgressAndCancelOffered)
{
    installer_->InstallDependencies(page_);
    page_.events.clear();
    const OvString path = installer_->GetSetupFile(L"d3dx943.exe", L"DirectX components");
    EXPECT_EQ(path, support_ + L"d3dx943.exe");
    EXPECT_EQ(ReadWholeFile(support_ + L"d3dx943.exe"), ServerBody(100000));
    // Cancel is offered only around the download, which shows its text and progress.
    const auto on = std::find(page_.events.begin(), page_.events.end(), L"cancel:on");
    const auto status = std::find(page_.events.begin(), page_.events.end(),
                                  L"status:" + std::wstring(OvFormat(kStatusDownloadingSetupFile, L"DirectX components")));
    const auto done = std::find(page_.events.begin(), page_.events.end(), L"pos:100");
    const auto off = std::find(page_.events.begin(), page_.events.end(), L"cancel:off");
    // Comparing the iterators checks the order. off must not be end(), and every other entry must
    // come before it, so none can be missing: a missing entry would equal end() and could not come
    // before off.
    EXPECT_TRUE(on < status && status < done && done < off && off != page_.events.end());
}

// The link still ends in 100000.bin, the name that the hash line gives.
class TamperedDownload : public DependencyTest {
protected:
    TamperedDownload() { link_ = "/tampered/100000.bin"; }
};

TEST_F(TamperedDownload, IsDeletedAndItsReasonKept)
{
    installer_->InstallDependencies(page_);
    LogReader log;
    // An empty path means there is no setup program. The download is also gone, and the failure
    // text names the link.
    EXPECT_TRUE(installer_->GetSetupFile(L"d3dx943.exe", L"DirectX components").IsEmpty());
    EXPECT_FALSE(FileExists(support_ + L"d3dx943.exe"));
    EXPECT_GE(installer_->GetDownloadFailure().Find(L"/tampered/100000.bin"), 0)
        << installer_->GetDownloadFailure().c_str();
    EXPECT_TRUE(LogHas(log, L"CDependencyInstaller", L"d3dx943.exe: download failed"));
    // Without a setup program nothing runs, and the page is given back its state.
    EXPECT_FALSE(installer_->InstallSetupFile(L"d3dx943.exe", L"", L"DirectX components"));
    EXPECT_EQ(page_.events.back(), L"cancel:off");
    // A failed download does not count as a Stop.
    EXPECT_FALSE(installer_->Stopped());
}

// The link's file name is one the hash line does not name, and it carries chunk and delay
// parameters. The test needs at least one position strictly between 0 and 100 before the download
// ends.
class SlowDownload : public DependencyTest {
protected:
    SlowDownload() { link_ = "/slow/400000.bin?chunk=4096&delay=20"; }
};

TEST_F(SlowDownload, StoppedByCancelLeavesNoPartialFileAndEndsTheStage)
{
    installer_->InstallDependencies(page_);
    page_.events.clear();
    int stoppedAt = -1;
    page_.onPosition = [&](int position) {
        // Only the first position strictly between 0 and 100 calls Stop; once stoppedAt is set,
        // later positions are ignored.
        if (position > 0 && position < 100 && stoppedAt < 0) {
            stoppedAt = position;
            installer_->Stop();   // what the page's Cancel does
        }
    };
    EXPECT_FALSE(installer_->InstallSetupFile(L"d3dx943.exe", L"", L"DirectX components"));
    EXPECT_GT(stoppedAt, 0);
    EXPECT_TRUE(installer_->Stopped());
    // The partly downloaded file is removed.
    EXPECT_FALSE(FileExists(support_ + L"d3dx943.exe"));
    // The wizard is being taken down: the page is not touched after the Cancel.
    EXPECT_EQ(page_.events.back(), L"pos:" + std::to_wstring(stoppedAt));
    // After a Stop, even a failing dependency that may go on returns false.
    FixedDependency dependency(false, true);
    EXPECT_FALSE(installer_->RunDependency(dependency));
}

// The link is still configured, but there is no support folder to download into. The result is
// empty and the log gives that reason.
TEST_F(DependencyTest, WithoutWebAddressOrSupportFolderThereIsNoSetupProgram)
{
    InstallConfig().supportFolders.RemoveAll();
    LogReader log;
    EXPECT_TRUE(installer_->GetSetupFile(L"d3dx943.exe", L"DirectX components").IsEmpty());
    EXPECT_TRUE(LogHas(log, L"CDependencyInstaller", L"no support folder to download it into"));
}

}  // namespace
