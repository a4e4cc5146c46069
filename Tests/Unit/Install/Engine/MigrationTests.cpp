// Settings trees moved and copied with replacements and excluded subkeys, and the migration from
// the previous major version on a private settings root and temporary application-data folders.

#include "Install/Engine/Migration.h"
#include "Install/Engine/SettingsTree.h"
#include "Tests/Support/ToolsLoaded.h"
#include "Tests/Unit/Install/Engine/RecordsFixture.h"
#include "Tests/Unit/Install/Engine/RegistryFiller.h"

#include <algorithm>

namespace {

// Log scope passed to CopySettingsTree and MoveSettingsKey; log.Texts(kScope) later returns only
// the lines those calls wrote under it.
constexpr wchar_t kScope[] = L"SettingsTreeTest";

// Gives each test its own key under HKEY_CURRENT_USER, named after the process id, and passes its
// handle as the root to the code under test, so real settings are never read or written.
class SettingsTreeTest : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        // A fatal failure in the base fixture ends setup before any key is created, which leaves
        // settings_ null.
        if (HasFatalFailure()) return;
        // A private settings root for this process.
        privatePath_ = OvFormat(L"Software\\Orvane Settings Test %d", static_cast<int64_t>(GetCurrentProcessId()));
        // Deleting first clears anything left by an earlier run with the same process id, so every
        // test starts from an empty key.
        RegDeleteTreeW(HKEY_CURRENT_USER, privatePath_);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, privatePath_, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &settings_,
                                  nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // settings_ stays null when SetUp returned early, so the key is closed only if it was
        // opened.
        if (settings_) RegCloseKey(settings_);
        RegDeleteTreeW(HKEY_CURRENT_USER, privatePath_);
        RecordsTest::TearDown();
    }
    // Returns the "<missing>" marker when the value cannot be read, so a test can compare absence
    // with EXPECT_EQ; type, when given, receives the value's registry type.
    std::wstring Text(const wchar_t* key, const wchar_t* name, DWORD* type = nullptr)
    {
        std::wstring text;
        if (!RegistryFiller(settings_, L"").ReadText(key, name, text, type)) return L"<missing>";
        return text;
    }
    // Tests whether a subkey exists, given as a path relative to settings_.
    bool Key(const wchar_t* key) { return RegistryFiller(settings_, L"").KeyExists(key); }

    OvString privatePath_;
    HKEY settings_ = nullptr;
};

// Path entries match without regard to case, and only where the folder ends: at the end of the
// text or before a backslash, slash, quote, '<' or ';'. Name entries match anywhere, also without
// regard to case, even inside a longer word.
TEST_F(SettingsTreeTest, ReplacementsAreMadeInOnePassAndPathsOnlyWhereTheyEnd)
{
    const std::vector<TextReplacement> replacements = {
        {L"C:\\Apps\\AH", L"D:\\Media\\Aurora", true},
        {L"Aurora Hall 22", L"Aurora Hall 23", false},
    };
    struct Case {
        const wchar_t* text;
        const wchar_t* expected;
        // Expected counts for each replacement, in list order; ApplyReplacements returns their
        // sum.
        int folderHits;
        int nameHits;
    };
    // "C:\\Apps\\AHX\\Skins" and "C:\\Apps\\AH 2\\Skins" stay unchanged because a letter or a
    // space continues the folder name. The quoted command line gives two folder hits: one before a
    // quote and one before a slash.
    const Case cases[] = {
        {L"", L"", 0, 0},
        {L"nothing to do", L"nothing to do", 0, 0},
        {L"C:\\Apps\\AH", L"D:\\Media\\Aurora", 1, 0},
        {L"c:\\apps\\ah\\Skins\\x.xml", L"D:\\Media\\Aurora\\Skins\\x.xml", 1, 0},
        {L"C:\\Apps\\AHX\\Skins", L"C:\\Apps\\AHX\\Skins", 0, 0},
        {L"C:\\Apps\\AH 2\\Skins", L"C:\\Apps\\AH 2\\Skins", 0, 0},
        {L"\"C:\\Apps\\AH\" /Run;C:\\Apps\\AH/x", L"\"D:\\Media\\Aurora\" /Run;D:\\Media\\Aurora/x", 2, 0},
        {L"<Item>C:\\Apps\\AH</Item>", L"<Item>D:\\Media\\Aurora</Item>", 1, 0},
        {L"Aurora Hall 22 and AURORA HALL 22", L"Aurora Hall 23 and Aurora Hall 23", 0, 2},
        {L"Aurora Hall 222", L"Aurora Hall 232", 0, 1},
    };
    for (const Case& c : cases) {
        OvString text(c.text);
        std::vector<int> hits;
        // The hits vector receives one count per replacement entry, in the same order as the
        // entries.
        EXPECT_EQ(ApplyReplacements(text, replacements, &hits), c.folderHits + c.nameHits) << c.text;
        EXPECT_STREQ(text, c.expected) << c.text;
        EXPECT_EQ(hits, (std::vector<int>{c.folderHits, c.nameHits})) << c.text;
    }
    // A folder that stays keeps the old version's name in its paths; the name elsewhere changes.
    const std::vector<TextReplacement> staying = {
        {L"C:\\Program Files\\Aurora Hall 22", L"C:\\Program Files\\Aurora Hall 22", true},
        {L"Aurora Hall 22", L"Aurora Hall 23", false},
    };
    // The first path begins with the folder entry, which maps to itself, so it keeps the old name.
    // The second path has only the name, so the name entry changes it. Text inside a matched
    // folder is not rewritten again by the name entry.
    OvString text = L"C:\\Program Files\\Aurora Hall 22\\Skins|C:\\Users\\Orvane\\Aurora Hall 22\\Library";
    // Passing nullptr for the counts is allowed; only the text result is used here.
    ApplyReplacements(text, staying, nullptr);
    EXPECT_STREQ(text, L"C:\\Program Files\\Aurora Hall 22\\Skins|C:\\Users\\Orvane\\Aurora Hall 23\\Library");
}

TEST_F(SettingsTreeTest, CopySettingsTreeReplacesTextsExcludesSubkeysAndEmptiesTheDestination)
{
    RegistryFiller source(settings_, L"Old");
    source.Text(L"", L"Version", L"Aurora Hall 22");
    source.Text(L"Properties", L"Skin", L"C:\\Apps\\AH\\Skins\\Aurora Hall 22.xml");
    source.Text(L"Properties", L"Startup", L"%ProgramFiles%\\Aurora Hall 22", REG_EXPAND_SZ);
    source.Number(L"Properties", L"Volume", 75);
    // The checks below expect binary and multi-string data copied byte for byte, so replacements
    // touch only REG_SZ and REG_EXPAND_SZ values. The List value below holds the old name and
    // still stays unchanged.
    const BYTE binary[] = {0x41, 0x00, 0x41, 0x00, 0x32, 0x00, 0x32, 0x00};
    source.Raw(L"Properties", L"Blob", REG_BINARY, binary, sizeof binary);
    // The literal's own terminator supplies the second null, so sizeof multi covers the whole
    // double-null-terminated list.
    const wchar_t multi[] = L"Aurora Hall 22\0second\0";
    source.Raw(L"Properties", L"List", REG_MULTI_SZ, multi, sizeof multi);
    source.Text(L"Properties\\Views\\Albums", L"Path", L"C:\\Apps\\AH\\Views");
    // This key is also named Installer, but it is copied: exclusions apply only to subkeys
    // directly below the source root.
    source.Text(L"Properties\\Views\\Installer", L"Nested", L"copied");
    source.Text(L"Installer", L"Install Directory", L"C:\\Apps\\AH\\");
    // The subkey is lowercase while the exclusion list says "Dependencies", yet it is not copied,
    // so exclusion names match without regard to case.
    source.Text(L"dependencies\\DirectX", L"Installed", L"1");
    // A key with no values is still created in the destination and counted among the keys.
    source.Key(L"Empty Key");
    RegistryFiller destination(settings_, L"New");
    // Stale content in the destination: a root value, a nested key, a value in a copied key, and a
    // value inside the excluded Installer subkey, which must survive.
    destination.Text(L"", L"Stale", L"x");
    destination.Text(L"Stale Key\\Deep", L"Stale", L"x");
    destination.Text(L"Properties", L"Stale", L"x");
    destination.Text(L"Installer", L"Run Auto Install", L"1");

    LogReader log;
    const std::vector<TextReplacement> replacements = {{L"C:\\Apps\\AH", L"D:\\Aurora", true},
                                                       {L"Aurora Hall 22", L"Aurora Hall 23", false}};
    const SettingsCopyResult result =
        CopySettingsTree(kScope, settings_, L"Old", L"New", replacements, OvStringArray{L"Installer", L"Dependencies"});

    EXPECT_TRUE(result.copied);
    // Eight values: Version, Skin, Startup, Volume, Blob, List, Path and Nested. The values under
    // Installer and dependencies are excluded.
    EXPECT_EQ(result.values, 8);
    EXPECT_EQ(result.keys, 6);   // New, Properties, Views, Albums, Views\Installer, Empty Key
    // Folder hits in Skin and Views\Albums Path give 2. Name hits in Version, Skin and Startup
    // give 3.
    EXPECT_EQ(result.replaced, (std::vector<int>{2, 3}));
    DWORD type = 0;
    EXPECT_EQ(Text(L"New", L"Version"), L"Aurora Hall 23");
    EXPECT_EQ(Text(L"New\\Properties", L"Skin"), L"D:\\Aurora\\Skins\\Aurora Hall 23.xml");
    EXPECT_EQ(Text(L"New\\Properties", L"Startup", &type), L"%ProgramFiles%\\Aurora Hall 23");
    EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
    DWORD volume = 0;
    EXPECT_TRUE(RegistryFiller(settings_, L"New").ReadNumber(L"Properties", L"Volume", volume));
    EXPECT_EQ(volume, 75u);
    std::vector<BYTE> data;
    ASSERT_TRUE(RegistryFiller(settings_, L"New").Read(L"Properties", L"Blob", type, data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(data, std::vector<BYTE>(binary, binary + sizeof binary));
    ASSERT_TRUE(RegistryFiller(settings_, L"New").Read(L"Properties", L"List", type, data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
    EXPECT_EQ(data.size(), sizeof multi);
    EXPECT_EQ(memcmp(data.data(), multi, sizeof multi), 0);   // other types unchanged
    EXPECT_EQ(Text(L"New\\Properties\\Views\\Albums", L"Path"), L"D:\\Aurora\\Views");
    EXPECT_EQ(Text(L"New\\Properties\\Views\\Installer", L"Nested"), L"copied");
    EXPECT_TRUE(Key(L"New\\Empty Key"));
    // Excluded subkeys: not copied, and the destination's own left alone.
    EXPECT_EQ(Text(L"New\\Installer", L"Install Directory"), L"<missing>");
    // The destination's excluded subkey is neither emptied nor overwritten.
    EXPECT_EQ(Text(L"New\\Installer", L"Run Auto Install"), L"1");
    EXPECT_FALSE(Key(L"New\\Dependencies"));
    // What the destination held before is gone.
    EXPECT_EQ(Text(L"New", L"Stale"), L"<missing>");
    EXPECT_EQ(Text(L"New\\Properties", L"Stale"), L"<missing>");
    EXPECT_FALSE(Key(L"New\\Stale Key"));
    // The source is untouched.
    EXPECT_EQ(Text(L"Old\\Properties", L"Skin"), L"C:\\Apps\\AH\\Skins\\Aurora Hall 22.xml");

    // Four lines in order: the emptying, the copy summary, then one line per replacement entry.
    const auto lines = log.Texts(kScope);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[0].StartsWith(L"Emptied ")) << lines[0].c_str();
    // Three items are removed: the root value Stale and the keys Stale Key and Properties. Only
    // top-level items are counted, and the excluded Installer is kept.
    EXPECT_TRUE(lines[0].EndsWith(L"\\New: 3 values and keys removed; kept: Installer, Dependencies")) << lines[0].c_str();
    EXPECT_TRUE(lines[1].EndsWith(L"\\New: done (8 values in 6 keys; not copied: Installer, Dependencies)"))
        << lines[1].c_str();
    EXPECT_STREQ(lines[2], L"Replaced \"C:\\Apps\\AH\" by \"D:\\Aurora\" in 2 values");
    EXPECT_STREQ(lines[3], L"Replaced \"Aurora Hall 22\" by \"Aurora Hall 23\" in 3 values");
}

TEST_F(SettingsTreeTest, CopySettingsTreeWithoutASourceLeavesTheDestinationAlone)
{
    RegistryFiller(settings_, L"New").Text(L"Properties", L"Kept", L"1");
    // Old does not exist yet, so the call reports nothing copied and New keeps its value.
    const SettingsCopyResult result = CopySettingsTree(kScope, settings_, L"Old", L"New", {}, OvStringArray());
    EXPECT_FALSE(result.copied);
    EXPECT_EQ(Text(L"New\\Properties", L"Kept"), L"1");
    // A destination inside the source is refused before anything is emptied.
    RegistryFiller(settings_, L"Old").Text(L"Inner", L"Value", L"1");
    // Old\Inner lies inside Old. The call is refused, and Inner's value survives, which shows
    // nothing was emptied first.
    EXPECT_FALSE(CopySettingsTree(kScope, settings_, L"Old", L"Old\\Inner", {}, OvStringArray()).copied);
    EXPECT_EQ(Text(L"Old\\Inner", L"Value"), L"1");
}

// A merge: a source value replaces a destination value of the same name (A), other destination
// values stay (Existing), and subkeys at every depth move along.
TEST_F(SettingsTreeTest, MoveSettingsKeyMergesEverythingBelowAndDeletesTheOldKey)
{
    RegistryFiller fill(settings_, L"");
    fill.Text(L"Old", L"A", L"1");
    fill.Number(L"Old\\Sub", L"B", 2);
    fill.Text(L"Old\\Sub\\Deeper", L"C", L"3");
    fill.Text(L"New\\Place", L"Existing", L"kept");
    fill.Text(L"New\\Place", L"A", L"replaced");
    EXPECT_TRUE(MoveSettingsKey(kScope, settings_, L"Old", L"New\\Place"));
    EXPECT_FALSE(Key(L"Old"));
    EXPECT_EQ(Text(L"New\\Place", L"A"), L"1");
    EXPECT_EQ(Text(L"New\\Place", L"Existing"), L"kept");
    EXPECT_EQ(Text(L"New\\Place\\Sub\\Deeper", L"C"), L"3");
    DWORD number = 0;
    EXPECT_TRUE(fill.ReadNumber(L"New\\Place\\Sub", L"B", number));
    EXPECT_EQ(number, 2u);
    // Nothing to move; a move into itself is refused.
    EXPECT_FALSE(MoveSettingsKey(kScope, settings_, L"Old", L"Elsewhere"));
    EXPECT_FALSE(Key(L"Elsewhere"));
    // The destination lies inside the source; A is still "1", which shows the refused call changed
    // nothing.
    EXPECT_FALSE(MoveSettingsKey(kScope, settings_, L"New", L"New\\Place\\Inner"));
    EXPECT_EQ(Text(L"New\\Place", L"A"), L"1");
}

// The previous version's installation: its settings tree, library folder and TV settings.
class MigrationTest : public SettingsTreeTest {
protected:
    // appData_ and oldAppData_ are sibling folders under root_ that differ only in the version's
    // name. The global InstallConfig gets newFolder_ as its install directory.
    void SetUp() override
    {
        SettingsTreeTest::SetUp();
        if (HasFatalFailure()) return;
        appData_ = root_ + L"AppData\\Orvane\\Aurora Hall 23\\";
        oldAppData_ = root_ + L"AppData\\Orvane\\Aurora Hall 22\\";
        oldFolder_ = L"C:\\Program Files\\Orvane\\Aurora Hall 22\\";
        newFolder_ = L"D:\\Media\\Aurora Hall\\";
        // Points the migration at the private key instead of the real settings root.
        targets_.root = settings_;
        targets_.productName = L"Aurora Hall 23";
        targets_.applicationDataFolder = appData_;
        InstallConfig().installDirectory = newFolder_;
    }
    // Writes the previous version's tree under kPreviousMajorKey. Its library paths use the "[App
    // Data Path]" prefix, which the migration log shows resolved to oldAppData_.
    void MakePreviousVersion()
    {
        RegistryFiller old(settings_, kPreviousMajorKey);
        old.Text(L"Properties", L"Library",
                 L"<XMLPH version=\"1.0\">\r\n<Item Name=\"LibraryPath\">[App Data Path]Library\\</Item>\r\n"
                 L"<Item Name=\"LibraryName\">Main Library</Item>\r\n</XMLPH>");
        old.Text(L"Properties\\Libraries\\Main", L"Path", L"[App Data Path]Library\\");
        old.Text(L"Properties", L"Skin", L"C:\\Program Files\\Orvane\\Aurora Hall 22\\Skins\\Standard View\\main.xml");
        old.Text(L"Properties", L"Window Title", L"Aurora Hall 22");
        old.Text(L"Properties", L"Export Folder", oldAppData_ + L"Exports");
        old.Number(L"Properties", L"Volume", 80);
        old.Text(L"Plugins\\Input", L"in_kdmod.dll", L"C:\\Program Files\\Orvane\\Aurora Hall 22\\Plugins\\in_kdmod.dll");
        old.Text(L"Installer", L"Install Directory", oldFolder_);
        // Content under Installer and Dependencies lets the tests show that these subkeys are not
        // carried over.
        old.Text(L"Installer\\Finalize", L"Delete File (0)", L"_DELETEFILE|x");
        old.Text(L"Dependencies\\DirectX", L"Installed", L"1");
        // Three files, so the library copy's log line reports "3 files".
        MakeFile(oldAppData_ + L"Library\\Main Library.db", "library");
        MakeFile(oldAppData_ + L"Library\\Files\\Cover.jpg", "cover");
        MakeFile(oldAppData_ + L"Library\\Files\\Thumbnails\\1.jpg", "thumb");
        MakeFile(oldAppData_ + L"Settings\\TV Shared Settings.ini", "[TV]\r\nTuner=1\r\n");
    }
    // Reads a string from the current version's tree, or "<missing>" when the value cannot be
    // read.
    std::wstring New(const wchar_t* key, const wchar_t* name)
    {
        std::wstring text;
        if (!RegistryFiller(settings_, kCurrentMajorKey).ReadText(key, name, text)) return L"<missing>";
        return text;
    }

    OvString appData_, oldAppData_, oldFolder_, newFolder_;
    MigrationTargets targets_;
};

TEST_F(MigrationTest, AFirstInstallOfTheNewVersionCarriesLibrarySettingsAndTvSettingsOver)
{
    MakePreviousVersion();
    LogReader log;
    EXPECT_TRUE(MigrateFromPreviousVersion(InstallConfig(), targets_));

    // The library folder and the shared TV settings file are copied into the new application-data
    // folder.
    EXPECT_EQ(ReadText(appData_ + L"Library\\Main Library.db"), "library");
    EXPECT_EQ(ReadText(appData_ + L"Library\\Files\\Thumbnails\\1.jpg"), "thumb");
    EXPECT_EQ(ReadText(appData_ + L"Settings\\TV Shared Settings.ini"), "[TV]\r\nTuner=1\r\n");
    // Both replacements: the install folder and the version's name.
    EXPECT_EQ(New(L"Properties", L"Skin"), L"D:\\Media\\Aurora Hall\\Skins\\Standard View\\main.xml");
    EXPECT_EQ(New(L"Plugins\\Input", L"in_kdmod.dll"), L"D:\\Media\\Aurora Hall\\Plugins\\in_kdmod.dll");
    EXPECT_EQ(New(L"Properties", L"Window Title"), L"Aurora Hall 23");
    // oldAppData_ contains the old version's name, so the name replacement turns it into appData_.
    EXPECT_EQ(New(L"Properties", L"Export Folder"), std::wstring((appData_ + L"Exports").c_str()));
    DWORD volume = 0;
    EXPECT_TRUE(RegistryFiller(settings_, kCurrentMajorKey).ReadNumber(L"Properties", L"Volume", volume));
    EXPECT_EQ(volume, 80u);
    // Not carried over: the installer's and the dependencies' keys, the library setting and list.
    RegistryFiller current(settings_, kCurrentMajorKey);
    EXPECT_FALSE(current.KeyExists(L"Installer"));
    EXPECT_FALSE(current.KeyExists(L"Dependencies"));
    // The Library value and the Libraries key are copied, then deleted from the new tree; the log
    // line checked below records that deletion.
    EXPECT_FALSE(current.ValueExists(L"Properties", L"Library"));
    EXPECT_FALSE(current.KeyExists(L"Properties\\Libraries"));
    // The previous version is left as it was.
    EXPECT_TRUE(RegistryFiller(settings_, kPreviousMajorKey).ValueExists(L"Properties", L"Library"));
    EXPECT_EQ(ReadText(oldAppData_ + L"Library\\Main Library.db"), "library");

    const auto lines = log.Texts(L"MigrateFromPreviousVersion");
    const auto has = [&](const OvString& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
    EXPECT_TRUE(has(OvFormat(L"Library folder \"%sLibrary\\\" copied to \"%sLibrary\\\": done (3 files)", oldAppData_,
                             appData_)));
    // Two values hold the old install folder: Skin and in_kdmod.dll. The folder entry is matched
    // without oldFolder_'s trailing backslash.
    EXPECT_TRUE(has(L"Replaced \"C:\\Program Files\\Orvane\\Aurora Hall 22\" by \"D:\\Media\\Aurora Hall\" in 2 values"));
    // Name hits: Window Title and Export Folder. The name inside Skin lies within the matched
    // folder, so it is not counted.
    EXPECT_TRUE(has(L"Replaced \"Aurora Hall 22\" by \"Aurora Hall 23\" in 2 values"));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const OvString& l) {
        // Values: Library, Main Path, Skin, Window Title, Export Folder, Volume and in_kdmod.dll,
        // which make 7. Keys: the root, Properties, Libraries, Main, Plugins and Input, which make
        // 6.
        return l.EndsWith(L": done (7 values in 6 keys; not copied: Installer, Dependencies)");
    }));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const OvString& l) {
        return l.StartsWith(L"Delete value ") && l.EndsWith(L"\\Properties\\Library: done");
    }));
    EXPECT_TRUE(has(OvFormat(L"Copied \"%sSettings\\TV Shared Settings.ini\" to \"%sSettings\\TV Shared Settings.ini\"",
                             oldAppData_, appData_)));
}

TEST_F(MigrationTest, AnExistingTvSettingsFileIsKept)
{
    MakePreviousVersion();
    // A TV settings file already in the new folder is not overwritten by the old one.
    MakeFile(appData_ + L"Settings\\TV Shared Settings.ini", "[TV]\r\nTuner=2\r\n");
    EXPECT_TRUE(MigrateFromPreviousVersion(InstallConfig(), targets_));
    EXPECT_EQ(ReadText(appData_ + L"Settings\\TV Shared Settings.ini"), "[TV]\r\nTuner=2\r\n");
}

TEST_F(MigrationTest, AnInstallFolderThatStaysKeepsItsPaths)
{
    MakePreviousVersion();
    // With the install folder unchanged, the folder entry maps to itself, so paths keep the old
    // name while other text still changes.
    InstallConfig().installDirectory = oldFolder_;
    MigrateFromPreviousVersion(InstallConfig(), targets_);
    EXPECT_EQ(New(L"Properties", L"Skin"), L"C:\\Program Files\\Orvane\\Aurora Hall 22\\Skins\\Standard View\\main.xml");
    EXPECT_EQ(New(L"Properties", L"Window Title"), L"Aurora Hall 23");
}

TEST_F(MigrationTest, WithoutAPreviousLibraryTheSettingsStillComeButNoMigrationIsReported)
{
    RegistryFiller(settings_, kPreviousMajorKey).Text(L"Properties", L"Window Title", L"Aurora Hall 22");
    // Without a library the call returns false, yet the settings tree is still copied with its
    // replacements.
    EXPECT_FALSE(MigrateFromPreviousVersion(InstallConfig(), targets_));
    EXPECT_EQ(New(L"Properties", L"Window Title"), L"Aurora Hall 23");
    EXPECT_FALSE(DirectoryExists(appData_ + L"Library\\"));
}

// Every case must return false and create neither the current key nor the application-data folder.
// The product names differ from the one SetUp uses by number, by a missing number or by letter
// case.
TEST_F(MigrationTest, NoMigrationOverThisVersionWithNoUpgradePortableOrAnotherProduct)
{
    struct Case {
        const char* name;
        bool previousInstallFound, noUpgrade, portable;
        const wchar_t* product;
    };
    const Case cases[] = {
        {"over this version", true, false, false, L"Aurora Hall 23"},
        {"NoUpgrade", false, true, false, L"Aurora Hall 23"},
        {"portable", false, false, true, L"Aurora Hall 23"},
        {"next version", false, false, false, L"Aurora Hall 24"},
        {"unnumbered", false, false, false, L"Aurora Hall"},
        {"letter case", false, false, false, L"aurora hall 23"},
    };
    MakePreviousVersion();
    for (const Case& c : cases) {
        InstallConfiguration config;
        config.installDirectory = newFolder_;
        config.previousInstallFound = c.previousInstallFound;
        config.noUpgrade = c.noUpgrade;
        config.portable = c.portable;
        // Copies the fixture's targets, so each case changes only the product name.
        MigrationTargets targets = targets_;
        targets.productName = c.product;
        EXPECT_FALSE(MigrateFromPreviousVersion(config, targets)) << c.name;
        // An empty subkey path tests for the current version's key itself.
        EXPECT_FALSE(RegistryFiller(settings_, kCurrentMajorKey).KeyExists(L"")) << c.name;
        EXPECT_FALSE(DirectoryExists(appData_)) << c.name;
    }
}

// A stored library folder is refused when it is the target's library folder, the target
// application-data folder or a drive root. The call then returns false and creates no nested
// Library\Library folder.
TEST_F(MigrationTest, AStoredLibraryFolderThatIsTheTargetOrADriveRootIsNotCopied)
{
    MakePreviousVersion();
    for (const OvString& stored : {appData_ + L"Library\\", appData_, OvString(L"C:\\")}) {
        // Each pass overwrites the stored Library value before migrating again.
        RegistryFiller(settings_, kPreviousMajorKey)
            .Text(L"Properties", L"Library",
                  L"<XMLPH version=\"1.0\">\r\n<Item Name=\"LibraryPath\">" + stored + L"</Item>\r\n</XMLPH>");
        EXPECT_FALSE(MigrateFromPreviousVersion(InstallConfig(), targets_)) << stored.c_str();
        EXPECT_FALSE(DirectoryExists(appData_ + L"Library\\Library\\")) << stored.c_str();
    }
}

}  // namespace
