// The numbered user settings: names, keys, defaults (built-in and from the product description)
// and the shell-integration switch.

#include "Core/Runtime/OvProductPaths.h"
#include "Install/Engine/CSettingsHelper.h"
#include "Tests/Unit/Install/Engine/RecordsFixture.h"
#include "Tests/Support/ToolsLoaded.h"

#include <set>
#include <vector>

namespace {

// Every call the helper makes to its shell-extension registrar, in order: the name it passed and
// true to register or false to unregister. SetUp clears it, so each test sees only its own calls.
std::vector<std::pair<std::wstring, bool>> registrations;

// The registrar installed for these tests. It records the call and reports success, so SetInt(5,
// …) carries on as if the package installer had run.
bool RecordRegistration(const wchar_t* name, bool reg)
{
    registrations.emplace_back(name, reg);
    return true;
}

class SettingsHelperTest : public RecordsTest {
protected:
    SettingsHelperTest()
    {
        // Adds to the fixture's product description. Name2 matches the handler key that
        // RegisterShellExtension creates. The three defaults are read back in the defaults test:
        // MINIMIZETOSYSTRAY gives setting 2 its 1, START_MODE gives setting 9 its 2, and
        // RIP_SOUNDFILE gives setting 50 "ding.wav".
        extra_ = "[Product]\nName2=Test Shell\n[DefaultSettings]\nMINIMIZETOSYSTRAY=1\nSTART_MODE=2\n"
                 "RIP_SOUNDFILE=ding.wav\n";
    }
    void SetUp() override
    {
        RecordsTest::SetUp();
        if (HasFatalFailure()) return;
        // Points the engine's classes root at the fixture's machine key, so the handler key
        // written below is the one the helper finds.
        GetEngineTargets().classesRoot = machineRoot_;
        registrations.clear();
        CSettingsHelper::SetShellExtensionRegistrar(RecordRegistration);
    }
    void TearDown() override
    {
        // Removes the recorder before the base teardown, so no later test reaches a registrar that
        // writes into this test's vector.
        CSettingsHelper::SetShellExtensionRegistrar(nullptr);
        RecordsTest::TearDown();
    }
    void RegisterShellExtension()
    {
        HKEY key = nullptr;
        // Creates the context-menu handler key, which is the state the helper reads as "already
        // registered".
        ASSERT_EQ(RegCreateKeyExW(machineRoot_, L"*\\shellex\\ContextMenuHandlers\\Test Shell", 0, nullptr, 0,
                                  KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

TEST_F(SettingsHelperTest, TheTableNamesEverySettingOnceAndKeysWhereItHasThem)
{
    CSettingsHelper helper;
    std::set<std::wstring> names;
    int keys = 0;
    for (int i = 0; i < CSettingsHelper::kSettingCount; ++i) {
        const OvString name = helper.GetPropertyName(i);
        EXPECT_FALSE(name.IsEmpty()) << i;
        names.insert(name.c_str());
        if (!helper.GetDefaultKey(i).IsEmpty()) ++keys;
    }
    // 75 distinct names means no two indexes share a name. 55 of them have a default key and the
    // rest have none.
    EXPECT_EQ(names.size(), 75u);
    EXPECT_EQ(keys, 55);
    EXPECT_STREQ(helper.GetPropertyName(5).c_str(), L"General - Enable Shell Integration");
    EXPECT_STREQ(helper.GetDefaultKey(74).c_str(), L"START_ALWAYS_LOAD_DEFAULT_LIBRARY");
    EXPECT_STREQ(helper.GetDefaultKey(6).c_str(), L"");
    // Indexes outside the table, on either side, give an empty name rather than failing.
    EXPECT_STREQ(helper.GetPropertyName(75).c_str(), L"");
    EXPECT_STREQ(helper.GetPropertyName(-1).c_str(), L"");
}

TEST_F(SettingsHelperTest, DefaultsComeFromTheProductThenTheBuiltInTable)
{
    CSettingsHelper helper;
    struct IntCase {
        int setting, expected;
    } ints[] = {{1, 1}, {2, 1 /* product */}, {3, 0}, {9, 2 /* product */}, {16, 3}, {23, 3}, {41, 1}, {48, 1},
                {49, 0}, {70, 1}, {71, 3}, {72, 4}, {73, 1}, {74, 0}, {5, 0}};
    // Products' values override the built-in table. For example, setting 9 is 2 from START_MODE,
    // while setting 16 keeps its built-in 3.
    for (const IntCase& c : ints) EXPECT_EQ(helper.GetInt(c.setting), c.expected) << c.setting;
    EXPECT_STREQ(helper.GetString(20).c_str(), L"Video");
    EXPECT_STREQ(helper.GetString(50).c_str(), L"ding.wav");
    EXPECT_STREQ(helper.GetString(51).c_str(), L"chord.wav");
    // Setting 0 has no fixed default and takes the user's music folder.
    EXPECT_STREQ(helper.GetString(0).c_str(), GetMyMusicFolder().c_str());
    // Outside the table: no name, so the default.
    EXPECT_STREQ(helper.GetString(80).c_str(), L"");

    // Stored values win, an empty stored text included.
    ASSERT_TRUE(helper.SetInt(16, 7));
    ASSERT_TRUE(helper.SetString(20, L""));
    EXPECT_EQ(helper.GetInt(16), 7);
    EXPECT_STREQ(helper.GetString(20).c_str(), L"");
    // A setting outside the table can't be stored.
    EXPECT_FALSE(helper.SetInt(90, 1));
}

TEST_F(SettingsHelperTest, ShellIntegrationSwitchesTheExtensionOnlyWhenItsStateDiffers)
{
    CSettingsHelper helper;
    LogReader log;
    ASSERT_TRUE(helper.SetInt(5, 1));   // not registered: register
    // The recorder creates no key, so the test creates it itself to give the state a successful
    // registration would leave.
    RegisterShellExtension();
    // With the key present the default reads 1, so this default follows the registration state
    // rather than the built-in 0.
    EXPECT_EQ(helper.GetDefaultInt(5), 1);
    ASSERT_TRUE(helper.SetInt(5, 1));   // registered already: nothing to run
    ASSERT_TRUE(helper.SetInt(5, 0));   // unregister
    // Exactly two calls, which shows that the repeated SetInt(5, 1) ran nothing.
    EXPECT_EQ((registrations), (std::vector<std::pair<std::wstring, bool>>{{L"Shell Extensions", true},
                                                                          {L"Shell Extensions", false}}));
    EXPECT_EQ(helper.GetInt(5), 0);
    const std::vector<OvString> lines = log.Texts(L"CSettingsHelper::Set");
    ASSERT_GE(lines.size(), 4u);
    // The first Set call's trace: the setting's key and value, the registration state found, then
    // the installer's result.
    EXPECT_STREQ(lines[0].c_str(), L"SETTINGS_ENABLESHELLINTEGRATION (1)");
    EXPECT_STREQ(lines[1].c_str(), L"bShellIntegration == 0");
    EXPECT_STREQ(lines[2].c_str(), L"RunPackageInstaller == 1");
}

}  // namespace
