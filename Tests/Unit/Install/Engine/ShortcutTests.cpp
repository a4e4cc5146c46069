// Shortcuts created in temporary shell folders and loaded back through IShellLinkW.

#include "Install/Engine/Shortcuts.h"
#include "Install/Engine/InstallationRecords.h"
#include "Tests/Unit/Install/Engine/RecordsFixture.h"

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

namespace {

// Names of the plain files directly in the folder, sorted so tests can compare whole lists.
// Subfolders are skipped. The folder must end in a backslash, since "*" is appended. A missing
// folder gives an empty list.
std::vector<std::wstring> FilesIn(const OvString& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(folder + L"*", &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// Converts to std::wstring so paths compare directly against LinkData's fields in EXPECT_EQ.
std::wstring W(const OvString& text)
{
    return std::wstring(text.c_str(), text.Length());
}

// The full product: the three optional Start Menu shortcuts, a Start Menu folder name of its own.
class ShortcutTest : public RecordsTest {
protected:
    ShortcutTest()
    {
        // Features enables the optional Start Menu shortcuts. StartMenuVersion 7 is what
        // ApplyShortcutChoice stores and what the page defaults compare a stored version against.
        // StartMenuFolder gives the folder its own name.
        extra_ = "[Product]\nFeatures=173,176,104,24,22\nLauncherPath=\n[Installer]\nStartMenuVersion=7\n"
                 "StartMenuFolder=Test Menu\n";
    }
    void SetUp() override
    {
        RecordsTest::SetUp();
        if (HasFatalFailure()) return;
        // Every target must exist, because a shortcut whose target is missing is left out.
        for (const wchar_t* program : {L"Main.exe", L"Launch.exe", L"OvMediaUninstall.exe", L"DiscPainter.exe",
                                       L"Clip Workshop.exe"})
            MakeFile(install_ + program);
        MakeFile(install_ + L"Data\\Default Art\\Application.ico");
        MakeFile(install_ + L"Data\\Default Art\\Server.ico");
        startMenu_ = root_ + L"Common Programs\\Test Menu\\";
        // The shell's common folders exist on every machine.
        ASSERT_TRUE(CreateDirectoryPath(root_ + L"Common Programs\\", false));
        ASSERT_TRUE(CreateDirectoryPath(root_ + L"Common Desktop\\", false));
    }
    // Returns -100 when nothing is stored. This keeps "never stored" apart from a stored 0, which
    // is what a non-numeric version becomes.
    int StoredStartMenuVersion()
    {
        DWORD type = 0, number = 0;
        std::wstring text;
        if (!ReadSettingsValue(L"Installer", L"Start Menu Version", type, text, number)) return -100;
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
        return static_cast<int>(number);
    }
    OvString startMenu_;
};

TEST_F(ShortcutTest, EveryKindIsCreatedWithItsTargetArgumentsFolderAndIcon)
{
    // All three kinds are ticked: Start Menu, desktop and Quick Launch.
    ASSERT_TRUE(ApplyShortcutChoice({true, true, true}));
    const std::wstring install = W(install_);
    const std::wstring appIcon = install + L"Data\\Default Art\\Application.ico";
    // Quick Launch and desktop look the icon up in lower case.
    const std::wstring lowerIcon = install + L"Data\\Default Art\\application.ico";
    struct Expected {
        OvString link;
        std::wstring target, arguments, icon;
    } expected[] = {
        {startMenu_ + L"Test Product.lnk", install + L"Main.exe", L"", appIcon},
        {startMenu_ + L"Aurora Server.lnk", install + L"Launch.exe", L"/AuroraServer",
         install + L"Data\\Default Art\\Server.ico"},
        {startMenu_ + L"Uninstall Test Product.lnk", install + L"OvMediaUninstall.exe", L"", L""},
        {startMenu_ + L"Disc Painter.lnk", install + L"DiscPainter.exe", L"", L""},
        {startMenu_ + L"Clip Workshop.lnk", install + L"Clip Workshop.exe", L"", L""},
        {root_ + L"User AppData\\Microsoft\\Internet Explorer\\Quick Launch\\Test Product.lnk", install + L"Main.exe",
         L"", lowerIcon},
        {root_ + L"Common Desktop\\Test Product.lnk", install + L"Main.exe", L"", lowerIcon},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.link.c_str());
        const LinkData link = LoadLink(e.link);
        ASSERT_TRUE(link.loaded);
        EXPECT_EQ(link.target, e.target);
        EXPECT_EQ(link.arguments, e.arguments);
        // Each shortcut's working folder is the install folder without its trailing backslash.
        EXPECT_EQ(link.folder, install.substr(0, install.size() - 1));
        EXPECT_EQ(link.icon, e.icon);
        // The icon index is only checked when the shortcut has an icon at all.
        if (!e.icon.empty()) {
            EXPECT_EQ(link.iconIndex, 0);
        }
        EXPECT_EQ(link.description, L"");
    }
    // Five Start Menu links: the product, the server, the uninstaller and the two feature
    // programs. The desktop and Quick Launch links live elsewhere.
    EXPECT_EQ(FilesIn(startMenu_).size(), 5u);
    // Creating Start Menu shortcuts stores the product's Start Menu version.
    EXPECT_EQ(StoredStartMenuVersion(), 7);
}

TEST_F(ShortcutTest, CustomArtComesFirstAndMissingTargetsOrIconsAreLeftOut)
{
    // Custom Art is looked up before Default Art. A missing server icon leaves that shortcut
    // without an icon, and a missing target leaves its shortcut out entirely.
    MakeFile(install_ + L"Data\\Custom Art\\Application.ico");
    DeleteFileW(install_ + L"Data\\Default Art\\Server.ico");
    DeleteFileW(install_ + L"Clip Workshop.exe");
    CreateStartMenuShortcuts();
    EXPECT_EQ(LoadLink(startMenu_ + L"Test Product.lnk").icon, W(install_ + L"Data\\Custom Art\\Application.ico"));
    const LinkData server = LoadLink(startMenu_ + L"Aurora Server.lnk");
    ASSERT_TRUE(server.loaded);
    EXPECT_EQ(server.icon, L"");
    EXPECT_EQ(FilesIn(startMenu_), (std::vector<std::wstring>{L"Aurora Server.lnk", L"Disc Painter.lnk",
                                                              L"Test Product.lnk", L"Uninstall Test Product.lnk"}));
}

TEST_F(ShortcutTest, LeavingThePageAgainRebuildsTheStartMenuFolder)
{
    CreateStartMenuShortcuts();
    MakeFile(startMenu_ + L"Old Tool.lnk");
    MakeFile(startMenu_ + L"Old Folder\\Old.lnk");
    DeleteFileW(install_ + L"DiscPainter.exe");
    // The second call clears the folder, including stale links and subfolders, then recreates only
    // the shortcuts whose targets still exist.
    CreateStartMenuShortcuts();
    EXPECT_EQ(FilesIn(startMenu_), (std::vector<std::wstring>{L"Aurora Server.lnk", L"Clip Workshop.lnk",
                                                              L"Test Product.lnk", L"Uninstall Test Product.lnk"}));
    EXPECT_FALSE(DirectoryExists(startMenu_ + L"Old Folder\\"));
}

TEST_F(ShortcutTest, OnlyTheCheckedKindsAreCreated)
{
    // Only the desktop is ticked. Neither the Start Menu folder nor any Quick Launch path is
    // created.
    ApplyShortcutChoice({false, true, false});
    EXPECT_FALSE(DirectoryExists(startMenu_));
    EXPECT_FALSE(DirectoryExists(root_ + L"User AppData\\Microsoft\\"));
    EXPECT_TRUE(LoadLink(root_ + L"Common Desktop\\Test Product.lnk").loaded);
    // No version is stored when the Start Menu isn't chosen.
    EXPECT_EQ(StoredStartMenuVersion(), -100);
}

TEST_F(ShortcutTest, PortableCreatesNothingAndStoresNothing)
{
    // A portable run skips the page and creates nothing even with every box ticked. A file already
    // in the Start Menu folder survives, so the folder isn't cleared either.
    InstallConfig().portable = true;
    MakeFile(startMenu_ + L"Kept.lnk");
    EXPECT_TRUE(ShortcutsPageSkips());
    EXPECT_TRUE(ApplyShortcutChoice(DefaultShortcutChoice()));
    ApplyShortcutChoice({true, true, true});
    EXPECT_EQ(FilesIn(startMenu_), (std::vector<std::wstring>{L"Kept.lnk"}));
    EXPECT_FALSE(DirectoryExists(root_ + L"User AppData\\"));
    EXPECT_TRUE(FilesIn(root_ + L"Common Desktop\\").empty());
    EXPECT_EQ(StoredStartMenuVersion(), -100);
}

class PlainProductShortcutTest : public ShortcutTest {
protected:
    // Replaces the product text, so there are no Features and no StartMenuFolder. The version "12
    // beta" is not a number.
    PlainProductShortcutTest() { extra_ = "[Installer]\nStartMenuVersion=12 beta\n"; }
};

TEST_F(PlainProductShortcutTest, NoFeaturesNoExtraShortcutsAndANonNumberVersionIsStoredAsZero)
{
    CreateStartMenuShortcuts();
    // The folder name defaults to name form 1.
    const OvString folder = root_ + L"Common Programs\\Test Product\\";
    EXPECT_EQ(FilesIn(folder), (std::vector<std::wstring>{L"Test Product.lnk", L"Uninstall Test Product.lnk"}));
    EXPECT_EQ(StoredStartMenuVersion(), 0);
}

class EscapingFolderShortcutTest : public ShortcutTest {
protected:
    // A folder name of "..\" would resolve to the parent of Common Programs.
    EscapingFolderShortcutTest() { extra_ = "[Installer]\nStartMenuFolder=..\\\n"; }
};

TEST_F(EscapingFolderShortcutTest, AFolderNameLeadingOutOfTheProgramsFolderIsRefused)
{
    MakeFile(root_ + L"Common Programs\\Other Product\\Other.lnk");
    CreateStartMenuShortcuts();
    // Nothing outside the refused folder is touched. No shortcuts are created, and the folder name
    // reads back empty.
    EXPECT_TRUE(FileExists(root_ + L"Common Programs\\Other Product\\Other.lnk"));
    EXPECT_TRUE(FileExists(install_ + L"Main.exe"));
    EXPECT_TRUE(FilesIn(root_ + L"Common Programs\\").empty());
    EXPECT_STREQ(StartMenuFolder().c_str(), L"");
}

// The page's starting values, against the stored "Start Menu Version" (7 is the product's).
struct DefaultsCase {
    // Gives the test its name and is what PrintTo prints.
    const char* name;
    bool previousInstall, express, silent, portable;
    int stored;   // -1: none stored
    // What ShortcutsPageSkips returns, then the three boxes of DefaultShortcutChoice.
    bool skips, startMenu, desktop, quickLaunch;
};

// Shown by its name (the default print would show the name's pointer).
void PrintTo(const DefaultsCase& c, std::ostream* out)
{
    *out << c.name;
}

class ShortcutDefaultsTest : public ShortcutTest, public ::testing::WithParamInterface<DefaultsCase> {};

TEST_P(ShortcutDefaultsTest, FollowTheRunAndTheStoredVersion)
{
    const DefaultsCase& c = GetParam();
    InstallConfiguration& config = InstallConfig();
    config.previousInstallFound = c.previousInstall;
    config.express = c.express;
    config.silent = c.silent;
    config.portable = c.portable;
    // -1 leaves the settings without a stored version.
    if (c.stored != -1) {
        ASSERT_TRUE(GetSettingsSection(L"Installer")->SetInt(L"Start Menu Version", c.stored));
    }
    EXPECT_EQ(ShortcutsPageSkips(), c.skips);
    const ShortcutChoice choice = DefaultShortcutChoice();
    EXPECT_EQ(choice.startMenu, c.startMenu);
    EXPECT_EQ(choice.desktop, c.desktop);
    EXPECT_EQ(choice.quickLaunch, c.quickLaunch);
}

// In these cases, express, silent and portable runs skip the page. A stored version equal to the
// product's 7 unticks Start Menu. Updates untick desktop and Quick Launch unless portable. Among
// updates, only the express one with stored 6 keeps Start Menu ticked.
INSTANTIATE_TEST_SUITE_P(
    Runs, ShortcutDefaultsTest,
    ::testing::Values(DefaultsCase{"FirstExpress", false, true, false, false, -1, true, true, true, true},
                      DefaultsCase{"FirstCustom", false, false, false, false, -1, false, true, true, true},
                      DefaultsCase{"FirstCustomSameLayout", false, false, false, false, 7, false, false, true, true},
                      DefaultsCase{"UpdateCustom", true, false, false, false, 3, false, false, false, false},
                      DefaultsCase{"UpdateCustomSameLayout", true, false, false, false, 7, false, false, false, false},
                      DefaultsCase{"UpdateExpressSameLayout", true, true, false, false, 7, true, false, false, false},
                      DefaultsCase{"UpdateExpressNewLayout", true, true, false, false, 6, true, true, false, false},
                      DefaultsCase{"UpdateSilent", true, false, true, false, 6, true, false, false, false},
                      DefaultsCase{"Portable", true, false, false, true, -1, true, true, true, true}),
    [](const ::testing::TestParamInfo<DefaultsCase>& info) { return std::string(info.param.name); });

// An express update over the same layout defaults to no boxes, so applying the defaults creates
// nothing anywhere.
TEST_F(ShortcutTest, AnExpressUpdateWithTheSameLayoutCreatesNone)
{
    ASSERT_TRUE(GetSettingsSection(L"Installer")->SetInt(L"Start Menu Version", 7));
    InstallConfig().previousInstallFound = true;
    InstallConfig().express = true;
    ApplyShortcutChoice(DefaultShortcutChoice());
    EXPECT_FALSE(DirectoryExists(startMenu_));
    EXPECT_TRUE(FilesIn(root_ + L"Common Desktop\\").empty());
    EXPECT_FALSE(DirectoryExists(root_ + L"User AppData\\"));
}

TEST_F(ShortcutTest, TheStartMenuBoxIsStoredAsCreateStartMenu)
{
    for (bool value : {true, false}) {
        StoreCreateStartMenu(value);
        // Starts at 99 so a read that leaves the number untouched can't pass as 0 or 1.
        DWORD type = 0, number = 99;
        std::wstring text;
        ASSERT_TRUE(ReadSettingsValue(L"Installer", L"Create Start Menu", type, text, number));
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(number, value ? 1u : 0u);
    }
}

}  // namespace
