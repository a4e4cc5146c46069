/*
 * Tests CVersionInfo, which loads a file's version resource and reports three things: a state, the
 * version as a 64-bit number with 16 bits per part, and the version as text with four or three
 * parts. Fixture files with known versions drive the parameterised reads. Other tests cover
 * missing, resourceless, damaged and locked files, a reload after a failed load, and a version
 * library without its query function. VersionFromText and TextFromVersion are also tested on their
 * own, including their parsing rules and a round trip.
 */
#include "Install/Engine/CVersionInfo.h"
#include "Tests/Unit/Install/Engine/EngineTestFiles.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <ostream>

using namespace EngineTestFiles;

namespace {

// One fixture file name together with its expected four-part text, three-part text and 64-bit
// value.
struct FixtureVersion {
    const wchar_t* fixture;
    const wchar_t* full;
    const wchar_t* brief;
    uint64_t version;
};

// Names the case in test listings.
void PrintTo(const FixtureVersion& c, std::ostream* os)
{
    *os << std::string(c.full, c.full + wcslen(c.full));
}


class VersionOfFixture : public ::testing::TestWithParam<FixtureVersion> {};

TEST_P(VersionOfFixture, ReadsTheFixedFileVersion)
{
    const FixtureVersion& c = GetParam();
    CVersionInfo info;
    ASSERT_TRUE(info.IsLibraryAvailable());
    ASSERT_TRUE(info.Load(Fixture(c.fixture)));
    EXPECT_EQ(info.GetState(), CVersionInfo::State::kPresent);
    OvString full, brief;
    ASSERT_TRUE(info.GetVersionText(true, full));
    ASSERT_TRUE(info.GetVersionText(false, brief));
    EXPECT_STREQ(full, c.full);
    EXPECT_STREQ(brief, c.brief);
    EXPECT_EQ(info.GetVersion64(), c.version);
    // The number is the one of the full text.
    EXPECT_EQ(CVersionInfo::VersionFromText(full), info.GetVersion64());
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, VersionOfFixture,
    ::testing::Values(FixtureVersion{L"1_0_0_0", L"1.0.0.0", L"1.0.0", 0x0001000000000000ull},
                      FixtureVersion{L"2_0_0_17", L"2.0.0.17", L"2.0.0", 0x0002000000000011ull},
                      FixtureVersion{L"1_2_3_4", L"1.2.3.4", L"1.2.3", 0x0001000200030004ull},
                      FixtureVersion{L"65535_65535_65535_65535", L"65535.65535.65535.65535", L"65535.65535.65535",
                                     0xFFFFFFFFFFFFFFFFull}),
    [](const ::testing::TestParamInfo<FixtureVersion>& info) { return std::string("v") + std::to_string(info.index); });

class VersionInfoFiles : public ::testing::Test {
protected:
    // Each test gets its own temporary folder, which is removed with everything in it afterwards.
    void SetUp() override { folder_ = NewTempFolder(L"Version Info"); CreateDirectoryW(folder_, nullptr); }
    void TearDown() override { RemoveTree(folder_); }

    // Loads path and checks that nothing counts as loaded.
    static void ExpectNoVersion(CVersionInfo& info, const OvString& path, CVersionInfo::State state)
    {
        EXPECT_FALSE(info.Load(path));
        EXPECT_EQ(info.GetState(), state) << path.c_str();
        EXPECT_EQ(info.GetVersion64(), 0u);
        OvString text(L"unchanged");
        // Only the false return is checked here, not what is left in text.
        EXPECT_FALSE(info.GetVersionText(true, text));
    }

    OvString folder_;
};

TEST_F(VersionInfoFiles, MissingAndResourcelessFilesHaveNoVersion)
{
    CVersionInfo info;
    ExpectNoVersion(info, folder_ + L"absent.dll", CVersionInfo::State::kMissing);
    ExpectNoVersion(info, folder_ + L"no folder\\absent.dll", CVersionInfo::State::kMissing);
    ExpectNoVersion(info, Fixture(L"none"), CVersionInfo::State::kNoResource);
    WriteBytes(folder_ + L"text.dll", "not a program at all");
    // A file that is not a program fails with some state other than kMissing or kPresent; the
    // exact state is not fixed.
    EXPECT_FALSE(info.Load(folder_ + L"text.dll"));
    EXPECT_NE(info.GetState(), CVersionInfo::State::kPresent);
    EXPECT_NE(info.GetState(), CVersionInfo::State::kMissing);
    EXPECT_EQ(info.GetVersion64(), 0u);
}

TEST_F(VersionInfoFiles, DamagedResourceIsUnreadable)
{
    // The fixed part's signature is overwritten: the block is read but holds no version to trust.
    std::string bytes = ReadBytes(Fixture(L"1_2_3_4"));
    const std::string signature("\xBD\x04\xEF\xFE", 4);
    const size_t at = bytes.find(signature);
    ASSERT_NE(at, std::string::npos);
    // Only the first match in a copy of the fixture is zeroed; the copy is written to the test
    // folder and the fixture itself stays intact.
    bytes.replace(at, 4, "\0\0\0\0", 4);
    WriteBytes(folder_ + L"damaged.dll", bytes);
    CVersionInfo info;
    ExpectNoVersion(info, folder_ + L"damaged.dll", CVersionInfo::State::kUnreadable);
    EXPECT_NE(info.GetError(), 0u);
}

TEST_F(VersionInfoFiles, FileOpenWithoutSharingIsUnreadable)
{
    const OvString path = folder_ + L"held.dll";
    CopyFixture(L"2_0_0_17", path);
    // A share mode of 0 makes every other open fail with ERROR_SHARING_VIOLATION until this handle
    // is closed; after that the same file loads.
    HANDLE held = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CVersionInfo info;
    ExpectNoVersion(info, path, CVersionInfo::State::kUnreadable);
    EXPECT_EQ(info.GetError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(held);
    EXPECT_TRUE(info.Load(path));
}

TEST_F(VersionInfoFiles, ReloadForgetsThePreviousFile)
{
    CVersionInfo info;
    ASSERT_TRUE(info.Load(Fixture(L"2_0_0_17")));
    ExpectNoVersion(info, folder_ + L"absent.exe", CVersionInfo::State::kMissing);
    // A failed load still records the path it was given and drops the version of the earlier file.
    EXPECT_STREQ(info.GetPath(), folder_ + L"absent.exe");
    ASSERT_TRUE(info.Load(Fixture(L"1_0_0_0")));
    EXPECT_EQ(info.GetVersion64(), 0x0001000000000000ull);
}

TEST(VersionInfo, WithoutTheVersionLibraryEveryQueryFails)
{
    VersionLibrary partial = VersionLibrary::System();
    ASSERT_TRUE(partial.IsAvailable());
    // This copies the system's version library functions and removes only the query. CVersionInfo
    // then counts the library as unavailable and stays kNotLoaded instead of reading the file.
    partial.query = nullptr;
    CVersionInfo info(partial);
    EXPECT_FALSE(info.IsLibraryAvailable());
    EXPECT_FALSE(info.Load(Fixture(L"1_2_3_4")));
    EXPECT_EQ(info.GetState(), CVersionInfo::State::kNotLoaded);
    EXPECT_EQ(info.GetVersion64(), 0u);
    OvString text;
    EXPECT_FALSE(info.GetVersionText(true, text));
}

struct TextVersion {
    const wchar_t* text;
    uint64_t version;
};

// Names the case in test listings.
void PrintTo(const TextVersion& c, std::ostream* os)
{
    *os << "\"" << std::string(c.text, c.text + wcslen(c.text)) << "\"";
}


class VersionFromText : public ::testing::TestWithParam<TextVersion> {};

TEST_P(VersionFromText, ReadsDottedParts)
{
    EXPECT_EQ(CVersionInfo::VersionFromText(GetParam().text), GetParam().version) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, VersionFromText,
    ::testing::Values(TextVersion{L"1.2.3.4", 0x0001000200030004ull},
                      TextVersion{L"1,2,3,4", 0x0001000200030004ull},       // commas as points
                      TextVersion{L"1,2.3", 0x0001000300000000ull},         // a point: commas are not parts
                      TextVersion{L"2.0", 0x0002000000000000ull},           // missing parts are 0
                      TextVersion{L"", 0},
                      TextVersion{L"70000.1", 0x1170000100000000ull},       // kept to 16 bits (70000 & 0xFFFF)
                      TextVersion{L"65535.65535.65535.65535", 0xFFFFFFFFFFFFFFFFull},
                      TextVersion{L"1.2.3.4.5", 0x0001000200030004ull},     // a fifth part is ignored
                      TextVersion{L"a.b", 0},
                      TextVersion{L"3.10 beta.7", 0x0003000A00070000ull}),  // digits up to the next point
    [](const ::testing::TestParamInfo<TextVersion>& info) { return std::string("t") + std::to_string(info.index); });

// Each value survives a trip through TextFromVersion and back, 0 and the all-ones value included.
TEST(VersionInfo, TextFromVersionRoundTrips)
{
    for (uint64_t v : {0ull, 0x0001000200030004ull, 0xFFFFFFFFFFFFFFFFull, 0x0002000000000011ull})
        EXPECT_EQ(CVersionInfo::VersionFromText(CVersionInfo::TextFromVersion(v)), v);
    EXPECT_STREQ(CVersionInfo::TextFromVersion(0x0002000000000011ull), L"2.0.0.17");
}

}  // namespace
