/*
 * Checks how the installer finds its support files and reads Install.xml, working in a private
 * folder tree under the temporary folder with the installer's folder pointed at "dist\".
 * InstallFolderTest builds and removes the tree and resets the shared InstallConfig around each
 * test. Its helpers write UTF-8 files and print paths relative to the tree's root. The
 * support-file tests register folders in InstallConfig().supportFolders and query FindSupportFile
 * and FindSupportFiles. The Install.xml tests run one case per table row through ReadInstallXml.
 * They then compare the support folders, downgrade flag, bundled media and library folders it
 * leaves in InstallConfig.
 */
#include "Install/InstallConfiguration.h"
#include "Core/Files/OvFileSystem.h"
#include "Core/Text/OvStringFormat.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Wraps setting elements in an OvIC root of version 1 with a Settings element, by joining wide
// string literals.
#define OVIC_SETTINGS(settings) L"<OvIC version=\"1\"><Settings>" settings L"</Settings></OvIC>"

namespace {

// Maps each non-ASCII character to '?', so paths print in test messages and compare against plain
// strings. For example, "Übung 中" becomes "?bung ?".
std::string Narrow(const OvString& text)
{
    std::string out;
    for (int i = 0; i < text.Length(); ++i) out += text[i] < 128 ? static_cast<char>(text[i]) : '?';
    return out;
}

// Deletes a folder tree bottom-up, skipping "." and "..". It uses long-path prefixes so trees
// deeper than MAX_PATH go too. The folder must end in a backslash. Failures are ignored, so a
// missing tree is fine.
void DeleteTree(const OvString& folder)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(WithLongPathPrefix(folder + L"*"), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const OvString name(data.cFileName);
            if (name.Equals(L".") || name.Equals(L"..")) continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteTree(folder + name + L"\\");
            else
                DeleteFileW(WithLongPathPrefix(folder + name));
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(WithLongPathPrefix(folder));
}

// A private folder tree under the temporary folder, with the installer's folder "dist\" in it.
class InstallFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Names the tree from the process id and test name. Parameterized names contain '/', which
        // becomes '-' so the name is a valid folder name.
        OvString name = OvString(L"OvInstallXml ") + OvFormat(L"%d ", static_cast<int64_t>(GetCurrentProcessId()));
        for (const char* p = info->name(); *p; ++p) name += static_cast<wchar_t>(*p == '/' ? '-' : *p);
        root_ = EnsureTrailingBackslash(OvString(temp) + name);
        // Removes anything a crashed earlier run left, so CreateDirectoryW succeeds.
        DeleteTree(root_);
        ASSERT_TRUE(CreateDirectoryW(root_, nullptr));
        MakeFolder(L"dist");
        dist_ = root_ + L"dist\\";
        InstallConfig() = InstallConfiguration();
        SetInstallerFolderOverride(dist_);
    }

    void TearDown() override
    {
        // Undoes both before deleting the tree, so later tests don't see this tree's paths.
        SetInstallerFolderOverride(L"");
        InstallConfig() = InstallConfiguration();
        DeleteTree(root_);
    }

    void MakeFolder(const wchar_t* relative)
    {
        // The long-path prefix lets the deep test create folders past MAX_PATH.
        ASSERT_TRUE(CreateDirectoryW(WithLongPathPrefix(root_ + relative), nullptr)) << Narrow(root_ + relative);
    }

    // Writes the text as UTF-8 (with a byte-order mark when asked).
    void WriteFile(const wchar_t* relative, const std::wstring& text, bool byteOrderMark = false)
    {
        std::string bytes = byteOrderMark ? "\xEF\xBB\xBF" : "";
        // Empty text writes only the mark, if one was asked for. The first conversion call gives
        // the byte count and the second fills the buffer.
        if (!text.empty()) {
            const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                              nullptr, nullptr);
            std::string utf8(static_cast<size_t>(n), '\0');
            WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), n, nullptr,
                                nullptr);
            bytes += utf8;
        }
        HANDLE file =
            CreateFileW(WithLongPathPrefix(root_ + relative), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        // Checked after CloseHandle so a failed assertion doesn't leave the handle open.
        ASSERT_EQ(written, bytes.size());
    }

    // The path relative to the tree's root ("" for paths outside it).
    std::string Relative(const OvString& path) const
    {
        // Matches the root without regard to case. For example, root_ + "one\setup.dat" gives
        // "one\setup.dat".
        return path.StartsWithNoCase(root_) ? Narrow(path.Mid(root_.Length())) : "outside: " + Narrow(path);
    }

    std::vector<std::string> SupportFolders() const
    {
        std::vector<std::string> folders;
        // In the configuration's order, which is the order searches go through them.
        for (const OvString& f : InstallConfig().supportFolders) folders.push_back(Relative(f));
        return folders;
    }

    OvString root_;
    OvString dist_;
};

// Support-file look-ups.

class SupportFileTest : public InstallFolderTest {
protected:
    void SetUp() override
    {
        InstallFolderTest::SetUp();
        // Two support folders, "one" and "two". "two" has nested and sibling subfolders for the
        // recursive search.
        for (const wchar_t* folder : {L"one", L"two", L"two\\sub", L"two\\sub\\deeper", L"two\\other"})
            MakeFolder(folder);
        InstallConfig().supportFolders.Add(root_ + L"one\\");
        InstallConfig().supportFolders.Add(root_ + L"two\\");
    }
};

TEST_F(SupportFileTest, FirstFolderWithoutExistenceFirstFileWithIt)
{
    WriteFile(L"two\\setup.dat", L"x");
    // With existence required, the first folder holding the file wins. Without it, the path is
    // built in the first folder whether the file exists there or not.
    EXPECT_EQ(Relative(FindSupportFile(L"setup.dat", true)), "two\\setup.dat");
    EXPECT_EQ(Relative(FindSupportFile(L"setup.dat", false)), "one\\setup.dat");
    WriteFile(L"one\\setup.dat", L"x");
    EXPECT_EQ(Relative(FindSupportFile(L"setup.dat", true)), "one\\setup.dat");
    EXPECT_EQ(Relative(FindSupportFile(L"sub\\missing.dat", false)), "one\\sub\\missing.dat");
    EXPECT_TRUE(FindSupportFile(L"missing.dat", true).IsEmpty());
    // An existing folder of that name doesn't count as a file.
    EXPECT_TRUE(FindSupportFile(L"sub", true).IsEmpty());   // a folder is not a file

    InstallConfig().supportFolders.RemoveAll();
    // With no support folders there is nowhere to build a path, so even the unchecked look-up is
    // empty.
    EXPECT_TRUE(FindSupportFile(L"setup.dat", false).IsEmpty());
}

TEST_F(SupportFileTest, FilesByExtensionInEveryFolderAndSubfolderFolderByFolder)
{
    // Only the two "one" files and the four "kdp" files under "two" match. The extension is
    // compared without case, and "c.kdpx", "d.txt" and the dotless "two\kdp" are left out.
    for (const wchar_t* file : {L"one\\a.kdp", L"one\\b.KDP", L"one\\c.kdpx", L"one\\d.txt", L"two\\e.kdp",
                                L"two\\sub\\f.Kdp", L"two\\sub\\deeper\\g.kdp", L"two\\other\\h.kdp", L"two\\kdp"})
        WriteFile(file, L"x");
    const OvStringArray found = FindSupportFiles(L"kdp");
    std::vector<std::string> paths;
    for (const OvString& f : found) paths.push_back(Relative(f));
    ASSERT_EQ(paths.size(), 6u);
    // The first support folder's files come first; each folder's order is the system's.
    std::vector<std::string> first(paths.begin(), paths.begin() + 2), second(paths.begin() + 2, paths.end());
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<std::string>{"one\\a.kdp", "one\\b.KDP"}));
    std::vector<std::string> sorted = second;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"two\\e.kdp", "two\\other\\h.kdp", "two\\sub\\deeper\\g.kdp",
                                                "two\\sub\\f.Kdp"}));
    EXPECT_EQ(second[0], "two\\e.kdp");   // a folder's own files before its subfolders'

    InstallConfig().supportFolders.Add(root_ + L"missing\\");
    // A leading dot in the extension is accepted, and a missing support folder is skipped without
    // error.
    EXPECT_EQ(FindSupportFiles(L".kdp").GetCount(), 6);
}

TEST_F(SupportFileTest, AFolderInsideAnotherYieldsEachFileOnce)
{
    for (const wchar_t* file : {L"one\\a.kdp", L"two\\sub\\f.kdp", L"two\\sub\\deeper\\g.kdp"}) WriteFile(file, L"x");
    // "two\sub" lies inside "two", and "ONE\" repeats "one" in another case. Still, each of the
    // three files appears once.
    InstallConfig().supportFolders.Add(root_ + L"two\\sub\\");
    InstallConfig().supportFolders.Add(root_ + L"ONE\\");
    std::vector<std::string> paths;
    for (const OvString& f : FindSupportFiles(L"kdp")) paths.push_back(Relative(f));
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"one\\a.kdp", "two\\sub\\deeper\\g.kdp", "two\\sub\\f.kdp"}));
}

// An installer in a folder deeper than MAX_PATH: Install.xml one folder up, its relative support
// folder, and the recursive search in it.
TEST_F(InstallFolderTest, DeepInstallerFolderFindsInstallXmlAboveAndSearchesLongPaths)
{
    std::wstring deep = L"deep";
    MakeFolder(deep.c_str());
    // Adds 40-character levels until the path passes 300 characters. Each level's letter comes
    // from the current length modulo 26: "deep" has length 4, giving 'e', and the next length, 45,
    // gives 't'.
    while ((root_.Length() + deep.size()) < 300) {
        deep += L"\\" + std::wstring(40, static_cast<wchar_t>(L'a' + deep.size() % 26));
        MakeFolder(deep.c_str());
    }
    for (const wchar_t* sub : {L"\\dist", L"\\dist\\Support", L"\\Shared", L"\\Shared\\sub"})
        MakeFolder((deep + sub).c_str());
    // Install.xml sits beside dist, one folder above the installer, and names a support folder
    // relative to itself.
    WriteFile((deep + L"\\Install.xml").c_str(), OVIC_SETTINGS(L"<SupportFiles>Shared</SupportFiles>"));
    WriteFile((deep + L"\\dist\\Support\\own.kdp").c_str(), L"x");
    WriteFile((deep + L"\\Shared\\sub\\shared.kdp").c_str(), L"x");
    const std::string folder = Narrow(OvString(deep.c_str()));
    SetInstallerFolderOverride(root_ + deep.c_str() + L"\\dist\\");

    ASSERT_TRUE(ReadInstallXml());
    // The installer's own dist\Support comes first, then Shared, resolved against the folder
    // Install.xml was read from.
    EXPECT_EQ(SupportFolders(), (std::vector<std::string>{folder + "\\dist\\Support\\", folder + "\\Shared\\"}));
    std::vector<std::string> paths;
    for (const OvString& f : FindSupportFiles(L"kdp")) paths.push_back(Relative(f));
    // Both files are found, including the one two levels down in Shared, past MAX_PATH.
    EXPECT_EQ(paths, (std::vector<std::string>{folder + "\\dist\\Support\\own.kdp", folder + "\\Shared\\sub\\shared.kdp"}));
}

// Reading Install.xml.

struct InstallXmlCase {
    const char* name;
    const wchar_t* xml;                    // Install.xml beside the installer ("{root}": the tree's root); null: none
    std::vector<const wchar_t*> folders;   // made first, relative to the root
    std::vector<std::string> support;      // support folders read, relative to the root
    int allowDowngrade;                    // -1: left as it was
    const char* media;                     // bundled media folder read, relative to the root
    // Writes the file with a UTF-8 byte-order mark first.
    bool byteOrderMark = false;
};

void PrintTo(const InstallXmlCase& c, std::ostream* os) { *os << c.name; }

class InstallXmlTest : public InstallFolderTest, public ::testing::WithParamInterface<InstallXmlCase> {};

TEST_P(InstallXmlTest, ReadsWhatTheFileSays)
{
    const InstallXmlCase& c = GetParam();
    for (const wchar_t* folder : c.folders) MakeFolder(folder);
    if (c.xml) {
        std::wstring xml = c.xml;
        const size_t at = xml.find(L"{root}");
        // Replaces the first "{root}" (six characters) with the tree's root, so a case can name an
        // absolute folder.
        if (at != std::wstring::npos) xml.replace(at, 6, root_.c_str());
        WriteFile(L"dist\\Install.xml", xml, c.byteOrderMark);
    }
    // Once from the default record and once with downgrades refused.
    for (const bool before : {true, false}) {
        InstallConfig() = InstallConfiguration();
        InstallConfig().allowDowngrade = before;
        // ReadInstallXml reports success in every case, including a missing, malformed or ignored
        // file.
        EXPECT_TRUE(ReadInstallXml());
        const InstallConfiguration& config = InstallConfig();
        EXPECT_EQ(SupportFolders(), c.support);
        // For example, a case of -1 read once with true and once with false must give back true
        // and then false.
        EXPECT_EQ(config.allowDowngrade, c.allowDowngrade < 0 ? before : c.allowDowngrade == 1);
        EXPECT_EQ(config.bundledMediaFolder.IsEmpty() ? "" : Relative(config.bundledMediaFolder), c.media);
        EXPECT_EQ(Relative(config.libraryFolder), "dist\\Library\\");
    }
}

// In these cases the whole file is ignored when the version is missing, not a number or below 1,
// or when the root isn't OvIC or Settings is missing. Names match in any case. AllowDowngrade
// reads leading blanks, a sign and digits up to the first non-digit. An empty or self-closing
// element leaves the value, while blanks or "false" give 0. Folders that don't exist are dropped.
const InstallXmlCase kInstallXmlCases[] = {
    {"NoFile", nullptr, {}, {"dist\\Support\\"}, -1, ""},
    {"Complete",
     L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- distribution settings -->\r\n<OvIC version=\"1\">\r\n"
     L"  <Settings>\r\n    <SupportFiles>Extra</SupportFiles>\r\n    <AllowDowngrade>0</AllowDowngrade>\r\n"
     L"    <BundledMedia>Media</BundledMedia>\r\n  </Settings>\r\n</OvIC>\r\n",
     {L"dist\\Extra", L"dist\\Media"}, {"dist\\Support\\", "dist\\Extra\\"}, 0, "dist\\Media\\"},
    {"WithByteOrderMark", OVIC_SETTINGS(L"<AllowDowngrade>0</AllowDowngrade>"), {}, {"dist\\Support\\"}, 0, "", true},
    {"AllowDowngradeFalseReadsAsZero", OVIC_SETTINGS(L"<AllowDowngrade>false</AllowDowngrade>"), {},
     {"dist\\Support\\"}, 0, ""},
    {"AllowDowngradeEmptyLeavesTheValue", OVIC_SETTINGS(L"<AllowDowngrade></AllowDowngrade>"), {}, {"dist\\Support\\"},
     -1, ""},
    {"AllowDowngradeSelfClosingLeavesTheValue", OVIC_SETTINGS(L"<AllowDowngrade/>"), {}, {"dist\\Support\\"}, -1, ""},
    {"AllowDowngradeNonZero", OVIC_SETTINGS(L"<AllowDowngrade>  -7</AllowDowngrade>"), {}, {"dist\\Support\\"}, 1, ""},
    {"AllowDowngradeSignedZero", OVIC_SETTINGS(L"<AllowDowngrade> +0</AllowDowngrade>"), {}, {"dist\\Support\\"}, 0,
     ""},
    {"AllowDowngradeStopsAtTheFirstNonDigit", OVIC_SETTINGS(L"<AllowDowngrade>0x1</AllowDowngrade>"), {},
     {"dist\\Support\\"}, 0, ""},
    {"AllowDowngradeBlanksReadAsZero", OVIC_SETTINGS(L"<AllowDowngrade>  </AllowDowngrade>"), {}, {"dist\\Support\\"},
     0, ""},
    {"VersionBelowOne",
     L"<OvIC version=\"0.9\"><Settings><SupportFiles>Extra</SupportFiles><AllowDowngrade>0</AllowDowngrade>"
     L"</Settings></OvIC>",
     {L"dist\\Extra"}, {"dist\\Support\\"}, -1, ""},
    {"VersionMissing", L"<OvIC><Settings><AllowDowngrade>0</AllowDowngrade></Settings></OvIC>", {},
     {"dist\\Support\\"}, -1, ""},
    {"VersionNotANumber", L"<OvIC version=\"one\"><Settings><AllowDowngrade>0</AllowDowngrade></Settings></OvIC>", {},
     {"dist\\Support\\"}, -1, ""},
    {"VersionWithDecimals", L"<OvIC version=\"1.0\"><Settings><AllowDowngrade>0</AllowDowngrade></Settings></OvIC>",
     {}, {"dist\\Support\\"}, 0, ""},
    {"VersionWithDecimalComma",
     L"<OvIC version=\"1,5\"><Settings><AllowDowngrade>0</AllowDowngrade></Settings></OvIC>", {}, {"dist\\Support\\"},
     0, ""},
    {"OtherRoot",
     L"<OvIX version=\"1\"><Settings><SupportFiles>Extra</SupportFiles><AllowDowngrade>0</AllowDowngrade>"
     L"</Settings></OvIX>",
     {L"dist\\Extra"}, {"dist\\Support\\"}, -1, ""},
    {"NamesInOtherLetterCase",
     L"<ovic VERSION=\"2\"><SETTINGS><supportfiles>Extra</supportfiles><allowdowngrade>0</allowdowngrade>"
     L"</SETTINGS></ovic>",
     {L"dist\\Extra"}, {"dist\\Support\\", "dist\\Extra\\"}, 0, ""},
    {"SettingsMissing", L"<OvIC version=\"1\"><AllowDowngrade>0</AllowDowngrade></OvIC>", {}, {"dist\\Support\\"},
     -1, ""},
    {"SettingsAmongOtherNodes",
     L"<OvIC version=\"1\"><Other/><!-- note --><Settings><Unknown>1</Unknown>"
     L"<AllowDowngrade><!-- off -->0</AllowDowngrade></Settings></OvIC>",
     {}, {"dist\\Support\\"}, 0, ""},
    {"Malformed", L"<OvIC version=\"1\"><Settings><AllowDowngrade>0</AllowDowngrade></Settings>", {},
     {"dist\\Support\\"}, -1, ""},
    {"SupportFilesFolderMissing", OVIC_SETTINGS(L"<SupportFiles>Nowhere</SupportFiles>"), {}, {"dist\\Support\\"}, -1,
     ""},
    {"SupportFilesWithTrailingBackslash", OVIC_SETTINGS(L"<SupportFiles>Extra\\</SupportFiles>"), {L"dist\\Extra"},
     {"dist\\Support\\", "dist\\Extra\\"}, -1, ""},
    {"SupportFilesInTheFolderAbove", OVIC_SETTINGS(L"<SupportFiles>..\\Shared</SupportFiles>"), {L"Shared"},
     {"dist\\Support\\", "Shared\\"}, -1, ""},
    {"SupportFilesAbsolute", OVIC_SETTINGS(L"<SupportFiles>{root}Abs</SupportFiles>"), {L"Abs"},
     {"dist\\Support\\", "Abs\\"}, -1, ""},
    {"SupportFilesNotAscii", OVIC_SETTINGS(L"<SupportFiles>\u00dcbung \u4e2d</SupportFiles>"),
     {L"dist\\\u00dcbung \u4e2d"}, {"dist\\Support\\", "dist\\?bung ?\\"}, -1, ""},
    {"BundledMediaFolderMissing", OVIC_SETTINGS(L"<BundledMedia>NoMedia</BundledMedia>"), {}, {"dist\\Support\\"}, -1,
     ""},
    {"BundledMediaInTheFolderAbove", OVIC_SETTINGS(L"<BundledMedia>..\\Media</BundledMedia>"), {L"Media"},
     {"dist\\Support\\"}, -1, "Media\\"},
};

// Names each instance after its case, so a failure shows which row broke.
INSTANTIATE_TEST_SUITE_P(Files, InstallXmlTest, ::testing::ValuesIn(kInstallXmlCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallFolderTest, InstallXmlOneFolderAboveTheInstaller)
{
    // Both "Extra" folders exist, so the results show which file's folder the relative names
    // resolved against.
    for (const wchar_t* folder : {L"Extra", L"dist\\Extra", L"dist\\Media"}) MakeFolder(folder);
    WriteFile(L"Install.xml", OVIC_SETTINGS(L"<SupportFiles>Extra</SupportFiles><AllowDowngrade>0</AllowDowngrade>"
                                            L"<BundledMedia>dist\\Media</BundledMedia>"));
    ASSERT_TRUE(ReadInstallXml());
    // Relative folders resolve against the folder of the file that was read.
    EXPECT_EQ(SupportFolders(), (std::vector<std::string>{"dist\\Support\\", "Extra\\"}));
    EXPECT_FALSE(InstallConfig().allowDowngrade);
    EXPECT_EQ(Relative(InstallConfig().bundledMediaFolder), "dist\\Media\\");

    // A file beside the installer is taken instead.
    WriteFile(L"dist\\Install.xml", OVIC_SETTINGS(L"<SupportFiles>Extra</SupportFiles>"));
    // Resets the configuration, so the unset downgrade flag and media folder return to the default
    // record's values.
    InstallConfig() = InstallConfiguration();
    ASSERT_TRUE(ReadInstallXml());
    EXPECT_EQ(SupportFolders(), (std::vector<std::string>{"dist\\Support\\", "dist\\Extra\\"}));
    EXPECT_TRUE(InstallConfig().allowDowngrade);
    EXPECT_TRUE(InstallConfig().bundledMediaFolder.IsEmpty());
}

}  // namespace
