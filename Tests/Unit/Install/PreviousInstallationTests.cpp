// The previous-installation detection on a private registry key, and the downgrade test.

#include "Install/PreviousInstallation.h"

#include "Install/Engine/CVersionInfo.h"
#include "Tests/Support/BuildPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr wchar_t kPrivate[] = L"Software\\Orvane Tests\\Uninstall";
constexpr wchar_t kP[] = L"Aurora";
constexpr wchar_t kE[] = L"Aurora Hall";

struct Key {
    const wchar_t* name;
    const wchar_t* publisher;   // null: no value
    const wchar_t* location;    // null: no value
};

struct DetectionCase {
    const char* name;
    std::vector<Key> keys;
    bool found;
    const wchar_t* keyName;
    std::vector<const wchar_t*> otherFolders;
};

void SetText(HKEY key, const wchar_t* name, const wchar_t* value)
{
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
}

class Detection : public testing::TestWithParam<DetectionCase> {
protected:
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kPrivate); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kPrivate); }
};

void PrintTo(const DetectionCase& c, std::ostream* out) { *out << c.name; }

TEST_P(Detection, FindsThisProductsKeyAndNamesTheNewOne)
{
    const DetectionCase& c = GetParam();
    for (const Key& k : c.keys) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kPrivate) + L"\\" + k.name).c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        if (k.publisher) SetText(key, L"Publisher", k.publisher);
        if (k.location) SetText(key, L"InstallLocation", k.location);
        RegCloseKey(key);
    }
    const PreviousInstallation result = FindPreviousInstallation(HKEY_CURRENT_USER, kPrivate, kP, kE);
    EXPECT_EQ(result.found, c.found);
    EXPECT_STREQ(result.keyName.c_str(), c.keyName);
    ASSERT_EQ(result.otherFolders.GetCount(), static_cast<int>(c.otherFolders.size()));
    for (size_t i = 0; i < c.otherFolders.size(); ++i)
        EXPECT_STREQ(result.otherFolders[static_cast<int>(i)].c_str(), c.otherFolders[i]);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Detection,
    testing::Values(
        DetectionCase{"NoKeys", {}, false, kE, {}},
        // This product's key and another version's, both from the maker.
        DetectionCase{"ThisAndAnotherVersion",
                      {{kE, L"Orvane, Inc.", L"C:\\Program Files\\Orvane\\Aurora Hall\\"},
                       {L"Aurora Hall 22", L"orvane, inc.", L"D:\\Old Aurora"}},
                      true, kE, {L"D:\\Old Aurora\\"}},
        // Only a key named E from another publisher: ignored.
        DetectionCase{"OtherPublisherOnly", {{kE, L"Someone Else", L"C:\\X\\"}}, false, kE, {}},
        DetectionCase{"NoPublisher", {{kE, nullptr, L"C:\\X\\"}}, false, kE, {}},
        // E (1) belongs to another product of the family: E itself is free.
        DetectionCase{"OnlyE1", {{L"Aurora Hall (1)", L"Orvane, Inc.", L"C:\\One\\"}}, false, kE, {L"C:\\One\\"}},
        // A key named E from the maker but not exactly (case differs) and E (1): E (2).
        DetectionCase{"EAndE1Taken",
                      {{L"AURORA HALL", L"Orvane, Inc.", nullptr}, {L"Aurora Hall (1)", L"Orvane, Inc.", nullptr}},
                      false, L"Aurora Hall (2)", {}},
        // Names outside the family and empty install locations add nothing.
        DetectionCase{"OutsideTheFamily",
                      {{L"Other Product", L"Orvane, Inc.", L"C:\\Other\\"}, {L"Aurora Lite", L"Orvane, Inc.", L""}},
                      false, kE, {}}),
    [](const testing::TestParamInfo<DetectionCase>& info) { return std::string(info.param.name); });

TEST(FileVersion, ReadsTheVersionResource)
{
    // The stand-in main program carries 23.0.0.100.
    EXPECT_EQ(ReadFileVersion64(BuildFile(OV_MAIN_PROGRAM_PATH)), (23ull << 48) | 100ull);
    EXPECT_EQ(ReadFileVersion64(L"C:\\No Such Folder\\missing.exe"), 0ull);
    EXPECT_EQ(ReadFileVersion64(BuildFile(OV_TEST_COM_SERVER_PATH)), 0ull);   // no version resource
}

}  // namespace
