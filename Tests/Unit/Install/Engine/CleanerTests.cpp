// The cleaning step: the settings clean-up on the product's own key, the deletes now or at the next
// logon, the guards on the install folder and on the product description's obsolete entries, and
// the whole step over an install folder that an earlier version left.

#include "Install/Engine/CInstallCleaner.h"
#include "Install/Engine/ComponentRegistration.h"
#include "Tests/Support/ToolsLoaded.h"
#include "Tests/Unit/Install/Engine/RecordsFixture.h"
#include "Tests/Unit/Install/Engine/RegistryFiller.h"

#include <algorithm>

namespace {

// Runs CInstallCleaner on real files and registry values inside the folders and product key that
// RecordsTest provides. Every cleaner is built the same way: settings under the current user's
// product key, a Windows folder inside the test root, data folders kept, no obsolete-file text,
// and an unregister callback that only records paths. Hold opens a file without sharing, so
// deleting it fails until TearDown closes the handle. Such files end up in
// InstallConfig().deferredFileOperations as entries in the form that Deferred builds. LogReader
// collects the log lines that each test checks, grouped by the method that wrote them.
class CleanerTest : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        // After a fatal failure in the base SetUp its folders may be missing, so the derived paths
        // are skipped and the test body does not run.
        if (HasFatalFailure()) return;
        productPath_ = L"Software\\Orvane\\" + productKey_;
        windows_ = root_ + L"Windows\\";
    }
    void TearDown() override
    {
        // The handles are closed before the base TearDown, so held files are free again while the
        // base class tears down.
        for (HANDLE held : held_) CloseHandle(held);
        RecordsTest::TearDown();
    }
    CInstallCleaner MakeCleaner()
    {
        // The cleaner works on the shared InstallConfig(), so the deferred operations it adds land
        // there and the tests read them back.
        CInstallCleaner cleaner(InstallConfig());
        cleaner.SetSettingsKey(HKEY_CURRENT_USER, productPath_);
        cleaner.SetWindowsFolder(windows_);
        cleaner.SetRemoveDataFolders(false);
        cleaner.SetObsoleteFilesText(L"");
        // The recorder replaces real unregistration, so no component is loaded and the order and
        // count of calls can be checked.
        cleaner.SetUnregister([this](const OvString& path) { unregistered_.push_back(path); });
        return cleaner;
    }
    // Opens the file without sharing until the test ends: it cannot be deleted meanwhile.
    void Hold(const OvString& path)
    {
        HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << path.c_str();
        held_.push_back(file);
    }
    bool Exists(const OvString& path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }
    // The form of an entry for a delete deferred to the next logon.
    OvString Deferred(const OvString& path) { return L"_DELETEFILE|" + path; }

    OvString productPath_;
    OvString windows_;
    std::vector<OvString> unregistered_;
    std::vector<HANDLE> held_;
};

// Every move, deletion and value removal of the clean-up, with neighbours that must stay.
TEST_F(CleanerTest, SettingsCleanUpMovesDeletesAndRemovesWhatTheTableNames)
{
    // Builds a case for every rule in the clean-up table. Each target has a sibling key with a
    // similar name, or a value that must survive, so a rule that matches too much shows up as a
    // missing neighbour.
    RegistryFiller fill(HKEY_CURRENT_USER, productPath_);
    fill.Text(L"PluginsRemoteControl", L"Active", L"OvRemote");
    fill.Number(L"PluginsRemoteControl", L"Port", 8021);
    fill.Text(L"PluginsRemoteControl\\Devices\\Living Room", L"Code", L"A1");
    // The move target already exists: its own value must stay, next to the values and subkeys that
    // are moved in.
    fill.Text(L"Plugins\\RemoteControl", L"Existing", L"stays");
    fill.Text(L"Handheld", L"Format", L"mp3");
    // Handheld moves into Portable Devices\Conversion, where its mp3 Format replaces the existing
    // ogg and the Kept value stays.
    fill.Text(L"Handheld\\Profiles\\Phone", L"Bitrate", L"192");
    fill.Text(L"Portable Devices\\Conversion", L"Format", L"ogg");
    fill.Text(L"Portable Devices\\Conversion", L"Kept", L"1");
    // The News and Weather keys go, Weather together with its subkey, while Clock stays.
    fill.Text(L"Plugins\\Lounge ViewNews", L"Feed", L"x");
    fill.Text(L"Plugins\\Lounge ViewWeather\\City", L"Name", L"x");
    fill.Text(L"Plugins\\Lounge ViewClock", L"Kept", L"1");
    for (const wchar_t* key : {L"UPnP Server", L"Library Server", L"last.fm", L"Keep"})
        fill.Text(OvString(L"Plugins\\Interface\\") + key, L"Value", L"x");
    // Top-level keys whose names begin with UPnP Server in any letter case go, including the
    // numbered copy and the Cache tree; a name that merely contains those words stays.
    for (const wchar_t* key : {L"UPnP Server", L"upnp server (2)", L"UPnP ServerCache\\Items", L"My UPnP Server"})
        fill.Text(key, L"Value", L"x");
    // Stack Updated is removed from every key under Library Specific, and the other values there
    // are kept.
    for (const wchar_t* key : {L"Library Specific\\Main", L"Library Specific\\Work"}) {
        fill.Text(key, L"Stack Updated", L"1");
        fill.Text(key, L"Other", L"1");
    }
    const wchar_t* const properties[] = {
        L"Install - Start Version", L"Install - Create Start Menu", L"EPG - MC2XML Executable",
        L"STBChannel - MC2XML Executable", L"Rename From Info - Base Path", L"Rename From Info - Use Filename Rule",
        L"Rename From Info - Use Directory Rule", L"Rename From Info - Use Find & Replace",
        L"Rename From Info - Smart Multi-Artist Handling", L"Rename From Info - Find", L"Rename From Info - Replace"};
    // All eleven of these property values are removed, while Startup - Mode stays.
    for (const wchar_t* name : properties) fill.Text(L"Properties", name, L"old");
    fill.Text(L"Properties", L"Startup - Mode", L"2");
    // In Plugins only Encoders goes and DSPs stays; in Plugins\System four named values go and
    // Visualizations stays.
    fill.Text(L"Plugins", L"Orvane Main Encoders", L"x");
    fill.Text(L"Plugins", L"Orvane Main DSPs", L"kept here");
    for (const wchar_t* name :
         {L"Orvane Main DSPs", L"Orvane Main Encoders", L"Orvane Main Outputs", L"Orvane Main Remote Controls"})
        fill.Text(L"Plugins\\System", name, L"x");
    fill.Text(L"Plugins\\System", L"Orvane Main Visualizations", L"kept");

    LogReader log;
    MakeCleaner().CleanSettings();

    RegistryFiller read(HKEY_CURRENT_USER, productPath_);
    struct Expect {
        const wchar_t* key;
        const wchar_t* value;   // null: the key itself
        const wchar_t* data;    // null: gone
    };
    const Expect expected[] = {
        {L"PluginsRemoteControl", nullptr, nullptr},
        {L"Plugins\\RemoteControl", L"Active", L"OvRemote"},
        {L"Plugins\\RemoteControl", L"Existing", L"stays"},
        {L"Plugins\\RemoteControl\\Devices\\Living Room", L"Code", L"A1"},
        {L"Handheld", nullptr, nullptr},
        {L"Portable Devices\\Conversion", L"Format", L"mp3"},
        {L"Portable Devices\\Conversion", L"Kept", L"1"},
        {L"Portable Devices\\Conversion\\Profiles\\Phone", L"Bitrate", L"192"},
        {L"Plugins\\Lounge ViewNews", nullptr, nullptr},
        {L"Plugins\\Lounge ViewWeather", nullptr, nullptr},
        {L"Plugins\\Lounge ViewClock", L"Kept", L"1"},
        {L"Plugins\\Interface\\UPnP Server", nullptr, nullptr},
        {L"Plugins\\Interface\\Library Server", nullptr, nullptr},
        {L"Plugins\\Interface\\last.fm", nullptr, nullptr},
        {L"Plugins\\Interface\\Keep", L"Value", L"x"},
        {L"UPnP Server", nullptr, nullptr},
        {L"upnp server (2)", nullptr, nullptr},
        {L"UPnP ServerCache", nullptr, nullptr},
        {L"My UPnP Server", L"Value", L"x"},
        {L"Library Specific\\Main", L"Stack Updated", nullptr},
        {L"Library Specific\\Main", L"Other", L"1"},
        {L"Library Specific\\Work", L"Stack Updated", nullptr},
        {L"Library Specific\\Work", L"Other", L"1"},
        {L"Properties", L"Startup - Mode", L"2"},
        {L"Plugins", L"Orvane Main Encoders", nullptr},
        {L"Plugins", L"Orvane Main DSPs", L"kept here"},
        {L"Plugins\\System", L"Orvane Main DSPs", nullptr},
        {L"Plugins\\System", L"Orvane Main Encoders", nullptr},
        {L"Plugins\\System", L"Orvane Main Outputs", nullptr},
        {L"Plugins\\System", L"Orvane Main Remote Controls", nullptr},
        {L"Plugins\\System", L"Orvane Main Visualizations", L"kept"},
    };
    // A null value checks that the key is gone. Otherwise "found" must match whether data is
    // expected, and the data is compared only when both are present.
    for (const Expect& e : expected) {
        if (!e.value) {
            EXPECT_FALSE(read.KeyExists(e.key)) << e.key;
            continue;
        }
        std::wstring data;
        const bool found = read.ReadText(e.key, e.value, data);
        EXPECT_EQ(found, e.data != nullptr) << e.key << L"\\" << e.value;
        if (found && e.data) {
            EXPECT_EQ(data, e.data) << e.key << L"\\" << e.value;
        }
    }
    for (const wchar_t* name : properties) EXPECT_FALSE(read.ValueExists(L"Properties", name)) << name;
    DWORD port = 0;
    // A number that moves with its key keeps its type and value, the DWORD 8021.
    EXPECT_TRUE(read.ReadNumber(L"Plugins\\RemoteControl", L"Port", port));
    EXPECT_EQ(port, 8021u);

    // One line per move, key deletion and value removal, and the summary.
    const auto lines = log.Texts(L"CInstallCleaner::CleanSettings");
    const auto count = [&](const wchar_t* start) {
        return std::count_if(lines.begin(), lines.end(), [&](const OvString& l) { return l.StartsWith(start); });
    };
    // There are 2 moves: PluginsRemoteControl and Handheld. The 8 key deletes are the two Lounge
    // View keys, three under Plugins\Interface and three top-level UPnP keys; moved sources are
    // not counted again. The 18 values are 2 Stack Updated, 11 properties, 1 under Plugins and 4
    // under Plugins\System.
    EXPECT_EQ(count(L"Move key "), 2);
    EXPECT_EQ(count(L"Delete key "), 8);
    EXPECT_EQ(count(L"Delete value "), 2 + 11 + 1 + 4);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().EndsWith(L": 2 keys moved, 8 keys and 18 values deleted")) << lines.back().c_str();
}

TEST_F(CleanerTest, MissingKeysMakeTheCleanUpDoNothing)
{
    LogReader log;
    // With no product key at all the clean-up writes only its summary line, with every count at
    // zero.
    MakeCleaner().CleanSettings();
    const auto lines = log.Texts(L"CInstallCleaner::CleanSettings");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].EndsWith(L": 0 keys moved, 0 keys and 0 values deleted")) << lines[0].c_str();
}

TEST_F(CleanerTest, DeleteFileNowOrLaterDeletesUnregistersOrLeavesTheFileForTheNextLogon)
{
    MakeFile(install_ + L"Plain.txt");
    MakeFile(install_ + L"ReadOnly.txt");
    // DeleteFileW refuses read-only files, so this case shows that the attribute is removed before
    // the delete.
    SetFileAttributesW(install_ + L"ReadOnly.txt", FILE_ATTRIBUTE_READONLY);
    MakeFile(install_ + L"Plugins\\Old.dll");
    MakeFile(install_ + L"Plugins\\Kept Registered.dll");
    MakeFile(install_ + L"Locked.ax");
    Hold(install_ + L"Locked.ax");
    MakeFile(root_ + L"Outside.txt");

    struct Case {
        OvString path;
        bool unregister;
        bool result;
        bool gone;
        bool unregistered;
    };
    // Columns: path, whether to unregister first, expected result, whether the path is gone
    // afterwards, and whether the callback ran. A missing file counts as deleted and is not
    // unregistered, and only registrable components are unregistered, only when asked. A held file
    // is unregistered, then deferred, and gives false. Paths outside the install folder, paths
    // that climb out with .., and folder paths are refused and left alone.
    const Case cases[] = {
        {install_ + L"Not There.txt", true, true, true, false},
        {install_ + L"Plain.txt", true, true, true, false},
        {install_ + L"ReadOnly.txt", false, true, true, false},
        {install_ + L"Plugins\\Old.dll", true, true, true, true},
        {install_ + L"Plugins\\Kept Registered.dll", false, true, true, false},
        {install_ + L"Locked.ax", true, false, false, true},
        {root_ + L"Outside.txt", true, false, false, false},
        {install_ + L"..\\..\\..\\Outside.txt", true, false, false, false},
        {install_ + L"Plugins\\", true, false, false, false},
    };
    CInstallCleaner cleaner = MakeCleaner();
    for (const Case& c : cases) {
        unregistered_.clear();
        EXPECT_EQ(cleaner.DeleteFileNowOrLater(c.path, c.unregister), c.result) << c.path.c_str();
        EXPECT_EQ(!Exists(c.path), c.gone) << c.path.c_str();
        EXPECT_EQ(unregistered_.size(), c.unregistered ? 1u : 0u) << c.path.c_str();
    }
    // The locked component once in the list, also when its delete is tried again.
    cleaner.DeleteFileNowOrLater(install_ + L"Locked.ax", false);
    EXPECT_EQ(InstallConfig().deferredFileOperations.GetCount(), 1);
    EXPECT_STREQ(InstallConfig().deferredFileOperations[0], Deferred(install_ + L"Locked.ax"));
    EXPECT_TRUE(Exists(install_ + L"Plugins\\"));
}

TEST_F(CleanerTest, DeleteFileNowOrLaterLogsEachDeleteDeferralAndRefusal)
{
    MakeFile(install_ + L"Old.dll");
    MakeFile(install_ + L"Locked.txt");
    Hold(install_ + L"Locked.txt");
    MakeFile(root_ + L"Outside.txt");
    LogReader log;
    CInstallCleaner cleaner = MakeCleaner();
    // This gives four lines in order: the unregistration, the delete, the deferral with its error
    // in brackets, and the refusal.
    cleaner.DeleteFileNowOrLater(install_ + L"Old.dll", true);
    cleaner.DeleteFileNowOrLater(install_ + L"Locked.txt", false);
    cleaner.DeleteFileNowOrLater(root_ + L"Outside.txt", false);
    const auto lines = log.Texts(L"CInstallCleaner::DeleteFileNowOrLater");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_STREQ(lines[0], OvFormat(L"\"%s\" unregistered before its delete", install_ + L"Old.dll"));
    EXPECT_STREQ(lines[1], OvFormat(L"Deleted \"%s\"", install_ + L"Old.dll"));
    EXPECT_TRUE(lines[2].StartsWith(OvFormat(L"Deleting \"%s\" failed (", install_ + L"Locked.txt"))) << lines[2].c_str();
    EXPECT_TRUE(lines[2].EndsWith(L"): left for the next logon")) << lines[2].c_str();
    EXPECT_TRUE(lines[3].StartsWith(OvFormat(L"\"%s\" refused: outside the install folder", root_ + L"Outside.txt")))
        << lines[3].c_str();
}

TEST_F(CleanerTest, AFolderDeleteThatFailsPartWayLeavesTheRestForTheNextLogon)
{
    const OvString folder = install_ + L"Web\\";
    MakeFile(folder + L"index.html");
    MakeFile(folder + L"Scripts\\player.js");
    MakeFile(folder + L"Scripts\\busy.js");
    MakeFile(folder + L"Images\\logo.png");
    Hold(folder + L"Scripts\\busy.js");
    LogReader log;
    // Everything else is deleted, but the call gives false; only the held file is deferred, so
    // Scripts and the folder itself remain.
    EXPECT_FALSE(MakeCleaner().DeleteFolderNowOrLater(folder));
    EXPECT_FALSE(Exists(folder + L"index.html"));
    EXPECT_FALSE(Exists(folder + L"Scripts\\player.js"));
    EXPECT_FALSE(Exists(folder + L"Images\\"));
    EXPECT_TRUE(Exists(folder + L"Scripts\\busy.js"));
    ASSERT_EQ(InstallConfig().deferredFileOperations.GetCount(), 1);
    EXPECT_STREQ(InstallConfig().deferredFileOperations[0], Deferred(folder + L"Scripts\\busy.js"));
    const auto lines = log.Texts(L"CInstallCleaner::DeleteFolderNowOrLater");
    ASSERT_FALSE(lines.empty());
    EXPECT_STREQ(lines.back(), OvFormat(L"The folder \"%s\" stays in part: 1 files left for the next logon", folder));

    // Once the file is free, the folder goes whole.
    CloseHandle(held_.back());
    held_.pop_back();
    // A new cleaner is used, and with the file free the folder is removed whole and the call gives
    // true.
    EXPECT_TRUE(MakeCleaner().DeleteFolderNowOrLater(folder));
    EXPECT_FALSE(Exists(folder));
}

TEST_F(CleanerTest, InstallFolderRefusals)
{
    const OvString windows = L"C:\\Windows\\";
    struct Case {
        const wchar_t* folder;
        bool refused;
    };
    const Case cases[] = {
        {L"", true},
        {L"   ", true},
        {L"Relative\\Folder\\", true},
        {L"\\Program Files\\Orvane\\", true},
        {L"C:\\", true},
        {L"C:", true},
        {L"D:\\..\\", true},
        {L"C:\\Program Files\\..\\", true},
        {L"C:\\Windows\\", true},
        {L"c:\\windows", true},
        {L"C:\\Windows\\System32\\Orvane\\", true},
        {L"C:\\Program Files\\..\\Windows\\Orvane\\", true},
        {L"\\\\server\\share\\", true},
        {L"\\\\server\\share", true},
        {L"\\\\?\\C:\\", true},
        {L"C:\\Program Files\\Orvane\\Aurora Hall 23\\", false},
        {L"C:\\Program Files\\Orvane\\Aurora Hall 23", false},
        {L"C:\\Windows Media\\", false},
        {L"D:\\Apps\\", false},
        {L"\\\\server\\share\\Apps\\", false},
        {L"C:/Program Files/Orvane/", false},
    };
    // InstallFolderRefusal returns a reason, which is empty when the folder is allowed. Refused:
    // blank, relative and rootless paths; drive roots, also when reached through ..; the Windows
    // folder in any case and anything inside it; bare shares; and device-path roots. Allowed: a
    // name that only begins like Windows, a folder on a share, and a path written with forward
    // slashes.
    for (const Case& c : cases)
        EXPECT_EQ(!CInstallCleaner::InstallFolderRefusal(c.folder, windows).IsEmpty(), c.refused) << c.folder;
    // A folder that holds the Windows folder is refused too.
    EXPECT_FALSE(CInstallCleaner::InstallFolderRefusal(L"D:\\OS\\", L"D:\\OS\\Windows\\").IsEmpty());
}

TEST_F(CleanerTest, NothingIsDeletedInARefusedInstallFolder)
{
    // The obsolete paths lie in the Windows folder and in the current folder (where an empty
    // install folder would put relative paths).
    const OvString current = root_ + L"Current\\";
    for (const OvString& base : {windows_, current}) {
        MakeFile(base + kObsoleteFiles[0]);
        MakeFile(base + kObsoleteFiles[kObsoleteFileCount - 1]);
        MakeFile(base + L"Web\\index.html");
        MakeFile(base + L"Setup\\Staged.dll");
    }
    // The working folder is switched so that any relative path resolved against it would reach the
    // prepared files; it is restored before the checks.
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(current));
    // Four refused install folders are tried: empty, the Windows folder, a folder inside it, and a
    // relative one. Each run must log "Nothing is deleted in", and the single-file and folder
    // deletes must refuse as well.
    for (const OvString& folder : {OvString(), windows_, windows_ + L"Orvane\\", OvString(L"Relative\\")}) {
        InstallConfig().installDirectory = folder;
        LogReader log;
        CInstallCleaner cleaner = MakeCleaner();
        // Obsolete entries are given both as relative and as absolute paths, so that neither form
        // reaches the files.
        cleaner.SetObsoleteFilesText(L"Web\\index.html;" + windows_ + L"Setup\\Staged.dll");
        cleaner.CleanInstallDirectory();
        EXPECT_FALSE(cleaner.DeleteFileNowOrLater(current + kObsoleteFiles[0], false));
        EXPECT_FALSE(cleaner.DeleteFolderNowOrLater(current + L"Web\\"));
        const auto lines = log.Texts(L"CInstallCleaner::CleanInstallDirectory");
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const OvString& l) {
            return l.StartsWith(L"Nothing is deleted in ");
        })) << folder.c_str();
    }
    SetCurrentDirectoryW(previous);
    for (const OvString& base : {windows_, current}) {
        EXPECT_TRUE(Exists(base + kObsoleteFiles[0])) << base.c_str();
        EXPECT_TRUE(Exists(base + kObsoleteFiles[kObsoleteFileCount - 1])) << base.c_str();
        EXPECT_TRUE(Exists(base + L"Web\\index.html")) << base.c_str();
        EXPECT_TRUE(Exists(base + L"Setup\\Staged.dll")) << base.c_str();
    }
    EXPECT_TRUE(unregistered_.empty());
    EXPECT_EQ(InstallConfig().deferredFileOperations.GetCount(), 0);
}

TEST_F(CleanerTest, ObsoleteFileEntriesAreTakenInsideTheInstallFolderOrRefused)
{
    const OvString install = L"C:\\Program Files\\Orvane\\Aurora Hall 23\\";
    struct Case {
        const wchar_t* entry;
        const wchar_t* path;     // null: refused (or nothing, for an empty entry)
        bool reason;             // a refusal with a reason to log
    };
    const Case cases[] = {
        {L"", nullptr, false},
        {L"   ", nullptr, false},
        {L"OvOld.dll", L"OvOld.dll", false},
        {L" Plugins\\in_old.dll ", L"Plugins\\in_old.dll", false},
        {L"Plugins/in_old.dll", L"Plugins\\in_old.dll", false},
        {L".\\Plugins\\.\\in_old.dll", L"Plugins\\in_old.dll", false},
        {L"C:\\Program Files\\Orvane\\Aurora Hall 23\\Old.ocx", L"Old.ocx", false},
        {L"c:\\program files\\orvane\\aurora hall 23\\Old.ocx", L"Old.ocx", false},
        {L"C:\\Program Files\\Orvane\\Aurora Hall 22\\Old.ocx", nullptr, true},
        {L"C:\\Program Files\\Orvane\\Aurora Hall 23 Beta\\Old.ocx", nullptr, true},
        {L"C:\\Windows\\System32\\OvOld.dll", nullptr, true},
        {L"C:\\Program Files\\Orvane\\Aurora Hall 23\\", nullptr, true},
        {L"C:\\Program Files\\Orvane\\Aurora Hall 23\\..\\Aurora Hall 22\\Old.ocx", nullptr, true},
        {L"..\\Shared.dll", nullptr, true},
        {L"Plugins\\..\\..\\Shared.dll", nullptr, true},
        {L"Plugins\\..\\Old.dll", nullptr, true},
        {L"Plugins\\...\\Old.dll", nullptr, true},
        {L"Plugins\\.. \\Old.dll", nullptr, true},
        {L"\\Windows\\win.ini", nullptr, true},
        {L"C:Old.dll", nullptr, true},
        {L"Old.dll:stream", nullptr, true},
        {L"\\\\server\\share\\Old.dll", nullptr, true},
        {L"\\\\?\\C:\\Program Files\\Orvane\\Aurora Hall 23\\..\\Other\\Old.dll", nullptr, true},
        {L"Plugins\\*.dll", nullptr, true},
        {L"Old?.dll", nullptr, true},
    };
    // On success, path is the install folder plus the normalised entry: trimmed, with forward
    // slashes turned into backslashes and . parts dropped. An absolute entry is accepted only
    // inside the install folder, in any letter case. Empty or blank entries give nothing and no
    // reason, and every other refusal carries a reason. This covers other folders, the folder
    // itself, any .. part, odd dot parts, rootless and drive-relative paths, streams, shares,
    // device paths and wildcards.
    for (const Case& c : cases) {
        OvString path, reason;
        const bool resolved = CInstallCleaner::ResolveObsoleteEntry(install, c.entry, path, reason);
        EXPECT_EQ(resolved, c.path != nullptr) << c.entry;
        if (c.path) {
            EXPECT_TRUE(path.EqualsNoCase(install + c.path)) << c.entry << L" -> " << path.c_str();
        }
        EXPECT_EQ(!reason.IsEmpty(), c.reason) << c.entry << L": " << reason.c_str();
    }
}

TEST_F(CleanerTest, TheDescriptionsObsoleteFilesAreDeletedAndTheRefusedOnesLogged)
{
    MakeFile(install_ + L"Old.dll");
    MakeFile(install_ + L"Plugins\\in_old.dll");
    MakeFile(root_ + L"Outside.txt");
    MakeFile(root_ + L"Program Files\\Shared.dll");
    InstallConfig().installDirectory = install_;
    LogReader log;
    CInstallCleaner cleaner = MakeCleaner();
    // Empty entries, between semicolons and at the end, are skipped without a log line. The two
    // refused entries are logged with their reasons, and the two accepted .dll files are
    // unregistered in the order of the text.
    cleaner.SetObsoleteFilesText(L"Old.dll;;Plugins\\in_old.dll;" + root_ + L"Outside.txt;..\\..\\Shared.dll;");
    cleaner.CleanInstallDirectory();
    EXPECT_FALSE(Exists(install_ + L"Old.dll"));
    EXPECT_FALSE(Exists(install_ + L"Plugins\\in_old.dll"));
    EXPECT_TRUE(Exists(root_ + L"Outside.txt"));
    EXPECT_TRUE(Exists(root_ + L"Program Files\\Shared.dll"));
    EXPECT_EQ(unregistered_, (std::vector<OvString>{install_ + L"Old.dll", install_ + L"Plugins\\in_old.dll"}));
    std::vector<OvString> refusals;
    for (const OvString& line : log.Texts(L"CInstallCleaner::CleanInstallDirectory"))
        if (line.StartsWith(L"Obsolete file entry ")) refusals.push_back(line);
    EXPECT_EQ(refusals, (std::vector<OvString>{
                            OvFormat(L"Obsolete file entry \"%s\" refused: outside the install folder", root_ + L"Outside.txt"),
                            L"Obsolete file entry \"..\\..\\Shared.dll\" refused: it climbs out with \"..\""}));
}

TEST_F(CleanerTest, TheWholeStepClearsWhatEarlierVersionsLeft)
{
    // Every listed obsolete file and folder is created, and each folder gets a nested component,
    // which shows that files inside obsolete folders are deleted without being unregistered.
    for (const wchar_t* file : kObsoleteFiles) MakeFile(install_ + file);
    for (const wchar_t* folder : kObsoleteFolders) {
        MakeFile(install_ + folder + L"readme.txt");
        MakeFile(install_ + folder + L"Sub\\filter.ax");
    }
    // Saved Views, the Default theme and the Setup staging folder must also go, while every file
    // in kept must survive.
    MakeFile(install_ + L"Data\\Saved Views\\Albums.xml");
    MakeFile(install_ + L"Skins\\Lounge View\\Themes\\Default\\theme.xml");
    MakeFile(install_ + L"Setup\\Aurora Hall.exe");
    const OvString kept[] = {L"Aurora Hall.exe", L"Data\\Default Art\\Application.ico",
                             L"Skins\\Lounge View\\Themes\\Dark\\theme.xml", L"Skins\\Standard View\\main.xml",
                             L"Plugins\\in_current.dll", L"Stores\\store.xml"};
    for (const OvString& file : kept) MakeFile(install_ + file);
    RegistryFiller fill(HKEY_CURRENT_USER, productPath_);
    // The pending Finalize entry is removed with its key, while Run Auto Install in the same
    // parent stays.
    fill.Text(L"Installer\\Finalize", L"Install File (0)", install_ + L"Setup\\Aurora Hall.exe|" + install_ +
                                                              L"Aurora Hall.exe");
    fill.Text(L"Installer", L"Run Auto Install", L"1");
    fill.Text(L"Handheld", L"Format", L"mp3");

    LogReader log;
    CInstallCleaner cleaner = MakeCleaner();
    // When the TV control module is unregistered, the obsolete folders are gone already.
    std::vector<bool> foldersGone;
    // For each unregistration, this records whether obsolete folders 0 and 3 are already gone,
    // which fixes when the folder deletes run among the unregister calls.
    cleaner.SetUnregister([&](const OvString& path) {
        unregistered_.push_back(path);
        foldersGone.push_back(!Exists(install_ + kObsoleteFolders[0]) && !Exists(install_ + kObsoleteFolders[3]));
    });
    cleaner.CleanInstallDirectory();

    for (const wchar_t* file : kObsoleteFiles) EXPECT_FALSE(Exists(install_ + file)) << file;
    for (const wchar_t* folder : kObsoleteFolders) EXPECT_FALSE(Exists(install_ + folder)) << folder;
    for (const wchar_t* gone : {L"Data\\Saved Views\\", L"Skins\\Lounge View\\Themes\\Default\\", L"Setup\\"})
        EXPECT_FALSE(Exists(install_ + gone)) << gone;
    for (const OvString& file : kept) EXPECT_TRUE(Exists(install_ + file)) << file.c_str();
    EXPECT_EQ(InstallConfig().deferredFileOperations.GetCount(), 0);

    // Components unregistered first (files inside obsolete folders are not), the TV control
    // module last, after the folders.
    std::vector<OvString> components;
    for (const wchar_t* file : kObsoleteFiles)
        if (IsRegistrableComponent(file)) components.push_back(install_ + file);
    // Only the entries of kObsoleteFiles that count as components are unregistered, in table
    // order.
    EXPECT_EQ(unregistered_, components);
    ASSERT_EQ(foldersGone.size(), components.size());
    // The second-last unregistration still sees the folders and the last one sees them gone, so
    // the folder deletes run between those two calls.
    EXPECT_FALSE(foldersGone[components.size() - 2]);
    EXPECT_TRUE(foldersGone.back());
    const auto deletes = log.Texts(L"CInstallCleaner::DeleteFileNowOrLater");
    const auto folders = log.Texts(L"CInstallCleaner::DeleteFolderNowOrLater");
    ASSERT_FALSE(deletes.empty());
    EXPECT_STREQ(deletes.back(), OvFormat(L"Deleted \"%s\"", install_ + kObsoleteFiles[kObsoleteFileCount - 1]));
    // Four obsolete folders plus the three extra folders, each deleted whole on the first try.
    EXPECT_EQ(folders.size(), 4u + 3u);
    for (const OvString& line : folders) EXPECT_TRUE(line.StartsWith(L"Deleted the folder \"")) << line.c_str();

    RegistryFiller read(HKEY_CURRENT_USER, productPath_);
    EXPECT_FALSE(read.KeyExists(L"Installer\\Finalize"));
    EXPECT_TRUE(read.ValueExists(L"Installer", L"Run Auto Install"));
    // The settings clean-up ran as part of this step: Handheld was moved into Portable
    // Devices\Conversion.
    EXPECT_FALSE(read.KeyExists(L"Handheld"));
    EXPECT_TRUE(read.ValueExists(L"Portable Devices\\Conversion", L"Format"));
}

TEST_F(CleanerTest, AProductWithFeature84ReplacesItsDataSkinsAndStores)
{
    MakeFile(install_ + L"Aurora Hall.exe");
    for (const wchar_t* file : {L"Data\\Default Art\\Application.ico", L"Skins\\Standard View\\main.xml",
                                L"Stores\\store.xml"})
        MakeFile(install_ + file);
    CInstallCleaner cleaner = MakeCleaner();
    // With data-folder removal switched on, Data, Skins and Stores go whole, including files the
    // plain step keeps, while the main program stays.
    cleaner.SetRemoveDataFolders(true);
    cleaner.CleanInstallDirectory();
    for (const wchar_t* folder : {L"Data\\", L"Skins\\", L"Stores\\"}) EXPECT_FALSE(Exists(install_ + folder)) << folder;
    EXPECT_TRUE(Exists(install_ + L"Aurora Hall.exe"));
}

TEST_F(CleanerTest, ALockedObsoleteComponentIsUnregisteredThenLeftForTheNextLogon)
{
    const OvString component = install_ + kObsoleteFiles[kObsoleteFileCount - 1];
    MakeFile(component);
    Hold(component);
    // The held component is unregistered first; its delete then fails and it is deferred, so it
    // still exists.
    MakeCleaner().CleanInstallDirectory();
    EXPECT_EQ(unregistered_, std::vector<OvString>{component});
    EXPECT_TRUE(Exists(component));
    ASSERT_EQ(InstallConfig().deferredFileOperations.GetCount(), 1);
    EXPECT_STREQ(InstallConfig().deferredFileOperations[0], Deferred(component));
}

}  // namespace

namespace {

TEST_F(CleanerTest, TheFolderHoldingTheRunningInstallerIsNotDeleted)
{
    // The distribution was unpacked into the staging folder of the install folder.
    const OvString distribution = install_ + L"Setup\\Distribution\\";
    MakeFile(distribution + L"Setup.exe");
    MakeFile(install_ + L"Setup\\Aurora Hall.exe");
    // The override marks this folder as the running installer's, so its parent Setup is refused as
    // a whole and even the staged program beside the distribution survives.
    SetInstallerFolderOverride(distribution);
    LogReader log;
    MakeCleaner().CleanInstallDirectory();
    EXPECT_TRUE(Exists(distribution + L"Setup.exe"));
    EXPECT_TRUE(Exists(install_ + L"Setup\\Aurora Hall.exe"));
    const auto lines = log.Texts(L"CInstallCleaner::DeleteFolderNowOrLater");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        OvFormat(L"\"%sSetup\\\" refused: it holds the running installer", install_)),
              lines.end());
}

TEST_F(CleanerTest, ALinkToAFolderElsewhereIsRemovedAndItsTargetKept)
{
    const OvString target = root_ + L"Music\\";
    MakeFile(target + L"Song.mp3");
    MakeFile(install_ + L"Web\\index.html");
    const OvString link = install_ + L"Web\\Music";
    // Making a folder link can need a privilege that the system may not grant; if creation fails
    // or gives no reparse point, the test is skipped.
    if (!CreateSymbolicLinkW(link, target.Left(target.Length() - 1), SYMBOLIC_LINK_FLAG_DIRECTORY) ||
        !(GetFileAttributesW(link) & FILE_ATTRIBUTE_REPARSE_POINT)) {
        GTEST_SKIP() << "this system makes no folder links (" << GetLastError() << ")";
    }
    // The link is removed as an entry and not followed, so the files of its target survive.
    EXPECT_TRUE(MakeCleaner().DeleteFolderNowOrLater(install_ + L"Web\\"));
    EXPECT_FALSE(Exists(install_ + L"Web\\"));
    EXPECT_TRUE(Exists(target + L"Song.mp3"));
}

}  // namespace
