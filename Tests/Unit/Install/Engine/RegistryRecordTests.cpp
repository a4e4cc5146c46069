// The uninstall entry, the installations record and the "Installer" values, written under a
// private key standing for the machine's root and read back value by value.

#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvStringArray.h"
#include "Install/Engine/InstallationRecords.h"
#include "Install/Engine/RegistryWriter.h"
#include "Install/Engine/CVersionInfo.h"
#include "Install/SystemInformation.h"
#include "Tests/Unit/Install/Engine/RecordsFixture.h"
#include "Tests/Support/ToolsLoaded.h"

namespace {

// Copies Length() characters, so the result can be compared directly with std::wstring values.
std::wstring W(const OvString& text)
{
    return std::wstring(text.c_str(), text.Length());
}

class RegistryRecordTest : public RecordsTest {
protected:
    // Set in the constructor, so it is in place before any SetUp call reads ExtraDescription.
    RegistryRecordTest() { extra_ = "[Product]\nName2=Test\nWebAddress=https://example.test/product\n"; }
    void SetUp() override
    {
        RecordsTest::SetUp();
        if (HasFatalFailure()) return;
        // The installed main program and the one in the distribution carry different versions.
        CopyBuilt(OV_INSTALLED_MAIN_PATH, install_ + L"Main.exe");
        CopyBuilt(OV_PACKAGE_MAIN_PATH, distribution_ + L"Kestrel Deck\\Main.exe");
        // 3000 bytes, which the EstimatedSize check counts along with Main.exe.
        MakeFile(install_ + L"Data\\Default Art\\application.ico", std::string(3000, 'i'));
        // Both paths are relative to machineRoot_.
        uninstallKey_ = OvString(kUninstallRootKey) + L"\\" + productKey_;
        recordKey_ = OvString(kInstallationsKey) + L"\\" + productKey_;
    }

    // text is checked for REG_SZ values and number for all others.
    struct Value {
        const wchar_t* name;
        DWORD type;
        std::wstring text;
        DWORD number;
    };
    // SCOPED_TRACE tags failures with the value's name. A missing value ends the whole call
    // through ASSERT, skipping the values after it.
    void ExpectValues(const OvString& key, const std::vector<Value>& values)
    {
        for (const Value& v : values) {
            SCOPED_TRACE(v.name);
            DWORD type = 0, number = 0, bytes = 0;
            std::wstring text;
            ASSERT_TRUE(ReadMachineValue(key, v.name, type, text, number, &bytes));
            EXPECT_EQ(type, v.type);
            if (v.type == REG_SZ) {
                EXPECT_EQ(text, v.text);
                // The byte count must include exactly one terminator: "Test Product" has 12
                // characters, so 26 bytes.
                EXPECT_EQ(bytes, (v.text.size() + 1) * sizeof(wchar_t));
            } else {
                EXPECT_EQ(number, v.number);
            }
        }
    }
    bool MachineKeyExists(const OvString& path)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(machineRoot_, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }
    OvString uninstallKey_;
    OvString recordKey_;
};

TEST_F(RegistryRecordTest, TheUninstallEntryHoldsEveryValueWithItsType)
{
    WriteUninstallEntry();
    const std::wstring install = W(install_);
    const uint64_t installed = ReadFileVersion64(install_ + L"Main.exe");
    ASSERT_NE(installed, 0u);
    // The two copies differ in version, so DisplayVersion shows which file was read.
    ASSERT_NE(installed, ReadFileVersion64(distribution_ + L"Kestrel Deck\\Main.exe"));
    ExpectValues(uninstallKey_, {
                                    {L"DisplayName", REG_SZ, L"Test Product", 0},
                                    {L"HelpLink", REG_SZ, L"https://example.test/product", 0},
                                    {L"URLUpdateInfo", REG_SZ, L"https://example.test/product", 0},
                                    {L"URLInfoAbout", REG_SZ, L"https://example.test/product", 0},
                                    {L"InstallLocation", REG_SZ, install, 0},
                                    {L"Publisher", REG_SZ, L"Orvane, Inc.", 0},
                                    {L"DisplayVersion", REG_SZ, W(CVersionInfo::TextFromVersion(installed)), 0},
                                    {L"DisplayIcon", REG_SZ, install + L"Data\\Default Art\\application.ico", 0},
                                    {L"UninstallString", REG_SZ, install + L"OvMediaUninstall.exe", 0},
                                });
    // The installed files: the main program and the icon, in kilobytes rounded up.
    const int64_t bytes = GetLocalFileSize(install_ + L"Main.exe") + 3000;
    // Rounds the total up to whole kilobytes: Main.exe at 100000 bytes gives 103000, and (103000 +
    // 1023) / 1024 = 101.
    ExpectValues(uninstallKey_, {{L"EstimatedSize", REG_DWORD, L"", static_cast<DWORD>((bytes + 1023) / 1024)}});
}

TEST_F(RegistryRecordTest, TheDisplayedVersionIsTheProgramsOwnFileVersion)
{
    // The version resource of the built stand-in, not a text of the product description.
    EXPECT_STREQ(ProductDisplayVersion().c_str(), OV_INSTALLED_MAIN_VERSION);
    // Without the installed program, the version comes from the copy in the distribution.
    DeleteFileW(install_ + L"Main.exe");
    EXPECT_STREQ(ProductDisplayVersion().c_str(), OV_PACKAGE_MAIN_VERSION);
}

TEST_F(RegistryRecordTest, WithoutArtTheIconIsEmptyAndPortableOrNamelessWritesNoEntry)
{
    DeleteFileW(install_ + L"Data\\Default Art\\application.ico");
    WriteUninstallEntry();
    // The value is still written, as an empty REG_SZ of 2 bytes.
    ExpectValues(uninstallKey_, {{L"DisplayIcon", REG_SZ, L"", 0}});

    // Clears what the first write left, so the next two checks see only their own writes.
    RegDeleteTreeW(machineRoot_, L"SOFTWARE");
    InstallConfig().portable = true;
    WriteUninstallEntry();
    EXPECT_FALSE(MachineKeyExists(kUninstallRootKey));

    InstallConfig().portable = false;
    InstallConfig().uninstallKeyName = L"";
    WriteUninstallEntry();
    EXPECT_FALSE(MachineKeyExists(kUninstallRootKey));
}

TEST_F(RegistryRecordTest, TheInstallationsRecordAndTheInstallerValues)
{
    InstallConfig().distributorId = L"partner-7";
    WriteInstallationsRecord();
    // The installations key's default value names the product key.
    ExpectValues(kInstallationsKey, {{L"", REG_SZ, W(productKey_), 0}});
    ExpectValues(recordKey_,
                 {
                     {L"Path", REG_SZ, W(install_), 0},
                     {L"Version", REG_SZ, W(CVersionInfo::TextFromVersion(ReadFileVersion64(distribution_ + L"Kestrel Deck\\Main.exe"), false)), 0},
                     {L"OS Version", REG_DWORD, L"", static_cast<DWORD>(OsCode())},
                     {L"Launcher Name", REG_SZ, L"Launch.exe", 0},
                     {L"Uninstall Key", REG_SZ, W(productKey_), 0},
                 });
    EXPECT_EQ(OsCode(), 1009);   // the 32-bit test prefix reports Windows 7
    DWORD type = 0, number = 0;
    std::wstring text;
    ASSERT_TRUE(ReadSettingsValue(L"Installer", L"Distributor ID", type, text, number));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(text, L"partner-7");
    ASSERT_TRUE(ReadSettingsValue(L"Installer", L"Install Directory", type, text, number));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(text, W(install_));

    // A later run without an identifier keeps the old one.
    InstallConfig().distributorId = L"";
    // An empty identifier leaves the stored Distributor ID as it was.
    WriteInstallationsRecord();
    ASSERT_TRUE(ReadSettingsValue(L"Installer", L"Distributor ID", type, text, number));
    EXPECT_EQ(text, L"partner-7");
}

TEST_F(RegistryRecordTest, APathWithoutItsBackslashIsStoredInFolderForm)
{
    // Drops the trailing backslash; the record must still hold install_ with it.
    InstallConfig().installDirectory = install_.Left(install_.Length() - 1);
    WriteInstallationsRecord();
    ExpectValues(recordKey_, {{L"Path", REG_SZ, W(install_), 0}});
}

TEST_F(RegistryRecordTest, WithoutAVersionResourceTheVersionIsEmpty)
{
    // A file with no version resource still gets a Version value, left empty.
    MakeFile(distribution_ + L"Kestrel Deck\\Main.exe", "not a program");
    WriteInstallationsRecord();
    ExpectValues(recordKey_, {{L"Version", REG_SZ, L"", 0}});
}

TEST_F(RegistryRecordTest, PortableWritesOnlyTheInstallDirectory)
{
    InstallConfig().portable = true;
    WriteInstallationsRecord();
    // A portable run writes no machine record, but the user settings still get Install Directory.
    EXPECT_FALSE(MachineKeyExists(kInstallationsKey));
    DWORD type = 0, number = 0;
    std::wstring text;
    ASSERT_TRUE(ReadSettingsValue(L"Installer", L"Install Directory", type, text, number));
    EXPECT_EQ(text, W(install_));
}

TEST_F(RegistryRecordTest, TheNextRunFindsTheInstallationThroughTheRecords)
{
    // Another installation of the family, and a key of the family's name by another maker.
    CRegistryWriter other(L"Test");
    // One family key by the maker and one by another publisher, to test the publisher filter.
    ASSERT_TRUE(other.Create(machineRoot_, OvString(kUninstallRootKey) + L"\\Test Older"));
    other.SetString(L"Publisher", L"Orvane, Inc.");
    other.SetString(L"InstallLocation", L"C:\\Older");
    ASSERT_TRUE(other.Create(machineRoot_, OvString(kUninstallRootKey) + L"\\Test Imitation"));
    other.SetString(L"Publisher", L"Someone Else");
    other.SetString(L"InstallLocation", L"C:\\Imitation\\");
    other.Close();

    Detection before = DetectPreviousInstallation(machineRoot_, L"Test", productKey_);
    // Only the other keys exist yet, so this product's own key is not found.
    EXPECT_FALSE(before.found);

    WriteInstallationsRecord();
    WriteUninstallEntry();
    Detection after = DetectPreviousInstallation(machineRoot_, L"Test", productKey_);
    EXPECT_TRUE(after.found);
    EXPECT_STREQ(after.keyName.c_str(), productKey_.c_str());
    EXPECT_STREQ(after.programFolder.c_str(), install_.c_str());
    // Only "Test Older" counts: the other publisher's key is dropped, and the backslash is added
    // to its folder.
    ASSERT_EQ(after.otherFolders.GetCount(), 1);
    EXPECT_STREQ(after.otherFolders[0].c_str(), L"C:\\Older\\");

    // The installations record leads the product's programs to the same folder.
    DWORD type = 0, number = 0;
    std::wstring path;
    ASSERT_TRUE(ReadMachineValue(recordKey_, L"Path", type, path, number));
    EXPECT_EQ(path, W(install_));
}

// Each case checks the code and the name. Windows 98 with " A " gives 1002 instead of 1001; minors
// that are not listed on the older platforms give 0 and "Unknown OS"; later NT versions give 1013
// and "New (major.minor)".
TEST(WindowsVersionTest, CodesOfTheKnownVersions)
{
    struct Case {
        DWORD platform, major, minor;
        const wchar_t* servicePack;
        int code;
        const wchar_t* name;
    } cases[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, L"", 1000, L"Microsoft Windows 95"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, L" A ", 1002, L"Microsoft Windows 98"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, L"", 1001, L"Microsoft Windows 98"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, L"", 1003, L"Microsoft Windows ME"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 20, L"", 0, L"Unknown OS"},
        {VER_PLATFORM_WIN32_NT, 4, 0, L"", 1004, L"Microsoft Windows NT"},
        {VER_PLATFORM_WIN32_NT, 5, 0, L"", 1005, L"Microsoft Windows 2000"},
        {VER_PLATFORM_WIN32_NT, 5, 2, L"", 1007, L"Microsoft Windows Server 2003"},
        {VER_PLATFORM_WIN32_NT, 5, 3, L"", 0, L"Unknown OS"},
        {VER_PLATFORM_WIN32_NT, 6, 1, L"", 1009, L"Microsoft Windows 7"},
        {VER_PLATFORM_WIN32_NT, 6, 3, L"", 1011, L"Microsoft Windows 8.1"},
        {VER_PLATFORM_WIN32_NT, 6, 4, L"", 1013, L"Microsoft Windows New (6.4)"},
        {VER_PLATFORM_WIN32_NT, 10, 0, L"", 1012, L"Microsoft Windows 10"},
        {VER_PLATFORM_WIN32_NT, 10, 1, L"", 1013, L"Microsoft Windows New (10.1)"},
        {VER_PLATFORM_WIN32_NT, 8, 0, L"", 1013, L"Microsoft Windows New (8.0)"},
    };
    for (const Case& c : cases) {
        OvString name;
        EXPECT_EQ(ClassifyOs(c.platform, c.major, c.minor, c.servicePack, &name), c.code) << c.name;
        EXPECT_STREQ(name.c_str(), c.name);
    }
}

TEST_F(RegistryRecordTest, AFailedWriteIsLoggedWithTheSystemsReason)
{
    // A root that is no open key.
    GetEngineTargets().machineRoot = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x00FFFFF0));
    LogReader log;
    WriteUninstallEntry();
    const std::vector<OvString> lines = log.Texts(L"WriteUninstallEntry");
    bool reported = false;
    for (const OvString& line : lines)
        if (line.StartsWith(L"Create key") && line.EndsWith(L"failed (6: " + SystemErrorText(6) + L")")) reported = true;
    EXPECT_TRUE(reported) << (lines.empty() ? "no lines" : "");
    // The system text must not be just the number, so the check above proves that the system's own
    // wording is logged.
    EXPECT_STRNE(SystemErrorText(6).c_str(), L"error 6");
    // The fixture's real root gets no uninstall key.
    EXPECT_FALSE(MachineKeyExists(uninstallKey_));
}

TEST_F(RegistryRecordTest, EveryWrittenValueIsLogged)
{
    LogReader log;
    WriteUninstallEntry();
    const std::vector<OvString> lines = log.Texts(L"WriteUninstallEntry");
    for (const wchar_t* name : {L"DisplayName", L"HelpLink", L"URLUpdateInfo", L"URLInfoAbout", L"InstallLocation",
                                L"Publisher", L"DisplayVersion", L"DisplayIcon", L"UninstallString", L"EstimatedSize"}) {
        bool logged = false;
        for (const OvString& line : lines)
            if (line.Find(OvString(L"\\") + name + L" = ") >= 0 && line.EndsWith(L": done")) logged = true;
        EXPECT_TRUE(logged) << name;
    }
}

}  // namespace
