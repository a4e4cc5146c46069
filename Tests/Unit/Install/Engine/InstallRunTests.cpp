// The install run over the sample distribution into a temporary destination (system and font
// folders of the test's own): the steps in order with their status texts, progress and pumping,
// the files in place, the version rules against pre-placed system files, files in use left for
// later and recorded, and the failures that end the run.

#include "Install/Engine/CInstallRun.h"
#include "Install/Engine/CVersionInfo.h"
#include "Install/Engine/EngineTargets.h"
#include "Install/InstallTexts.h"
#include "Install/TestSeams.h"
#include "Tests/Support/ToolsLoaded.h"
#include "Tests/Unit/Install/Engine/EngineTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace EngineTestFiles;

namespace {

// Every call the run makes on its page, in order: "header:T|S", "status:T", "range:N", "pos:N",
// "pump", "next", "end:N".
class RecordingPage : public IInstallRunPage {
public:
    // Every call in arrival order; tests look at the first and last entries, search for exact
    // entries and check which entry follows which.
    std::vector<std::wstring> events;
    void SetHeaderTexts(const OvString& title, const OvString& subtitle) override
    {
        // One entry carries both texts joined by "|", so a single comparison checks title and
        // subtitle together.
        events.push_back(L"header:" + std::wstring(title.c_str()) + L"|" + subtitle.c_str());
    }
    void SetStatusText(const OvString& text) override { events.push_back(L"status:" + std::wstring(text.c_str())); }
    void SetProgressRange(int maximum) override { events.push_back(L"range:" + std::to_wstring(maximum)); }
    void SetProgressPosition(int position) override { events.push_back(L"pos:" + std::to_wstring(position)); }
    void PumpMessages() override { events.push_back(L"pump"); }
    void NextStage() override { events.push_back(L"next"); }
    void EndWizard(int result) override { events.push_back(L"end:" + std::to_wstring(result)); }
    void SetCanCancel(bool canCancel) override { events.push_back(canCancel ? L"cancel:on" : L"cancel:off"); }

    // Returns the texts of the status events only, in order, so a test can compare the whole
    // status sequence against a list.
    std::vector<std::wstring> Statuses() const
    {
        std::vector<std::wstring> out;
        // rfind with position 0 only matches at the start, so this is a prefix test; substr(7)
        // drops the seven characters of "status:".
        for (const auto& e : events)
            if (e.rfind(L"status:", 0) == 0) out.push_back(e.substr(7));
        return out;
    }
    // Matches a whole entry exactly, so "end:2" does not match "end:20" or a longer text.
    bool Has(const std::wstring& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
};

// Stands in for component registration: it records in-process registrations and reports success
// without touching the system.
class RecordingRegistrar : public IComponentRegistrar {
public:
    std::vector<std::wstring> inProcess;
    bool RegisterInProcess(const OvString& path) override
    {
        // Kept in call order so a test can check which file was registered last.
        inProcess.push_back(path.c_str());
        return true;
    }
    // The fixture turns Wow64 off, so the run is not expected to take this route; reaching it
    // fails the test but still reports success so the run goes on.
    bool RegisterWithRegSvr32(bool, const OvString& path) override
    {
        ADD_FAILURE() << "64-bit registration on a 32-bit system: " << path.c_str();
        return true;
    }
    // Exact, case-sensitive comparison of the path text, so callers must build the path the same
    // way the run does.
    bool Registered(const OvString& path) const
    {
        return std::find(inProcess.begin(), inProcess.end(), std::wstring(path.c_str())) != inProcess.end();
    }
};

uint64_t VersionOf(const OvString& path)
{
    return ReadFileVersion64(path);
}

constexpr uint64_t kSampleSystemVersion = (23ull << 48) | 100;   // 23.0.0.100
// Every field at its largest, so no source file can compare newer and a file of this version is
// always kept by the version rule.
constexpr uint64_t kNewestVersion = 0xFFFFFFFFFFFFFFFFull;        // 65535.65535.65535.65535

// Each test gets a fresh run whose install, system and font folders all lie under one temporary
// root, and whose machine-wide registry writes go to a per-process key under HKEY_CURRENT_USER.
class InstallRun : public ToolsLoadedTest {
protected:
    void SetUp() override
    {
        ToolsLoadedTest::SetUp();
        // If the base fixture failed fatally, the product tools are not usable and the rest of the
        // set-up would only add noise.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(LoadProductInformation(false, true));
        // The trailing backslash lets later code append file and folder names directly.
        dist_ = BuildFile(OV_SAMPLE_DIST_PATH) + L"\\";
        // Makes the run read its files from the sample distribution instead of from the folder the
        // installer would run from.
        SetInstallerFolderOverride(dist_);
        root_ = NewTempFolder(L"Install Run");
        ASSERT_TRUE(CreateDirectoryW(root_, nullptr));
        install_ = root_ + L"Program\\";
        system_ = root_ + L"System32\\";
        fonts_ = root_ + L"Fonts\\";
        // Results are not checked; a leftover folder from an earlier run is also acceptable.
        CreateDirectoryW(system_, nullptr);
        CreateDirectoryW(fonts_, nullptr);

        // The process id in the key name keeps test processes running at the same time from
        // sharing one key.
        machineKey_ = OvFormat(L"Software\\Orvane Tests\\Install Run %d", static_cast<int64_t>(GetCurrentProcessId()));
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, machineKey_, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &machine_,
                                  nullptr),
                  ERROR_SUCCESS);
        // Redirects the engine's machine-wide registry root to the test key, so MachineKeyExists
        // below reads what the run wrote and TearDown can delete it all.
        GetEngineTargets().machineRoot = machine_;

        InstallConfiguration& config = InstallConfig();
        // Starts from default settings so nothing set by an earlier test, such as portable or
        // silent, leaks in.
        config = InstallConfiguration();
        config.installDirectory = install_;
        config.uninstallKeyName = L"Install Run Test";
        run_ = std::make_unique<CInstallRun>(config);
        run_->SetSystemFolder(system_);
        run_->SetFontFolder(fonts_);
        run_->SetRegistrar(&registrar_);
        // With Wow64 off the system files take one pass, and the 32-bit registration route of
        // RecordingRegistrar is not used.
        run_->Copier().SetWow64(false);
    }
    void TearDown() override
    {
        // Held handles are closed first; an exclusively opened file could not be deleted below.
        for (HANDLE h : held_) CloseHandle(h);
        run_.reset();
        // The run may have added the installed font to the session; removing it lets the font file
        // go with the tree.
        RemoveFontResourceW(fonts_ + L"AuroraSans.ttf");
        // Takes the restart renames scheduled under the root off the list, so none is left
        // pointing into the tree removed next.
        TakePendingRenames(root_);
        RemoveTree(root_);
        // Global engine targets, configuration, installer folder and seams variable are put back
        // so later tests see defaults.
        ResetEngineTargets();
        if (machine_) RegCloseKey(machine_);
        RegDeleteTreeW(HKEY_CURRENT_USER, machineKey_);
        InstallConfig() = InstallConfiguration();
        SetInstallerFolderOverride(L"");
        SetEnvironmentVariableW(kTestSeamsVariable, nullptr);
        ToolsLoadedTest::TearDown();
    }

    void Hold(const OvString& path)
    {
        // Share mode 0 opens the file exclusively, so the run's attempt to replace it sees the
        // file in use.
        HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        // ASSERT_NE only returns from Hold, not from the calling test, so a failed hold still lets
        // the test run on.
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << path.c_str();
        held_.push_back(h);
    }
    // A silent run whose message boxes close by themselves at once.
    void SilentWithQuickBoxes()
    {
        // The seams file sets a 100 ms message-box timeout and the environment variable tells the
        // engine where to find it, so an error box cannot stall a silent failing run.
        InstallConfig().silent = true;
        const OvString seams = root_ + L"seams.ini";
        WritePrivateProfileStringW(L"Seams", L"MessageBoxTimeoutMs", L"100", seams);
        SetEnvironmentVariableW(kTestSeamsVariable, seams);
    }
    // Opens relative to the redirected machine root, so the path is looked up inside the test key.
    bool MachineKeyExists(const wchar_t* path) const
    {
        HKEY key;
        if (RegOpenKeyExW(machine_, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }
    // Returns the first log line naming this destination, or an empty string; the closing quote in
    // the marker stops a path from matching a longer path that begins with it.
    static OvString LineFor(const std::vector<OvString>& lines, const OvString& destination)
    {
        const OvString marker = OvString(L"-> \"") + destination + L"\"";
        for (const OvString& line : lines)
            if (line.Find(marker) >= 0) return line;
        return OvString();
    }
    // Plain substring search over every line; true as soon as one line contains the text.
    static bool AnyLineHas(const std::vector<OvString>& lines, const wchar_t* text)
    {
        for (const OvString& line : lines)
            if (line.Find(text) >= 0) return true;
        return false;
    }

    OvString dist_, root_, install_, system_, fonts_, machineKey_;
    HKEY machine_ = nullptr;
    RecordingRegistrar registrar_;
    RecordingPage page_;
    std::unique_ptr<CInstallRun> run_;
    std::vector<HANDLE> held_;
};

// The seven status texts of a complete run, in run order; the failure tests compare against a
// leading part of this list. The fifth text is built from the product name the fixture loads.
const std::vector<std::wstring> kAllStatuses = {
    kStatusCleaning, kStatusLoadingDefaults, kStatusUpgrading, kStatusInstallingSystemFiles,
    L"Installing Zero program files...", kStatusRegistering, kStatusCreatingRegistrySettings};

TEST_F(InstallRun, WalksItsStepsInOrderAndInstallsTheDistribution)
{
    // The reader is created before Run so it captures the lines the run logs.
    LogReader log;
    run_->Run(page_);

    ASSERT_FALSE(page_.events.empty());
    EXPECT_EQ(page_.events.front(), std::wstring(L"header:") + kTitleCopyingFiles + L"|" + kTextCopyingFilesSubtitle);
    EXPECT_EQ(page_.Statuses(), kAllStatuses);
    // A finished run ends by moving to the next stage; a failed run ends the wizard with result 2
    // instead.
    EXPECT_EQ(page_.events.back(), L"next");
    EXPECT_FALSE(page_.Has(L"end:2"));
    EXPECT_FALSE(InstallConfig().installFailed);
    // Every status change is followed by a pump, so that it paints at once.
    for (size_t i = 0; i < page_.events.size(); ++i)
        if (page_.events[i].rfind(L"status:", 0) == 0) {
            // Guards the index below: a status as the very last event would leave no room for the
            // pump.
            ASSERT_LT(i + 1, page_.events.size());
            EXPECT_EQ(page_.events[i + 1], L"pump") << page_.events[i];
        }
    // Each tree copy runs its bar from 0 to 100.
    EXPECT_GE(std::count(page_.events.begin(), page_.events.end(), L"range:100"), 4);
    // At least four tree copies each set a range of 100 and reach position 100.
    EXPECT_GE(std::count(page_.events.begin(), page_.events.end(), L"pos:100"), 4);

    // Program files in their subfolders, the run-time libraries and the licence.
    for (const wchar_t* file : {L"Aurora Hall.exe", L"OvTools.dll", L"OvImage.dll", L"OvReader.dll",
                                L"Components\\OvMediaComponent.dll", L"Help\\Aurora Hall Help.txt",
                                L"Skins\\Standard View\\main.xml", L"License.txt"})
        EXPECT_NE(GetFileAttributesW(install_ + file), INVALID_FILE_ATTRIBUTES) << file;
    // Program files come from the distribution's "Kestrel Deck" subfolder, so the installed help
    // file must match that copy byte for byte.
    EXPECT_EQ(ReadBytes(install_ + L"Help\\Aurora Hall Help.txt"),
              ReadBytes(dist_ + L"Kestrel Deck\\Help\\Aurora Hall Help.txt"));
    // System files and the font in their folders.
    for (const wchar_t* file : {L"OvAudioCodecs.dll", L"OvVideoCodecs.dll", L"OvSystemHelper.dll",
                                L"Aurora Core Launcher.exe"})
        EXPECT_EQ(VersionOf(system_ + file), (23ull << 48) | 100) << file;
    EXPECT_EQ(ReadBytes(fonts_ + L"AuroraSans.ttf"), ReadBytes(dist_ + L"Fonts\\AuroraSans.ttf"));

    // System libraries are registered as they are copied; program components in the
    // registration step, after every file is in place.
    ASSERT_TRUE(registrar_.Registered(install_ + L"Components\\OvMediaComponent.dll"));
    // The component is registered last because program components wait for the registration step,
    // after every copy.
    EXPECT_EQ(registrar_.inProcess.back(), std::wstring((install_ + L"Components\\OvMediaComponent.dll").c_str()));
    EXPECT_TRUE(registrar_.Registered(system_ + L"OvAudioCodecs.dll"));
    // Run-time libraries in the install folder are copied but never registered.
    EXPECT_FALSE(registrar_.Registered(install_ + L"OvTools.dll"));
    // The one component is queued for the registration step; system libraries registered during
    // the copy are not queued.
    EXPECT_EQ(run_->PendingRegistrations().GetCount(), 1);

    // The cleaning step went over the destination; this product is not the one that migrates.
    EXPECT_TRUE(AnyLineHas(log.Texts(L"CInstallCleaner::CleanInstallDirectory"), OvFormat(L"Cleaning \"%s\"", install_)));
    // The migration step checks the product key and logs why it did nothing.
    EXPECT_TRUE(AnyLineHas(log.Texts(L"MigrateFromPreviousVersion"),
                           OvFormat(L"No migration: the product \"%s\" is not \"Aurora Hall 23\"", productKey_)));
    // The steps of later parts say so; the records are written.
    const std::vector<OvString> lines = log.Texts(L"CInstallRun::Run");
    // No step may still report itself as not built yet.
    EXPECT_FALSE(AnyLineHas(lines, L"Cleaning the installation directory: not built yet"));
    // The registry settings: the association writer applied the product's classes (their
    // commands name the launcher, a system file) and told the shell. Other runs of this prefix
    // write the same classes, so the launcher is read from this run's log.
    EXPECT_FALSE(AnyLineHas(lines, L"registry templates: not built yet"));
    // The expected line is built from GetSystemFolder and GetInstallFolder, so it checks that the
    // writer named this run's launcher and program.
    EXPECT_TRUE(AnyLineHas(log.Texts(L"CAssociationWriter::Apply"),
                           OvString(L"Product key \"Zero.\", launcher \"") + GetSystemFolder() + L"Launch.exe\", program \"" +
                               GetInstallFolder() + L"Main.exe\""));
    EXPECT_TRUE(AnyLineHas(log.Texts(L"CAssociationWriter::Close"), L"The shell was told that associations changed"));
    HKEY command = nullptr;
    // The association writer's class key must exist under HKEY_CLASSES_ROOT; the key is only
    // opened and closed again.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Zero..File\\shell\\open\\command", 0, KEY_READ, &command),
              ERROR_SUCCESS);
    if (command) RegCloseKey(command);
    // The uninstall entry and the installation record both exist under the redirected machine
    // root.
    EXPECT_TRUE(MachineKeyExists(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Install Run Test"));
    EXPECT_TRUE(MachineKeyExists(L"Software\\Orvane\\Aurora Core\\Installations"));
    EXPECT_TRUE(GetInstallFolder().EqualsNoCase(install_)) << GetInstallFolder().c_str();
    // Nothing was in use, so no work is left for a restart or the next logon.
    EXPECT_FALSE(InstallConfig().HasDeferredWork());
}

TEST_F(InstallRun, SystemFilesFollowTheVersionRules)
{
    // The fixture names give the version of each file placed in advance.
    CopyFixture(L"1_0_0_0", system_ + L"OvAudioCodecs.dll");                   // older: replaced
    CopyFixture(L"65535_65535_65535_65535", system_ + L"OvVideoCodecs.dll");   // newer: kept
    // Although this one is newer than the source, the rule for it replaces the file regardless of
    // version.
    CopyFixture(L"65535_65535_65535_65535", system_ + L"OvSystemHelper.dll");  // always overwritten
    LogReader log;
    run_->Run(page_);
    EXPECT_EQ(page_.events.back(), L"next");

    EXPECT_EQ(VersionOf(system_ + L"OvAudioCodecs.dll"), kSampleSystemVersion);
    EXPECT_EQ(VersionOf(system_ + L"OvVideoCodecs.dll"), kNewestVersion);
    EXPECT_EQ(VersionOf(system_ + L"OvSystemHelper.dll"), kSampleSystemVersion);
    // A kept file is not registered again.
    EXPECT_FALSE(registrar_.Registered(system_ + L"OvVideoCodecs.dll"));

    // Each copy decision is logged with both versions and the outcome at the end of the line, so
    // the reason for each case can be checked.
    const std::vector<OvString> lines = log.Texts(L"CFileCopier::CopyInstallFile");
    const OvString audio = LineFor(lines, system_ + L"OvAudioCodecs.dll");
    const OvString video = LineFor(lines, system_ + L"OvVideoCodecs.dll");
    const OvString helper = LineFor(lines, system_ + L"OvSystemHelper.dll");
    EXPECT_GE(audio.Find(L"source version 23.0.0.100, installed version 1.0.0.0"), 0) << audio.c_str();
    EXPECT_TRUE(audio.EndsWith(L"; copied")) << audio.c_str();
    EXPECT_GE(video.Find(L"installed version 65535.65535.65535.65535"), 0) << video.c_str();
    EXPECT_TRUE(video.EndsWith(L"kept: installed file is newer")) << video.c_str();
    EXPECT_TRUE(helper.EndsWith(L"; copied")) << helper.c_str();
}

TEST_F(InstallRun, FilesInUseAreLeftForLaterAndRecorded)
{
    // The help file can be replaced at the restart; the component's replacement cannot be
    // scheduled, so it waits for the completion at the next logon, and so does its registration.
    const OvString help = install_ + L"Help\\Aurora Hall Help.txt";
    const OvString component = install_ + L"Components\\OvMediaComponent.dll";
    // The help file exists with different content, so it too must be replaced.
    WriteBytes(help, "old help");
    CopyFixture(L"1_0_0_0", component);
    Hold(help);
    Hold(component);
    // Replaces the delayed-move call: moves to the component are refused, forcing the fallback of
    // completing at the next logon; any other file gets a real rename scheduled for the restart.
    run_->Copier().SetDelayedMove([](const wchar_t* staged, const wchar_t* destination) {
        if (wcsstr(destination, L"OvMediaComponent")) return false;
        return MoveFileExW(staged, destination, MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
    });
    LogReader log;
    run_->Run(page_);

    EXPECT_EQ(page_.events.back(), L"next");
    const InstallConfiguration& config = InstallConfig();
    EXPECT_FALSE(config.installFailed);
    EXPECT_TRUE(config.filesDeferred);
    EXPECT_TRUE(config.HasDeferredWork());
    // A deferred file operation is recorded as "staged path|destination"; the staged copy sits in
    // the install folder's Setup subfolder.
    ASSERT_EQ(config.DeferredFileOperations().GetCount(), 1);
    EXPECT_STREQ(config.DeferredFileOperations()[0].c_str(),
                 (install_ + L"Setup\\OvMediaComponent.dll|" + component).c_str());
    ASSERT_EQ(config.DeferredRegistrations().GetCount(), 1);
    // The component's registration is deferred with the "_REGISTERFILE|" prefix, since the file it
    // names is not in place yet.
    EXPECT_STREQ(config.DeferredRegistrations()[0].c_str(), (L"_REGISTERFILE|" + component).c_str());
    EXPECT_FALSE(registrar_.Registered(component));
    // The deferred registration is not also queued for the registration step.
    EXPECT_EQ(run_->PendingRegistrations().GetCount(), 0);

    // Both staged copies hold the new content; the help file is marked for the restart.
    EXPECT_EQ(ReadBytes(install_ + L"Setup\\Aurora Hall Help.txt"),
              ReadBytes(dist_ + L"Kestrel Deck\\Help\\Aurora Hall Help.txt"));
    EXPECT_EQ(VersionOf(install_ + L"Setup\\OvMediaComponent.dll"), kSampleSystemVersion);
    // Only the help file got a restart rename; the component's move was refused by the hook above.
    const std::vector<std::wstring> renames = TakePendingRenames(root_);
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_NE(renames[0].find(L"Aurora Hall Help.txt"), std::wstring::npos);

    const std::vector<OvString> lines = log.Texts(L"CFileCopier::CopyInstallFile");
    EXPECT_GE(LineFor(lines, help).Find(L"replace at restart"), 0) << LineFor(lines, help).c_str();
    EXPECT_GE(LineFor(lines, component).Find(L"staged: in use"), 0) << LineFor(lines, component).c_str();
}

TEST_F(InstallRun, FileThatCannotBeInstalledEndsTheRunAsFailed)
{
    // A folder stands where a program file must go: neither copied nor deferred.
    const OvString blocked = install_ + L"Help\\Aurora Hall Help.txt";
    // A folder is created at the path where the help file must go, and no file can be copied over
    // a folder.
    MakeFolders(blocked + L"\\");
    ASSERT_TRUE(CreateDirectoryW(blocked, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    // The run shows an error box on failure; quick boxes keep this silent run from waiting on it.
    SilentWithQuickBoxes();
    LogReader log;
    run_->Run(page_);

    EXPECT_EQ(page_.events.back(), L"end:2");
    EXPECT_FALSE(page_.Has(L"next"));
    const std::vector<std::wstring> statuses = page_.Statuses();
    // The registration step is never reached once a copy fails.
    EXPECT_EQ(std::find(statuses.begin(), statuses.end(), kStatusRegistering), statuses.end());
    const InstallConfiguration& config = InstallConfig();
    EXPECT_TRUE(config.installFailed);
    EXPECT_GE(config.installFailure.Find(blocked), 0) << config.installFailure.c_str();
    ASSERT_FALSE(run_->Copier().GetFailures().empty());
    // The copier's failure text carries the system error code, and the same text appears in the
    // run's failure message and in the box.
    const OvString reason = run_->Copier().GetFailures().back().errorText;
    EXPECT_GE(reason.Find(L"(error "), 0) << reason.c_str();
    EXPECT_GE(config.installFailure.Find(reason), 0) << config.installFailure.c_str();
    EXPECT_FALSE(registrar_.Registered(install_ + L"Components\\OvMediaComponent.dll"));
    EXPECT_FALSE(MachineKeyExists(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Install Run Test"));

    // The message names the file and the system's reason.
    const std::vector<OvString> boxes = log.Texts(L"MessageBox");
    ASSERT_FALSE(boxes.empty());
    // The first box logged must carry the install-error title, the blocked path and the system's
    // reason.
    EXPECT_GE(boxes[0].Find(OvString(L"\"") + kTitleInstallError + L"\""), 0) << boxes[0].c_str();
    EXPECT_GE(boxes[0].Find(blocked), 0) << boxes[0].c_str();
    EXPECT_GE(boxes[0].Find(reason), 0) << boxes[0].c_str();
}

TEST_F(InstallRun, RunTimeLibrariesGivenUpEndTheRunBeforeAnyOtherCopy)
{
    MakeFolders(install_);
    // An existing run-time library is held open exclusively so replacing it fails.
    ASSERT_TRUE(CopyFileW(dist_ + L"Kestrel Deck\\OvTools.dll", install_ + L"OvTools.dll", FALSE));
    Hold(install_ + L"OvTools.dll");
    SilentWithQuickBoxes();
    int asked = 0;
    // The prompt counts its calls: on the first, asked becomes 1 and 1 < 2 answers Retry; on the
    // second, asked becomes 2 and the answer is Cancel.
    run_->Copier().SetRetryPrompt([&](const OvString&) { return ++asked < 2; });   // Retry once, then Cancel
    run_->Run(page_);

    EXPECT_EQ(asked, 2);
    EXPECT_EQ(page_.events.back(), L"end:2");
    // Only the first three statuses appear, so the run stops before the system-files step and no
    // system or program file is copied.
    EXPECT_EQ(page_.Statuses(), std::vector<std::wstring>(kAllStatuses.begin(), kAllStatuses.begin() + 3));
    EXPECT_TRUE(InstallConfig().installFailed);
    EXPECT_GE(InstallConfig().installFailure.Find(L"OvTools.dll"), 0) << InstallConfig().installFailure.c_str();
    EXPECT_EQ(GetFileAttributesW(system_ + L"OvAudioCodecs.dll"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(install_ + L"Aurora Hall.exe"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(InstallRun, PortableInstallLeavesTheSystemAndTheRegistryAlone)
{
    // A portable run installs program files and registers components, but copies nothing to the
    // system or font folders and writes no machine-wide keys.
    InstallConfig().portable = true;
    run_->Run(page_);

    EXPECT_EQ(page_.events.back(), L"next");
    EXPECT_EQ(page_.Statuses(), kAllStatuses);
    EXPECT_EQ(GetFileAttributesW(system_ + L"OvAudioCodecs.dll"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(fonts_ + L"AuroraSans.ttf"), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(install_ + L"Aurora Hall.exe"), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(registrar_.Registered(install_ + L"Components\\OvMediaComponent.dll"));
    EXPECT_FALSE(MachineKeyExists(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Install Run Test"));
    EXPECT_FALSE(MachineKeyExists(L"Software\\Orvane\\Aurora Core\\Installations"));
}

TEST_F(InstallRun, InputPluginsAreRegisteredQuietlyUnderTheirOwnDescription)
{
    // A distribution of one program file: an input plug-in whose name begins with "in_".
    const OvString dist = root_ + L"Dist\\";
    // A distribution holding just one plug-in in its "Plugins" folder under the program-files
    // subfolder.
    ASSERT_TRUE(CreateDirectoryPath(dist + L"Kestrel Deck\\Plugins\\", false));
    ASSERT_TRUE(CopyFileW(BuildFile(OV_PLUGIN_FIXTURES) + L"in_fixture_mpeg.dll",
                          dist + L"Kestrel Deck\\Plugins\\in_fixture_mpeg.dll", FALSE));
    SilentWithQuickBoxes();
    LogReader log;
    // Points this run at the one-plug-in distribution instead of the sample set in SetUp.
    run_->SetInstallerFolder(dist);
    run_->Run(page_);
    ASSERT_EQ(page_.events.back(), L"next");

    const OvString module = install_ + L"Plugins\\in_fixture_mpeg.dll";
    EXPECT_TRUE(registrar_.Registered(module));
    // Plug-in settings go under HKEY_CURRENT_USER, keyed by the loaded product key, not under the
    // redirected machine root.
    const OvString settings = L"Software\\Orvane\\" + productKey_;
    wchar_t text[512] = {};
    // RegGetValueW takes the buffer size in bytes and overwrites it, so it is reset before each
    // read.
    DWORD size = sizeof text;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, settings + L"\\Plugins\\Input\\mp2", L"Name", RRF_RT_REG_SZ, nullptr,
                           text, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(text, L"Fixture MPEG Decoder");
    size = sizeof text;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, settings + L"\\Plugins\\Input\\mp3", L"Path", RRF_RT_REG_SZ, nullptr,
                           text, &size),
              ERROR_SUCCESS);
    EXPECT_TRUE(module.EqualsNoCase(text)) << text;
    size = sizeof text;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, settings + L"\\Plugins\\Uninstall\\Fixture MPEG Decoder", L"0",
                           RRF_RT_REG_SZ, nullptr, text, &size),
              ERROR_SUCCESS);
    // The uninstall value names the key to remove, prefixed with "K".
    EXPECT_EQ(std::wstring(text), (L"K" + settings + L"\\Plugins\\Input\\mp2").c_str());
    // Quiet: no message, whatever the module is.
    EXPECT_TRUE(log.Texts(L"MessageBox").empty());
}

TEST_F(InstallRun, ComponentIsRegisteredInItsInstalledPlace)
{
    // The machine's own registration route: the component's DllRegisterServer writes its class.
    CInstallRun run(InstallConfig());
    run.SetSystemFolder(system_);
    run.SetFontFolder(fonts_);
    run.Copier().SetWow64(false);
    run.Run(page_);
    ASSERT_EQ(page_.events.back(), L"next");

    const wchar_t* server = L"CLSID\\{6F1D2A3C-8B4E-4C55-9A0E-3D7B2C1F4E60}\\InprocServer32";
    wchar_t path[MAX_PATH] = {};
    DWORD size = sizeof path;
    const LONG read = RegGetValueW(HKEY_CLASSES_ROOT, server, nullptr, RRF_RT_REG_SZ, nullptr, path, &size);
    // The class key is deleted before the assertion so it is removed even when the read failed.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"CLSID\\{6F1D2A3C-8B4E-4C55-9A0E-3D7B2C1F4E60}");
    ASSERT_EQ(read, ERROR_SUCCESS);
    EXPECT_TRUE(OvString(path).EqualsNoCase(install_ + L"Components\\OvMediaComponent.dll")) << path;
}

}  // namespace

namespace {

// With Wow64 on, the copier makes a native and a 32-bit pass; here both passes write to the same
// test system folder.
TEST_F(InstallRun, UnderWow64SystemFilesGoToBothSystemFolders)
{
    // Here both passes meet the same folder: the second finds the first one's files in place.
    run_->Copier().SetWow64(true);
    LogReader log;
    run_->Run(page_);
    ASSERT_EQ(page_.events.back(), L"next");

    const std::vector<OvString> run = log.Texts(L"CInstallRun::Run");
    ASSERT_TRUE(AnyLineHas(run, L"System files: native pass (redirection off)"));
    ASSERT_TRUE(AnyLineHas(run, L"System files: 32-bit pass (redirection on)"));
    int audio = 0, helper = 0;
    OvString second;
    for (const OvString& line : log.Texts(L"CFileCopier::CopyInstallFile")) {
        // The trailing quote matches only the exact destination; the second matching line is the
        // second pass's decision.
        if (line.Find(system_ + L"OvAudioCodecs.dll\"") >= 0 && ++audio == 2) second = line;
        if (line.Find(system_ + L"OvSystemHelper.dll\"") >= 0) ++helper;
    }
    EXPECT_EQ(audio, 2);
    EXPECT_TRUE(second.EndsWith(L"kept: installed file has the same version")) << second.c_str();
    EXPECT_EQ(helper, 2);   // always overwritten, in each pass
    // The Wow64 run also creates an x64 folder in the install folder.
    EXPECT_NE(GetFileAttributesW(install_ + L"x64"), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
