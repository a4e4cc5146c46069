// The tools library's zip extraction: archives of Python's zipfile and of the zip program give
// exactly their files; hostile and damaged archives are refused without writing anything,
// inside or outside the target; a seeded fuzz of damaged archives keeps both rules.

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvStringFormat.h"
#include "Product/OvTools/ZipReader.h"
#include "Tests/Support/BuildPaths.h"
#include "Tests/Support/FileBytes.h"
#include "Tests/Support/ToolsLoaded.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>

namespace {

using Tree = std::map<std::wstring, std::string>;   // relative path (lower case) -> bytes, "<folder>"

// Lists a folder, whose path must end with a backslash, into the tree. Keys are lower-case paths
// relative to the first folder. Folders get a trailing backslash and the value "<folder>"; files
// map to their bytes. A folder that cannot be searched adds nothing, so a missing target gives an
// empty tree.
void ListTree(const OvString& folder, const std::wstring& prefix, Tree& tree)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(WithLongPathPrefix(folder + L"*"), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring key = prefix + name;
        // Lower-casing makes the comparison independent of the letter case the extractor wrote.
        for (wchar_t& c : key) c = static_cast<wchar_t>(towlower(c));
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            tree[key + L"\\"] = "<folder>";
            ListTree(folder + name.c_str() + L"\\", prefix + name + L"\\", tree);
        } else {
            tree[key] = ReadWholeFile(folder + name.c_str());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

Tree ListTree(const OvString& folder)
{
    Tree tree;
    ListTree(folder, L"", tree);
    return tree;
}

// Builds the path <fixtures>\<kind>\<name>.zip; Expected below returns a folder path with a
// trailing backslash, as ListTree needs.
OvString Fixture(const wchar_t* kind, const std::string& name)
{
    return BuildFile(OV_ZIP_FIXTURES) + L"\\" + kind + L"\\" + OvString::FromNarrow(name.c_str()) + L".zip";
}

OvString Expected(const std::string& name)
{
    return BuildFile(OV_ZIP_FIXTURES) + L"\\expected\\" + OvString::FromNarrow(name.c_str()) + L"\\";
}

class ZipReaderTest : public ToolsLoadedTest {
protected:
    void SetUp() override
    {
        ToolsLoadedTest::SetUp();
        // Stops here if the base fixture failed, since folder_ may then be unusable.
        if (HasFatalFailure()) return;
        root_ = folder_ + L"Zip\\";
        // CreateDirectoryW fails if Zip already exists, so the test starts from a folder it
        // created itself.
        ASSERT_TRUE(CreateDirectoryW(root_, nullptr));
        IOvTools* tools = GetToolsInterface(false);
        archives_ = tools ? tools->GetArchives() : nullptr;
        ASSERT_NE(archives_, nullptr);
    }

    OvString root_;
    IOvArchiveService* archives_ = nullptr;
};

// Every good archive gives exactly its files and folders, byte for byte.
class GoodArchiveTest : public ZipReaderTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(GoodArchiveTest, GivesExactlyItsFiles)
{
    const OvString target = root_ + L"out\\";
    // The third argument true keeps the archive's folders; the flat test below passes false.
    ASSERT_TRUE(archives_->ExtractZip(Fixture(L"good", GetParam()), target, true));
    const Tree expected = ListTree(Expected(GetParam()));
    // Guards against an empty or missing expected folder, which would compare equal to a failed
    // extraction.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ListTree(target), expected);
}

INSTANTIATE_TEST_SUITE_P(Writers, GoodArchiveTest,
                         ::testing::Values("python-mixed", "python-small", "python-utf8", "zip-deflated", "zip-stored"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST_F(ZipReaderTest, WithoutFoldersEveryFileLandsInTheTarget)
{
    const OvString target = root_ + L"flat\\";
    ASSERT_TRUE(archives_->ExtractZip(Fixture(L"good", "zip-deflated"), target, false));
    const OvString expected = Expected("zip-deflated");
    const Tree want = {{L"readme.txt", ReadWholeFile(expected + L"readme.txt")},
                       {L"empty.txt", ""},
                       {L"stored.bin", ReadWholeFile(expected + L"data\\stored.bin")},
                       {L"big.txt", ReadWholeFile(expected + L"data\\deep\\big.txt")}};
    EXPECT_EQ(ListTree(target), want);
}

// A refused archive writes nothing: the target keeps only what it held, nothing appears beside
// it or above it, and the log says why.
class HostileArchiveTest : public ZipReaderTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(HostileArchiveTest, IsRefusedAndWritesNothing)
{
    const OvString parent = root_ + L"a\\";
    const OvString target = parent + L"out\\";
    ASSERT_TRUE(CreateDirectoryW(parent, nullptr));
    ASSERT_TRUE(CreateDirectoryW(target, nullptr));
    WriteWholeFile(target + L"keep.txt", "kept");
    LogReader log;

    EXPECT_FALSE(archives_->ExtractZip(Fixture(L"hostile", GetParam()), target, true));
    // Listing root_ as a whole catches anything written beside or above the target, not just
    // inside it.
    const Tree left = {{L"a\\", "<folder>"}, {L"a\\out\\", "<folder>"}, {L"a\\out\\keep.txt", "kept"}};
    EXPECT_EQ(ListTree(root_), left);
    // Checks where an absolute name could land: the root of drive C and the root of the current
    // drive.
    EXPECT_FALSE(FileExists(L"C:\\evil.txt"));
    EXPECT_FALSE(FileExists(GetFolderOfPath(GetFullPath(L"\\evil.txt")) + L"evil.txt"));
    const auto lines = log.Texts(L"ArchiveService::ExtractZip");
    // A refusal logs exactly one line from ExtractZip, and that line contains "refused: ".
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].Find(L"refused: "), -1) << lines[0].c_str();
}

INSTANTIATE_TEST_SUITE_P(
    Archives, HostileArchiveTest,
    ::testing::Values("name-dotdot", "name-nested-dotdot", "name-backslash-dotdot", "name-absolute",
                      "name-absolute-backslash", "name-drive", "name-drive-relative", "name-unc", "name-stream",
                      "name-dot-blank", "name-trailing-dot", "name-device", "name-empty-step", "name-control",
                      "python-slip", "symlink", "size-understated", "size-over-limit", "overlap", "crc", "encrypted",
                      "method", "local-name", "deflate-cut", "truncated-half", "truncated-end", "not-zip",
                      "directory-offset"),
    [](const auto& info) {
        std::string name = info.param;
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

TEST_F(ZipReaderTest, TheSizeLimitRefusesBeforeWriting)
{
    ZipReader::Limits limits;
    // With a total of 512 KiB, python-mixed fails. The empty root_ shows that not even the target
    // folder was created before the limit was checked.
    limits.totalBytes = 512 * 1024;
    ZipReader reader(limits);
    const OvString target = root_ + L"limited\\";
    EXPECT_FALSE(reader.Extract(Fixture(L"good", "python-mixed"), target, true));
    EXPECT_NE(reader.Error().Find(L"limit"), -1) << reader.Error().c_str();
    EXPECT_TRUE(ListTree(root_).empty());

    ZipReader unlimited;
    EXPECT_TRUE(unlimited.Extract(Fixture(L"good", "python-mixed"), target, true)) << unlimited.Error().c_str();
    // With the default limits, the same archive extracts its 4 files.
    EXPECT_EQ(unlimited.FileCount(), 4);
}

TEST(ZipEntryNames, RefusesWhatCouldLeaveTheTarget)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* relative;   // null: refused
    };
    const Case cases[] = {
        {L"a.txt", L"a.txt"},
        {L"dir/sub/a.txt", L"dir\\sub\\a.txt"},
        {L"dir\\a.txt", L"dir\\a.txt"},
        {L"./dir/./a.txt", L"dir\\a.txt"},
        {L"dir/", L"dir"},
        {L"M\u00fcsik/\u00fc.txt", L"M\u00fcsik\\\u00fc.txt"},
        {L"..a/b..c.txt", L"..a\\b..c.txt"},
        {L"", nullptr},
        {L"../a.txt", nullptr},
        {L"dir/../../a.txt", nullptr},
        {L"dir/..", nullptr},
        {L"..\\a.txt", nullptr},
        {L"/a.txt", nullptr},
        {L"\\a.txt", nullptr},
        {L"\\\\server\\share\\a.txt", nullptr},
        {L"C:/a.txt", nullptr},
        {L"C:a.txt", nullptr},
        {L"a.txt:stream", nullptr},
        {L"dir//a.txt", nullptr},
        {L".. /a.txt", nullptr},
        {L"dir./a.txt", nullptr},
        {L"a.txt ", nullptr},
        {L"CON", nullptr},
        {L"dir/nul.txt", nullptr},
        {L"com1", nullptr},
        {L"LPT9.log", nullptr},
        {L"a\x01.txt", nullptr},
        {L"a?.txt", nullptr},
        {L"a*.txt", nullptr},
    };
    for (const Case& c : cases) {
        OvString relative, error;
        const bool ok = ZipReader::CheckEntryName(c.name, relative, error);
        EXPECT_EQ(ok, c.relative != nullptr) << "name: " << OvString(c.name).c_str();
        // An accepted name must give exactly the expected relative path; a refused name must come
        // with an error text.
        if (ok && c.relative) {
            EXPECT_STREQ(relative.c_str(), c.relative);
        } else {
            EXPECT_FALSE(error.IsEmpty());
        }
    }
}

// Damaged copies of a good archive: each either gives exactly the original files or is refused
// with nothing written; nothing ever appears outside the target.
TEST_F(ZipReaderTest, SeededFuzzOfDamagedArchives)
{
    const std::string original = ReadWholeFile(Fixture(L"good", "python-small"));
    ASSERT_GT(original.size(), 100u);
    const Tree expected = ListTree(Expected("python-small"));
    const OvString archive = folder_ + L"fuzz.zip";
    const OvString target = root_ + L"out\\";
    // The fixed seed makes the 400 rounds repeat identically, so a failing round number can be
    // reproduced.
    std::mt19937 random(20261213);
    int succeeded = 0, refused = 0;
    for (int round = 0; round < 400; ++round) {
        std::string data = original;
        // The six kinds are: a random byte, one flipped bit, truncation at the position (keeping
        // at least one byte), four 0xFF bytes, an insertion of 1 to 8 copies of a random byte, and
        // a random byte 4 to 43 bytes after a "PK" signature.
        const int kind = static_cast<int>(random() % 6);
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % data.size();
            switch (kind) {
            case 0: data[at] = static_cast<char>(random()); break;
            case 1: data[at] = static_cast<char>(data[at] ^ (1 << (random() % 8))); break;
            // Keeping at least one byte keeps data.size() above zero for the next random() %
            // data.size().
            case 2: data.resize(std::max<size_t>(1, at)); break;
            case 3:
                for (size_t i = at; i < std::min(data.size(), at + 4); ++i) data[i] = '\xFF';
                break;
            case 4: data.insert(at, 1 + random() % 8, static_cast<char>(random())); break;
            default: {
                // A field of a header: next to a "PK" signature.
                const size_t pk = data.find("PK", at);
                const size_t field = (pk == std::string::npos ? data.rfind("PK") : pk) + 4 + random() % 40;
                // The position is checked because it can fall past the end of the data.
                if (field < data.size()) data[field] = static_cast<char>(random());
            }
            }
        }
        WriteWholeFile(archive, data);
        ZipReader reader;
        const bool ok = reader.Extract(archive, target, true);
        // root_ is listed rather than the target, so that writes beside the target are caught too.
        const Tree tree = ListTree(root_);
        if (ok) {
            ++succeeded;
            Tree inside;
            for (const auto& [name, bytes] : tree) {
                ASSERT_EQ(name.rfind(L"out\\", 0), 0u) << "round " << round << ": written outside the target";
                // substr(4) drops the "out\" prefix, so the keys match those of the expected tree.
                if (name != L"out\\") inside[name.substr(4)] = bytes;
            }
            ASSERT_EQ(inside, expected) << "round " << round;
            // The target is removed after a success, so the next round starts from an empty root_.
            ASSERT_TRUE(DeleteDirectory(target, nullptr, nullptr));
            RemoveDirectoryW(target);
        } else {
            ++refused;
            ASSERT_TRUE(tree.empty()) << "round " << round << ": a refused archive left files; "
                                      << reader.Error().c_str();
            ASSERT_FALSE(reader.Error().IsEmpty());
        }
    }
    // Both outcomes occur (the mutations are not all harmless nor all fatal).
    EXPECT_GT(succeeded, 0);
    // More than 100 of the 400 rounds must be refused.
    EXPECT_GT(refused, 100);
}

}  // namespace
