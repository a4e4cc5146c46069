/*
 * Checks the install engine's copy decision rules through a table of cases run as one
 * parameterized test, plus direct tests of the file-kind checks, the version descriptions and the
 * verdict texts. Each table case fills a TableReader with the source and installed versions,
 * builds a CopyRequest under the fixed install directory and calls CopyRules::Decide. It then
 * compares the verdict, a fragment of the rule text and the number of version reads. The read
 * count shows which modes, file kinds and platforms lead to a version comparison at all.
 */
#include "Install/Engine/CopyRules.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <ostream>

#include <map>
#include <string>

namespace {

using State = VersionReading::State;

// A readable version with no error code; the error field stays 0.
VersionReading Present(uint64_t v) { return {State::kPresent, v, 0}; }
// A version in any other state with value 0; only kUnreadable carries an error code,
// ERROR_SHARING_VIOLATION, which VersionDescriptions expects to find as error 32 in the text.
VersionReading Of(State s) { return {s, 0, s == State::kUnreadable ? static_cast<DWORD>(ERROR_SHARING_VIOLATION) : 0u}; }

// V2 is the larger of the two as an unsigned number, so a source of V2 over an installed V1 counts
// as newer; VersionDescriptions shows V2 described as 2.0.0.17.
constexpr uint64_t V1 = 0x0001000000000000ull;
constexpr uint64_t V2 = 0x0002000000000011ull;

const wchar_t kInstall[] = L"C:\\Program Files\\Orvane\\Aurora Hall\\";

// Versions from a table; a path not in it is a test error. Counts the reads.
class TableReader : public IVersionReader {
public:
    // Keyed by the exact path text, so lookups are case-sensitive and a path spelled differently
    // from the stored one counts as an unexpected read.
    std::map<std::wstring, VersionReading> table;
    int reads = 0;
    VersionReading Read(const OvString& path) override
    {
        ++reads;
        auto found = table.find(path.c_str());
        if (found == table.end()) {
            ADD_FAILURE() << "unexpected version read of " << std::string(path.c_str(), path.c_str() + path.Length());
            // A default reading is returned so the decision can go on after the failure is
            // recorded.
            return {};
        }
        return found->second;
    }
};

struct DecisionCase {
    const char* name;
    // 0 is the version-checking mode; the table shows modes 1 to 3 deciding without any read.
    int mode;
    const wchar_t* source;
    const wchar_t* destination;
    bool wow64;
    VersionReading sourceVersion;
    VersionReading installedVersion;
    CopyVerdict verdict;
    const wchar_t* rule;   // a part of the rule's text
    int reads;             // version reads the decision needs
};

// Names the case in test listings.
void PrintTo(const DecisionCase& c, std::ostream* os)
{
    *os << c.name;
}


class CopyDecisionTable : public ::testing::TestWithParam<DecisionCase> {};

// The reader holds only the case's two paths, so a read of any other path fails the test. The read
// count shows whether versions were compared: 2 for a full comparison, 1 where a missing installed
// file or an unavailable version library settles it, and 0 where mode, file kind or platform
// decides.
TEST_P(CopyDecisionTable, Decides)
{
    const DecisionCase& c = GetParam();
    TableReader reader;
    reader.table[c.source] = c.sourceVersion;
    reader.table[c.destination] = c.installedVersion;
    CopyRequest request{c.source, c.destination, kInstall, c.mode, c.wow64};
    const CopyDecision d = CopyRules::Decide(request, reader);
    EXPECT_EQ(d.verdict, c.verdict);
    // The rule is matched as a substring: Find returns -1 when the fragment does not occur, and
    // the full rule text is printed on failure.
    EXPECT_NE(OvString(d.rule).Find(c.rule), -1) << "rule: " << std::string(d.rule, d.rule + wcslen(d.rule));
    EXPECT_EQ(reader.reads, c.reads);
}

// Used by most version-checking cases; it has no x64 folder and lies outside kInstall, so the
// 64-bit rules never touch it.
const wchar_t kSrc[] = L"D:\\Dist\\System\\Check Version\\shared.dll";
const wchar_t kDst[] = L"C:\\windows\\system32\\shared.dll";

// clang-format off
const DecisionCase kDecisions[] = {
    // check version: programs and libraries by version
    {"newer_source_copied",        0, kSrc, kDst, false, Present(V2), Present(V1), CopyVerdict::kCopy, L"source is newer", 2},
    {"older_source_kept",          0, kSrc, kDst, false, Present(V1), Present(V2), CopyVerdict::kKeepNewer, L"installed file is newer", 2},
    {"equal_version_kept",         0, kSrc, kDst, false, Present(V2), Present(V2), CopyVerdict::kKeepSame, L"same version", 2},
    {"nothing_installed_copied",   0, kSrc, kDst, false, Present(V1), Of(State::kMissing), CopyVerdict::kCopy, L"nothing installed", 1},
    {"unversioned_source_on_empty_place_copied", 0, kSrc, kDst, false, Of(State::kNoResource), Of(State::kMissing), CopyVerdict::kCopy, L"nothing installed", 1},
    {"unversioned_source_over_versioned_kept",   0, kSrc, kDst, false, Of(State::kNoResource), Present(V1), CopyVerdict::kKeepNewer, L"installed file is newer", 2},
    {"unversioned_over_unversioned_kept",        0, kSrc, kDst, false, Of(State::kNoResource), Of(State::kNoResource), CopyVerdict::kKeepSame, L"same version", 2},
    {"versioned_over_unversioned_copied",        0, kSrc, kDst, false, Present(V1), Of(State::kNoResource), CopyVerdict::kCopy, L"source is newer", 2},
    {"unreadable_source_counts_as_0",            0, kSrc, kDst, false, Of(State::kUnreadable), Present(V1), CopyVerdict::kKeepNewer, L"installed file is newer", 2},
    {"unreadable_installed_counts_as_0",         0, kSrc, kDst, false, Present(V1), Of(State::kUnreadable), CopyVerdict::kCopy, L"source is newer", 2},
    {"no_version_library_copies",                0, kSrc, kDst, false, Of(State::kReaderUnavailable), Of(State::kReaderUnavailable), CopyVerdict::kCopy, L"version library unavailable", 1},
    {"exe_by_version",   0, L"D:\\d\\tool.EXE", L"C:\\w\\tool.EXE", false, Present(V1), Present(V2), CopyVerdict::kKeepNewer, L"installed file is newer", 2},
    {"ocx_by_version",   0, L"D:\\d\\grid.ocx", L"C:\\w\\grid.ocx", false, Present(V1), Present(V2), CopyVerdict::kKeepNewer, L"installed file is newer", 2},
    {"ax_by_version",    0, L"D:\\d\\filter.ax", L"C:\\w\\filter.ax", false, Present(V1), Present(V2), CopyVerdict::kKeepNewer, L"installed file is newer", 2},
    // check version: other files always, judged by the file's own extension
    {"text_always_copied", 0, L"D:\\d\\readme.txt", L"C:\\w\\readme.txt", false, Present(V1), Present(V2), CopyVerdict::kCopy, L"not a program file", 0},
    {"axe_is_not_ax",      0, L"D:\\d\\data.axe", L"C:\\w\\data.axe", false, Present(V1), Present(V2), CopyVerdict::kCopy, L"not a program file", 0},
    {"dll_folder_name_ignored", 0, L"D:\\lib.dll\\notes.txt", L"C:\\w\\notes.txt", false, Present(V1), Present(V2), CopyVerdict::kCopy, L"not a program file", 0},
    // other modes never compare
    {"always_overwrite_older",  1, kSrc, kDst, false, Present(V1), Present(V2), CopyVerdict::kCopy, L"always overwrite", 0},
    {"font_mode",               2, L"D:\\d\\Fonts\\face.ttf", L"C:\\windows\\Fonts\\face.ttf", false, Present(V1), Present(V2), CopyVerdict::kCopy, L"font", 0},
    {"font_bit_with_overwrite", 3, L"D:\\d\\Fonts\\face.ttf", L"C:\\windows\\Fonts\\face.ttf", false, Present(V1), Present(V2), CopyVerdict::kCopy, L"font", 0},
    // platform: the 64-bit part only under WOW64
    {"x64_folder_on_32_bit_skipped", 1, L"D:\\d\\Kestrel Deck\\x64\\codec.dll", L"C:\\Program Files\\Orvane\\Aurora Hall\\x64\\codec.dll", false, Present(V1), Present(V2), CopyVerdict::kSkip64Bit, L"64-bit", 0},
    {"x64_folder_under_wow64_copied", 1, L"D:\\d\\Kestrel Deck\\x64\\codec.dll", L"C:\\Program Files\\Orvane\\Aurora Hall\\X64\\codec.dll", true, Present(V1), Present(V2), CopyVerdict::kCopy, L"always overwrite", 0},
    {"x64_under_wow64_by_version", 0, L"D:\\d\\x64\\codec.dll", L"C:\\Program Files\\Orvane\\Aurora Hall\\x64\\codec.dll", true, Present(V1), Present(V2), CopyVerdict::kKeepNewer, L"installed file is newer", 2},
    {"x64_elsewhere_is_plain",       1, L"D:\\d\\x64\\codec.dll", L"C:\\Other\\x64\\codec.dll", false, Present(V1), Present(V2), CopyVerdict::kCopy, L"always overwrite", 0},
    {"driver64_on_32_bit_skipped",   1, L"D:\\d\\OrvaneASIODriver64.dll", L"C:\\windows\\system32\\OrvaneASIODriver64.dll", false, Present(V1), Present(V2), CopyVerdict::kSkip64Bit, L"64-bit", 0},
    {"driver64_under_wow64_copied",  1, L"D:\\d\\OrvaneASIODriver64.dll", L"C:\\windows\\system32\\OrvaneASIODriver64.dll", true, Present(V1), Present(V2), CopyVerdict::kCopy, L"always overwrite", 0},
    // run-time libraries go with their own copy, matched by file name
    {"runtime_library_skipped",      1, L"D:\\d\\Kestrel Deck\\ovimage.DLL", L"C:\\p\\ovimage.DLL", false, Present(V1), Present(V2), CopyVerdict::kSkipRuntimeLibrary, L"run-time library", 0},
    {"tools_library_skipped",        0, L"D:\\d\\Kestrel Deck\\OvTools.dll", L"C:\\p\\OvTools.dll", false, Present(V2), Present(V1), CopyVerdict::kSkipRuntimeLibrary, L"run-time library", 0},
    {"television_library_skipped",   1, L"D:\\d\\OvTelevision.dll", L"C:\\p\\OvTelevision.dll", false, Present(V1), Present(V2), CopyVerdict::kSkipRuntimeLibrary, L"run-time library", 0},
    {"name_containing_library_copied", 1, L"D:\\d\\MyOvImage.dll", L"C:\\p\\MyOvImage.dll", false, Present(V1), Present(V2), CopyVerdict::kCopy, L"always overwrite", 0},
    {"folder_named_like_library",    1, L"D:\\OvReader.dll\\a.txt", L"C:\\p\\a.txt", false, Present(V1), Present(V2), CopyVerdict::kCopy, L"always overwrite", 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, CopyDecisionTable, ::testing::ValuesIn(kDecisions),
                         [](const ::testing::TestParamInfo<DecisionCase>& info) { return std::string(info.param.name); });

// One path and the two kinds it is expected to have; a registrable file is reported through
// CopyDecision::registrable, as the next test shows.
struct KindCase {
    const wchar_t* path;
    bool versioned;
    bool registrable;
};

// The extension comes from the last path component only and matches in any letter case, so
// data.axe and b.dll.manifest are neither kind and a folder named x.dll does not count.
// OvShellExt.dll is versioned but not registrable in any letter case, while MyOvShellExt.dll is
// both, so the exclusion compares the whole file name. An empty path is neither kind.
TEST(CopyRules, FileKinds)
{
    const KindCase cases[] = {
        {L"C:\\a\\b.dll", true, true},        {L"C:\\a\\b.OCX", true, true},
        {L"C:\\a\\b.ax", true, true},         {L"C:\\a\\b.exe", true, false},
        {L"C:\\a\\data.axe", false, false},   {L"C:\\a\\b.dll.manifest", false, false},
        {L"C:\\x.dll\\b.txt", false, false},  {L"C:\\a\\OvShellExt.dll", true, false},
        {L"C:\\a\\ovshellext.DLL", true, false}, {L"C:\\a\\MyOvShellExt.dll", true, true},
        {L"b.dll", true, true},               {L"", false, false},
    };
    for (const KindCase& c : cases) {
        EXPECT_EQ(CopyRules::IsVersionedFile(c.path), c.versioned) << c.path;
        EXPECT_EQ(CopyRules::IsRegistrableComponent(c.path), c.registrable) << c.path;
    }
}

// The reader's table is empty, so each Decide here must finish without a version read, which mode
// 1 allows. The first request lies under kInstall in an x64 folder with wow64 set, so it is marked
// 64-bit, and a .ax file is registrable; the second is the excluded OvShellExt.dll with wow64 off.
TEST(CopyRules, DecisionCarriesRegistrationAndPlatform)
{
    TableReader reader;
    CopyRequest request{L"D:\\d\\x64\\codec.ax", OvString(kInstall) + L"x64\\codec.ax", kInstall, 1, true};
    CopyDecision d = CopyRules::Decide(request, reader);
    EXPECT_TRUE(d.is64Bit);
    EXPECT_TRUE(d.registrable);
    // Assignment replaces every field of the request, including the wow64 flag.
    request = {L"D:\\d\\OvShellExt.dll", OvString(kInstall) + L"OvShellExt.dll", kInstall, 1, false};
    d = CopyRules::Decide(request, reader);
    EXPECT_FALSE(d.is64Bit);
    EXPECT_FALSE(d.registrable);
    // An empty install directory does not make every "x64\" path 64-bit.
    EXPECT_FALSE(CopyRules::Is64BitFile(L"x64\\a.dll", L""));
}

// Each reading state maps to its own text, and a present value prints as four dot-separated
// numbers.
TEST(CopyRules, VersionDescriptions)
{
    EXPECT_STREQ(Present(V2).Describe(), L"2.0.0.17");
    EXPECT_STREQ(Of(State::kMissing).Describe(), L"missing");
    EXPECT_STREQ(Of(State::kNoResource).Describe(), L"none");
    EXPECT_STREQ(Of(State::kNotRead).Describe(), L"not compared");
    // The system's own text of the error.
    const OvString unreadable = Of(State::kUnreadable).Describe();
    // The length check proves that the system's message for the error is included beyond the bare
    // code.
    EXPECT_TRUE(unreadable.StartsWith(L"unreadable (")) << unreadable.c_str();
    EXPECT_NE(unreadable.Find(L"error 32"), -1);
    EXPECT_GT(unreadable.Length(), OvString(L"unreadable ((error 32))").Length());
}

// Kept verdicts carry their reason after the "kept:" prefix.
TEST(CopyRules, VerdictTexts)
{
    EXPECT_STREQ(CopyRules::VerdictText(CopyVerdict::kCopy), L"copied");
    EXPECT_STREQ(CopyRules::VerdictText(CopyVerdict::kKeepNewer), L"kept: installed file is newer");
}

}  // namespace
