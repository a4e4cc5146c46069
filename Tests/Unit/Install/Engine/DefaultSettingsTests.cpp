// The default library and settings of the distribution, and the install counters over a first
// and a second install.

#include "Install/Engine/DefaultSettings.h"
#include "Tests/Unit/Install/Engine/RecordsFixture.h"

#include <regex>

namespace {

// Works in the records fixture's temporary root: the distribution's Library folder is the source,
// and the product's app-data Library folder is where LoadDefaultLibraryAndSettings copies it.
class DefaultSettingsTest : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        // A fatal failure in the fixture's setup leaves root_ and distribution_ unusable, so the
        // paths are not built.
        if (HasFatalFailure()) return;
        library_ = distribution_ + L"Library\\";
        copied_ = root_ + L"Product AppData\\Library\\";
    }
    // Writes a library with a data file, a nested file and a Default Settings.ini whose values
    // describe the machine that made it: library paths, run counters, install dates, device and
    // server sections, all of which a first install must drop.
    void MakeDistributionLibrary()
    {
        MakeFile(library_ + L"Library.db", "library data");
        MakeFile(library_ + L"Files\\Cover.jpg", "cover");
        MakeFile(library_ + L"Settings\\Default Settings.ini",
                 "[Properties]\nStartup - Mode=2\nLibrary=C:\\Maker\\Library\nLibrary Directory=C:\\Maker\\\n"
                 "Library Name=Maker's\nImport - Last Import Single Folder=C:\\Maker\\Music\n"
                 "Install - Number Runs Total=40\nInstall - Number Runs After Last Install=4\n"
                 "Install - First Install Date=Mon, 1 Jan 2001 00:00:00 GMT\nInstall - First Install=1\n"
                 "[CD Writer]\nDrive=E:\n[Installer]\nInstall Directory=C:\\Maker\\\n[Library Specific]\nA=1\n"
                 "[Portable Devices]\nB=2\n[DLNA]\nEnabled=1\n[DLNA\\Servers]\nMaker's server=1\n"
                 "[Library Server]\nUUID=1234\nRegistered Access Key=secret\nPort=52199\n");
    }
    // Reports whether the value exists and optionally hands back its text; the type and number are
    // discarded.
    bool Has(const wchar_t* section, const wchar_t* name, std::wstring* text = nullptr)
    {
        DWORD type = 0, number = 0;
        std::wstring value;
        const bool found = ReadSettingsValue(section, name, type, value, number);
        if (text) *text = value;
        return found;
    }
    // Fails unless the value exists and is a REG_DWORD; the 0xDEAD start value shows when the read
    // does not set the number.
    DWORD Number(const wchar_t* section, const wchar_t* name)
    {
        DWORD type = 0, number = 0xDEAD;
        std::wstring text;
        EXPECT_TRUE(ReadSettingsValue(section, name, type, text, number)) << name;
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD)) << name;
        return number;
    }
    OvString library_;
    OvString copied_;
};

TEST_F(DefaultSettingsTest, AFirstInstallTakesTheLibraryAndTheSettingsWithoutTheMakersMachine)
{
    MakeDistributionLibrary();
    // True means the library and its settings were taken.
    EXPECT_TRUE(LoadDefaultLibraryAndSettings());
    EXPECT_EQ(ReadText(copied_ + L"Library.db"), "library data");
    EXPECT_EQ(ReadText(copied_ + L"Files\\Cover.jpg"), "cover");
    // The Settings folder is loaded into the settings rather than copied, and an empty Clone.flg
    // is left in the copied library.
    EXPECT_FALSE(DirectoryExists(copied_ + L"Settings\\"));
    EXPECT_TRUE(FileExists(copied_ + L"Clone.flg"));
    EXPECT_EQ(GetLocalFileSize(copied_ + L"Clone.flg"), 0);

    std::wstring text;
    EXPECT_TRUE(Has(L"Properties", L"Startup - Mode", &text));
    EXPECT_EQ(text, L"2");
    // Values tied to the making machine are removed from Properties, while others such as Startup
    // - Mode stay.
    for (const wchar_t* removed :
         {L"Library", L"Library Directory", L"Library Name", L"Import - Last Import Single Folder",
          L"Install - Number Runs Total", L"Install - Number Runs After Last Install", L"Install - First Install Date",
          L"Install - First Install"})
        EXPECT_FALSE(Has(L"Properties", removed)) << removed;
    // Whole sections are removed only by exact key: DLNA stays with its Enabled value while its
    // Servers subkey is removed.
    for (const wchar_t* removed : {L"CD Writer", L"Installer", L"Library Specific", L"Portable Devices", L"DLNA\\Servers"})
        EXPECT_FALSE(SettingsKeyExists(removed)) << removed;
    EXPECT_TRUE(Has(L"DLNA", L"Enabled"));
    // From Library Server the identity and the access key are dropped, and the port is kept.
    EXPECT_FALSE(Has(L"Library Server", L"UUID"));
    EXPECT_FALSE(Has(L"Library Server", L"Registered Access Key"));
    EXPECT_TRUE(Has(L"Library Server", L"Port", &text));
    EXPECT_EQ(text, L"52199");
}

TEST_F(DefaultSettingsTest, AnInstallOverAPreviousOneKeepsTheUsersLibraryAndSettings)
{
    MakeDistributionLibrary();
    // With a previous install found, nothing is copied or loaded and the call returns false.
    InstallConfig().previousInstallFound = true;
    EXPECT_FALSE(LoadDefaultLibraryAndSettings());
    EXPECT_FALSE(DirectoryExists(copied_));
    EXPECT_FALSE(Has(L"Properties", L"Startup - Mode"));

    // Portable counts as a first install.
    InstallConfig().portable = true;
    // Setting portable on top of a previous install makes the load happen again.
    EXPECT_TRUE(LoadDefaultLibraryAndSettings());
    EXPECT_TRUE(FileExists(copied_ + L"Clone.flg"));
    EXPECT_TRUE(Has(L"Properties", L"Startup - Mode"));
}

TEST_F(DefaultSettingsTest, ALibraryOfOnlyThumbnailsIsEmpty)
{
    MakeFile(library_ + L"Thumbs.db");
    MakeFile(library_ + L"Settings\\Thumbs.db");
    // Thumbs.db files alone do not make a library: the call still returns true, but nothing is
    // copied and no Properties key is made.
    EXPECT_TRUE(LoadDefaultLibraryAndSettings());
    EXPECT_FALSE(DirectoryExists(copied_));
    EXPECT_FALSE(SettingsKeyExists(L"Properties"));

    // A settings file makes the library count: it is copied without its "Settings\".
    MakeFile(library_ + L"Settings\\Default Settings.ini", "[Properties]\nStartup - Page=3\n");
    // The same folder with a settings file now copies the library and loads the settings.
    EXPECT_TRUE(LoadDefaultLibraryAndSettings());
    EXPECT_TRUE(FileExists(copied_ + L"Clone.flg"));
    EXPECT_FALSE(DirectoryExists(copied_ + L"Settings\\"));
    EXPECT_TRUE(Has(L"Properties", L"Startup - Page"));
}

// Runs the counter updates first for a fresh install and then for an upgrade, and checks what each
// one keeps, resets and clears.
TEST_F(DefaultSettingsTest, CountersAfterAFirstAndASecondInstall)
{
    // The stored pending release-channel install of an earlier run.
    IOvSettingsSection* installer = GetSettingsSection(L"Installer");
    ASSERT_NE(installer, nullptr);
    installer->SetString(L"Release Channel - Pending Install", L"beta");
    installer->SetString(L"Release Channel - Pending Install Version", L"24.0.1");
    installer->SetInt(L"Release Channel - Pending Install Run Count", 3);
    installer->SetInt(L"Release Channel - Pending Install Install Count", 1);

    // First install.
    UpdateFirstInstallCounters(false);
    UpdateRunCounters(false);
    // A first install sets the flag to 1, stamps the date in GMT and starts both run counters at
    // 0.
    EXPECT_EQ(Number(L"Properties", L"Install - First Install"), 1u);
    std::wstring date;
    ASSERT_TRUE(Has(L"Properties", L"Install - First Install Date", &date));
    EXPECT_TRUE(std::regex_match(date, std::wregex(L"(Sun|Mon|Tue|Wed|Thu|Fri|Sat), [0-9]{1,2} "
                                                   L"(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                                   L"20[0-9]{2} [0-2][0-9]:[0-5][0-9]:[0-6][0-9] GMT")))
        << std::string(date.begin(), date.end());
    EXPECT_EQ(Number(L"Properties", L"Install - Number Runs Total"), 0u);
    EXPECT_EQ(Number(L"Properties", L"Install - Number Runs After Last Install"), 0u);
    // File Associations - Set is written only by the upgrade below.
    EXPECT_FALSE(Has(L"Properties", L"File Associations - Set"));
    EXPECT_EQ(Number(L"Installer", L"Install - Install Count"), 1u);
    std::wstring text = L"unset";
    // The two pending strings stay as empty values, while the two pending counts are deleted.
    EXPECT_TRUE(Has(L"Installer", L"Release Channel - Pending Install", &text));
    EXPECT_EQ(text, L"");
    EXPECT_TRUE(Has(L"Installer", L"Release Channel - Pending Install Version", &text));
    EXPECT_EQ(text, L"");
    EXPECT_FALSE(Has(L"Installer", L"Release Channel - Pending Install Run Count"));
    EXPECT_FALSE(Has(L"Installer", L"Release Channel - Pending Install Install Count"));

    // The product runs a while.
    GetSettingsSection(L"Properties")->SetInt(L"Install - Number Runs Total", 9);
    GetSettingsSection(L"Properties")->SetInt(L"Install - Number Runs After Last Install", 9);

    // Second install, as an upgrade: the pending channel install stays.
    installer->SetString(L"Release Channel - Pending Install", L"beta");
    installer->SetInt(L"Release Channel - Pending Install Run Count", 2);
    // As an upgrade the flag drops to 0, the first-install date is kept, the total stays at 9, the
    // count since the last install returns to 0 and the install count rises from 1 to 2; the
    // pending channel values are left alone.
    UpdateFirstInstallCounters(true);
    UpdateRunCounters(true);
    EXPECT_EQ(Number(L"Properties", L"Install - First Install"), 0u);
    std::wstring kept;
    EXPECT_TRUE(Has(L"Properties", L"Install - First Install Date", &kept));
    EXPECT_EQ(kept, date);
    EXPECT_EQ(Number(L"Properties", L"Install - Number Runs Total"), 9u);
    EXPECT_EQ(Number(L"Properties", L"Install - Number Runs After Last Install"), 0u);
    EXPECT_EQ(Number(L"Properties", L"File Associations - Set"), 1u);
    EXPECT_EQ(Number(L"Installer", L"Install - Install Count"), 2u);
    EXPECT_TRUE(Has(L"Installer", L"Release Channel - Pending Install", &text));
    EXPECT_EQ(text, L"beta");
    EXPECT_EQ(Number(L"Installer", L"Release Channel - Pending Install Run Count"), 2u);
}

// The weekday comes from wDayOfWeek as given (4 gives Thu), the day of the month is unpadded, and
// the hour, minute and second are padded to two digits.
TEST(InstallDateTest, FormatsTheTimeInGmt)
{
    SYSTEMTIME time{};
    time.wYear = 2026;
    time.wMonth = 3;
    time.wDayOfWeek = 4;
    time.wDay = 5;
    time.wHour = 7;
    time.wMinute = 8;
    time.wSecond = 9;
    EXPECT_STREQ(FormatInstallDate(time).c_str(), L"Thu, 5 Mar 2026 07:08:09 GMT");
}

}  // namespace
