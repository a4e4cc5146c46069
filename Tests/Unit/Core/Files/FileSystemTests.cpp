// File-system helpers on the real file system of the test prefix, in a folder made per test.

#include "Core/Text/OvStringNumbers.h"
#include "Tests/Support/ToolsFolder.h"

namespace {

// One row of a path table. name labels the test instance and is what PrintTo prints; input goes to
// the function under test; expected is the exact string it must return.
struct PathCase {
    const char* name;
    const wchar_t* input;
    const wchar_t* expected;
};

// Lets gtest show a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class TrailingBackslashTest : public ::testing::TestWithParam<PathCase> {};
TEST_P(TrailingBackslashTest, Table)
{
    EXPECT_STREQ(EnsureTrailingBackslash(GetParam().input).c_str(), GetParam().expected);
}
// An empty path stays empty, and a missing backslash is added. A trailing run of backslashes
// shrinks to one. A path of only two backslashes keeps both, while three shrink to one.
const PathCase kTrailing[] = {
    {"Empty", L"", L""},
    {"Appended", L"C:\\Temp", L"C:\\Temp\\"},
    {"Kept", L"C:\\Temp\\", L"C:\\Temp\\"},
    {"RunCutToOne", L"C:\\Temp\\\\\\", L"C:\\Temp\\"},
    {"TwoBackslashesStay", L"\\\\", L"\\\\"},
    {"OneBackslash", L"\\", L"\\"},
    {"ThreeBackslashes", L"\\\\\\", L"\\"},
};
// Each instance is named after its row, so a failure reads as
// Paths/TrailingBackslashTest.Table/RunCutToOne.
INSTANTIATE_TEST_SUITE_P(Paths, TrailingBackslashTest, ::testing::ValuesIn(kTrailing),
                         [](const auto& info) { return std::string(info.param.name); });

class MakeValidPathTest : public ::testing::TestWithParam<PathCase> {};
TEST_P(MakeValidPathTest, Table)
{
    EXPECT_STREQ(MakeValidPath(GetParam().input).c_str(), GetParam().expected);
}
// Forbidden characters such as '/', '*', '|' and a colon after the drive become '_', and control
// characters become blanks. Blanks and dots next to a backslash are trimmed, which is why '..'
// vanishes instead of climbing. A leading pair of backslashes and the long-path prefix survive,
// and a bare drive gains its backslash.
const PathCase kValid[] = {
    {"ForbiddenCharacters", L"c:temp/a*b.txt", L"c:\\temp_a_b.txt"},
    {"BlanksAndDotsAroundBackslashes", L"  C:\\dir \\ sub.\\file.txt ", L"C:\\dir\\sub\\file.txt"},
    {"ParentComponentShrinks", L"C:\\a\\..\\b", L"C:\\a\\b"},
    {"RunsOfBackslashes", L"C:\\\\a\\\\\\b", L"C:\\a\\b"},
    {"NetworkPairKept", L"\\\\server\\\\share\\x", L"\\\\server\\share\\x"},
    {"ControlCharacters", L"C:\\a\tb\x01.txt", L"C:\\a b .txt"},
    {"DriveAlone", L"D:", L"D:\\"},
    {"LongPrefixKept", L"\\\\?\\C:\\x|y", L"\\\\?\\C:\\x_y"},
    {"ColonLaterReplaced", L"C:\\a:b", L"C:\\a_b"},
};
INSTANTIATE_TEST_SUITE_P(Paths, MakeValidPathTest, ::testing::ValuesIn(kValid),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MakeValidPathLongTest, OnlyTheTitleIsShortened)
{
    OvString folder(L"C:\\");
    while (folder.Length() < 200) folder += L"folder\\";
    OvString title;
    while (title.Length() < 100) title += L"t";
    OvString valid = MakeValidPath(folder + title + L".mp3");
    // The folder is 3 + 29 * 7 = 206 characters, so the title is cut to 252 - 206 - 4 = 42
    // characters before '.mp3'. The folder part is kept as it was.
    EXPECT_EQ(valid.Length(), 252);
    EXPECT_TRUE(valid.StartsWith(folder));
    EXPECT_TRUE(valid.EndsWith(L"t.mp3"));
    // A title that would shrink to a single character stays whole.
    OvString deep(L"C:\\");
    while (deep.Length() < 260) deep += L"f\\";
    // The folder alone is 3 + 129 * 2 = 261 characters, already past 252, so there is no room to
    // shorten 'ab' usefully and the path comes back unchanged.
    EXPECT_STREQ(MakeValidPath(deep + L"ab.txt").c_str(), (deep + L"ab.txt").c_str());
}

TEST(FormatSizeTest, ScalesToTheLargestUnitReached)
{
    // The separator comes from GetDecimalSeparator, so the expected strings are built with it
    // instead of a fixed '.'.
    const wchar_t separator[] = {GetDecimalSeparator(), 0};
    const OvString point(separator);
    EXPECT_STREQ(FormatSize(0).c_str(), L"0 bytes");
    EXPECT_STREQ(FormatSize(1023).c_str(), L"1023 bytes");
    EXPECT_STREQ(FormatSize(1024).c_str(), (L"1" + point + L"0 KB").c_str());
    EXPECT_STREQ(FormatSize(1536).c_str(), (L"1" + point + L"5 KB").c_str());
    // In this table, values of 100 or more in their unit show no decimal (150 MB, 8192 PB, 1023
    // bytes), while smaller ones show one (1.0 KB, 1.5 KB, 3.0 PB).
    EXPECT_STREQ(FormatSize(150ll << 20).c_str(), L"150 MB");
    EXPECT_STREQ(FormatSize(-2048).c_str(), (L"-2" + point + L"0 KB").c_str());
    EXPECT_STREQ(FormatSize(3ll << 50).c_str(), (L"3" + point + L"0 PB").c_str());
    // INT64_MIN is -2^63 = -8192 * 2^50 bytes, exactly -8192 PB. PB is the largest unit, so the
    // number is not scaled further.
    EXPECT_STREQ(FormatSize(INT64_MIN).c_str(), L"-8192 PB");
}

// changed is what MakeAbsolutePath must return: true when it rewrote relative in place against
// base, false when it left the text alone.
struct AbsoluteCase {
    const char* name;
    const wchar_t* base;
    const wchar_t* relative;
    bool changed;
    const wchar_t* expected;
};

void PrintTo(const AbsoluteCase& c, std::ostream* os) { *os << c.name; }

class MakeAbsolutePathTest : public ::testing::TestWithParam<AbsoluteCase> {};
TEST_P(MakeAbsolutePathTest, Table)
{
    const AbsoluteCase& c = GetParam();
    OvString relative(c.relative);
    EXPECT_EQ(MakeAbsolutePath(c.base, relative), c.changed);
    EXPECT_STREQ(relative.c_str(), c.expected);
}
// A base naming a file resolves beside it, yet C:\Music without a trailing backslash still counts
// as the folder. '..' steps stop at the drive or the share root, and a leading backslash starts at
// the drive. Already absolute paths, a URL base and an empty base return false and leave the text
// unchanged.
const AbsoluteCase kAbsolute[] = {
    {"BesideAFile", L"C:\\Music\\list.m3u", L"Rock\\song.mp3", true, L"C:\\Music\\Rock\\song.mp3"},
    {"InAFolder", L"C:\\Music\\", L"song.mp3", true, L"C:\\Music\\song.mp3"},
    {"FolderWithoutBackslash", L"C:\\Music", L"song.mp3", true, L"C:\\Music\\song.mp3"},
    {"ParentSteps", L"C:\\a\\b\\c\\", L"..\\..\\x.txt", true, L"C:\\a\\x.txt"},
    {"ParentStepsStopAtTheRoot", L"C:\\a\\", L"..\\..\\..\\x.txt", true, L"C:\\x.txt"},
    {"FromTheRoot", L"C:\\a\\b\\", L"\\x\\y", true, L"C:\\x\\y"},
    {"ShareRoot", L"\\\\server\\share\\dir\\", L"..\\..\\f", true, L"\\\\server\\share\\f"},
    {"AlreadyAbsolute", L"C:\\a\\", L"D:\\b", false, L"D:\\b"},
    {"AlreadyNetwork", L"C:\\a\\", L"\\\\s\\x", false, L"\\\\s\\x"},
    {"UrlBase", L"http://host/a/", L"b", false, L"b"},
    {"EmptyBase", L"", L"b", false, L"b"},
};
INSTANTIATE_TEST_SUITE_P(Paths, MakeAbsolutePathTest, ::testing::ValuesIn(kAbsolute),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IsAbsoluteLocalPathTest, DrivesAndShares)
{
    // Only a drive with a backslash, the long-path prefix or a server-and-share path count. A
    // drive-relative path, three leading backslashes, a plain relative path and an empty string do
    // not.
    EXPECT_TRUE(IsAbsoluteLocalPath(L"C:\\"));
    EXPECT_TRUE(IsAbsoluteLocalPath(L"\\\\?\\C:\\long"));
    EXPECT_TRUE(IsAbsoluteLocalPath(L"\\\\server\\share"));
    EXPECT_FALSE(IsAbsoluteLocalPath(L"C:relative"));
    EXPECT_FALSE(IsAbsoluteLocalPath(L"\\\\\\x"));
    EXPECT_FALSE(IsAbsoluteLocalPath(L"folder\\file"));
    EXPECT_FALSE(IsAbsoluteLocalPath(L""));
}

// A folder path of about 300 characters: "C:\" and pieces of 40 letters.
OvString LongFolder(const wchar_t* root)
{
    OvString folder(root);
    // Each piece is 41 characters, 40 letters plus the backslash. From "C:\" the loop stops at 3 +
    // 8 * 41 = 331 characters; from the 15-character share root it stops at 15 + 7 * 41 = 302. The
    // letter changes with each piece.
    for (int piece = 0; folder.Length() < 300; ++piece) {
        for (int i = 0; i < 40; ++i) folder += static_cast<wchar_t>(L'a' + piece % 26);
        folder += L'\\';
    }
    return folder;
}

// Windows does not resolve "." and ".." behind the "\\?\" prefix: the path text must be resolved
// before the prefix goes on.
TEST(LongPathTest, DotStepsAreResolvedBeforeThePrefix)
{
    const OvString deep = LongFolder(L"C:\\");
    EXPECT_STREQ(WithLongPathPrefix(deep + L"a\\..\\b\\.\\c.txt").c_str(), (L"\\\\?\\" + deep + L"b\\c.txt").c_str());
    // 'x\..' undoes x, and the second '..' removes the last piece of deep, which is 41 characters
    // with its backslash, hence Left(Length - 41).
    EXPECT_STREQ(WithLongPathPrefix(deep + L"x\\..\\..\\").c_str(),
                 (L"\\\\?\\" + deep.Left(deep.Length() - 41)).c_str());
    // ".." never climbs above the drive or the share.
    const OvString many = deep + L"..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\" + deep.Mid(3);
    EXPECT_STREQ(WithLongPathPrefix(many).c_str(), (L"\\\\?\\" + deep).c_str());
    const OvString share = LongFolder(L"\\\\server\\share\\");
    EXPECT_STREQ(WithLongPathPrefix(share + L"..\\..\\..\\..\\..\\..\\..\\..\\" + share.Mid(15) + L"f").c_str(),
                 (L"\\\\?\\UNC\\server\\share\\" + share.Mid(15) + L"f").c_str());
    // Full paths of any length come out resolved.
    EXPECT_STREQ(GetFullPath(deep + L"a\\..\\b").c_str(), (deep + L"b").c_str());
    EXPECT_STREQ(GetFullPath(L"C:\\one\\..\\two").c_str(), L"C:\\two");
}

// The tools library loaded (its folder tests), files in the fixture's folder.
class FileSystemTest : public ToolsFolderTest {
protected:
    void SetUp() override
    {
        ToolsFolderTest::SetUp();
        root_ = folder_ + L"files\\";
        ASSERT_TRUE(CreateDirectoryW(root_, nullptr));
        ASSERT_TRUE(LoadToolsModule(folder_));
    }
    static void Write(const OvString& path, const char* text) { WriteText(path, text); }
    static std::string Read(const OvString& path) { return ReadText(path); }
    int CountFiles()
    {
        int count = 0;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(root_ + L"*.txt", &found);
        // The early return is needed because the do-while counts the first match before calling
        // FindNextFileW; without it a failed search would count as 1.
        if (search == INVALID_HANDLE_VALUE) return 0;
        do ++count;
        while (FindNextFileW(search, &found));
        FindClose(search);
        return count;
    }
    OvString root_;
};

// A free name comes back as it is. Otherwise ' (n)' goes before the extension with the first free
// n, while a name already ending in '(n)' without a space has its number raised (report(3) ->
// report(4)). '(05)' and '(99999)' are not taken as counters and get ' (1)'.
TEST_F(FileSystemTest, MakeUnusedNameCounts)
{
    EXPECT_STREQ(MakeUnusedName(root_ + L"report.txt").c_str(), (root_ + L"report.txt").c_str());
    Write(root_ + L"report.txt", "a");
    EXPECT_STREQ(MakeUnusedName(root_ + L"report.txt").c_str(), (root_ + L"report (1).txt").c_str());
    Write(root_ + L"report (1).txt", "a");
    EXPECT_STREQ(MakeUnusedName(root_ + L"report.txt").c_str(), (root_ + L"report (2).txt").c_str());
    Write(root_ + L"report(3).txt", "a");
    EXPECT_STREQ(MakeUnusedName(root_ + L"report(3).txt").c_str(), (root_ + L"report(4).txt").c_str());
    Write(root_ + L"take(05).txt", "a");
    EXPECT_STREQ(MakeUnusedName(root_ + L"take(05).txt").c_str(), (root_ + L"take(05) (1).txt").c_str());
    Write(root_ + L"big(99999).txt", "a");
    EXPECT_STREQ(MakeUnusedName(root_ + L"big(99999).txt").c_str(), (root_ + L"big(99999) (1).txt").c_str());
    // The extension is the file's, not the folder's.
    ASSERT_TRUE(CreateDirectoryW(root_ + L"v1.2", nullptr));
    Write(root_ + L"v1.2\\notes", "a");
    EXPECT_STREQ(MakeUnusedName(root_ + L"v1.2\\notes").c_str(), (root_ + L"v1.2\\notes (1)").c_str());
}

TEST_F(FileSystemTest, SafeReplaceFilePutsTheReplacementInPlace)
{
    Write(root_ + L"target.txt", "old");
    Write(root_ + L"new.txt", "new");
    // A read-only target must still be replaced.
    SetFileAttributesW(root_ + L"target.txt", FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(SafeReplaceFile(root_ + L"target.txt", root_ + L"new.txt"));
    EXPECT_EQ(Read(root_ + L"target.txt"), "new");
    EXPECT_EQ(CountFiles(), 1) << "the saved original and the replacement are gone";

    Write(root_ + L"fresh.txt", "fresh");
    // A missing target is no error: the replacement simply takes its name.
    EXPECT_TRUE(SafeReplaceFile(root_ + L"absent.txt", root_ + L"fresh.txt"));
    EXPECT_EQ(Read(root_ + L"absent.txt"), "fresh");
}

TEST_F(FileSystemTest, SafeReplaceFileFailuresLoseNothing)
{
    Write(root_ + L"target.txt", "original");
    // Missing replacement: the target is untouched.
    EXPECT_FALSE(SafeReplaceFile(root_ + L"target.txt", root_ + L"missing.txt"));
    EXPECT_EQ(Read(root_ + L"target.txt"), "original");

    // The replacement cannot be moved (held open): the original is back under its name.
    Write(root_ + L"busy.txt", "replacement");
    // Shared for reading only, so busy.txt cannot be moved or deleted while this handle is open.
    HANDLE busy = CreateFileW(root_ + L"busy.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(busy, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(SafeReplaceFile(root_ + L"target.txt", root_ + L"busy.txt"));
    CloseHandle(busy);
    EXPECT_EQ(Read(root_ + L"target.txt"), "original");
    // Nothing is left behind under target (1).txt after the failure.
    EXPECT_EQ(Read(root_ + L"target (1).txt"), "<missing>");
}

// Each replacement names Same.txt itself: by the exact name, in other letter case, or through
// '.\'. Each must be refused with the file kept and no extra file made, so the comparison has to
// ignore case and resolve dot steps.
TEST_F(FileSystemTest, SafeReplaceFileRefusesTheFileItselfAndTouchesNothing)
{
    Write(root_ + L"Same.txt", "kept");
    struct Case {
        const char* name;
        OvString replacement;
    } cases[] = {{"same name", root_ + L"Same.txt"},
                 {"other letter case", root_ + L"SAME.TXT"},
                 {"through a dot step", root_ + L".\\same.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(SafeReplaceFile(root_ + L"Same.txt", c.replacement));
        EXPECT_EQ(Read(root_ + L"Same.txt"), "kept");
        EXPECT_EQ(CountFiles(), 1);
    }
}

TEST_F(FileSystemTest, CreateDirectoryPathBuildsTheMissingFolders)
{
    const OvString deep = root_ + L"a\\b\\c\\";
    // The second argument asks for a write test. An existing folder still counts as success
    // without it.
    EXPECT_TRUE(CreateDirectoryPath(deep, true));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_TRUE(CreateDirectoryPath(deep, false)) << "an existing folder";

    // Beyond 260 characters.
    OvString longFolder = root_;
    while (longFolder.Length() < 300) longFolder += L"long folder name\\";
    EXPECT_TRUE(CreateDirectoryPath(longFolder, true));
    EXPECT_TRUE(DirectoryExists(longFolder));
    Write(longFolder + L"file.txt", "x");
    EXPECT_TRUE(FileExists(longFolder + L"file.txt"));
    EXPECT_EQ(GetLocalFileSize(longFolder + L"file.txt"), 1);
    EXPECT_TRUE(OvDeleteFile(longFolder + L"file.txt"));
}

TEST_F(FileSystemTest, CreateDirectoryPathRefusals)
{
    Write(root_ + L"file.txt", "x");
    EXPECT_FALSE(CreateDirectoryPath(root_ + L"file.txt\\sub\\", false)) << "below a file";
    EXPECT_FALSE(CreateDirectoryPath(L"Q:\\no drive\\", false)) << "unreachable drive";
    EXPECT_FALSE(CreateDirectoryPath(L"", false));
    // A relative path passes without the write test because nothing is created, and fails with it.
    // After UnloadProductLibraries, creation and FolderExists both fail because the folder test
    // goes through the tools library.
    EXPECT_TRUE(CreateDirectoryPath(L"relative\\folder", false)) << "not created, no write test";
    EXPECT_FALSE(CreateDirectoryPath(L"relative\\folder", true));
    EXPECT_FALSE(DirectoryExists(L"relative"));
    UnloadProductLibraries(true);
    EXPECT_FALSE(CreateDirectoryPath(root_ + L"x\\", false)) << "no tools library";
    EXPECT_FALSE(DirectoryExists(root_ + L"x\\"));
    EXPECT_FALSE(FolderExists(root_)) << "folder test needs the tools library";
}

TEST_F(FileSystemTest, WritableFoldersAndFreeSpace)
{
    EXPECT_TRUE(IsDirectoryWritable(root_));
    EXPECT_FALSE(IsDirectoryWritable(root_ + L"missing\\"));
    int64_t free = 0, total = 0, totalFree = 0;
    // A bare drive letter and a folder that does not exist yet both succeed. An empty path and the
    // unreachable Q: drive fail.
    EXPECT_TRUE(GetFreeDiskSpace(L"C", &free, &total, &totalFree));
    EXPECT_GT(total, 0);
    EXPECT_TRUE(GetFreeDiskSpace(root_ + L"not\\yet\\made\\", &free, &total, &totalFree));
    EXPECT_FALSE(GetFreeDiskSpace(L"", &free, &total, &totalFree));
    EXPECT_FALSE(GetFreeDiskSpace(L"Q:\\x", &free, &total, &totalFree));
}

}  // namespace
