#include "Install/Engine/CFileCopier.h"
#include "Install/Engine/CVersionInfo.h"
#include "Tests/Unit/Install/Engine/EngineTestFiles.h"
#include "Tests/Support/ToolsLoaded.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <ostream>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

using namespace EngineTestFiles;

namespace {

// The scope under which the copier logs one decision line per file; the tests read these lines
// back by this scope.
constexpr wchar_t kDecisionScope[] = L"CFileCopier::CopyInstallFile";

// Records each range and position in order and counts pumps, so tests can check that the position
// starts at 0, ends at 100 and never goes back.
class RecordingProgress : public ICopyProgress {
public:
    std::vector<int> ranges;
    std::vector<int> positions;
    int pumps = 0;
    void SetProgressRange(int maximum) override { ranges.push_back(maximum); }
    void SetProgressPosition(int position) override { positions.push_back(position); }
    void PumpMessages() override { ++pumps; }
};

// Records the paths instead of registering anything. The 64-bit tool route fails the test if it is
// ever called with is64Bit false.
class RecordingRegistrar : public IComponentRegistrar {
public:
    std::vector<std::wstring> inProcess;
    std::vector<std::wstring> tool64;
    bool RegisterInProcess(const OvString& path) override
    {
        inProcess.push_back(path.c_str());
        return true;
    }
    bool RegisterWithRegSvr32(bool is64Bit, const OvString& path) override
    {
        EXPECT_TRUE(is64Bit);
        tool64.push_back(path.c_str());
        return true;
    }
};

uint64_t VersionOf(const OvString& path)
{
    CVersionInfo info;
    info.Load(path);
    return info.GetVersion64();
}

class FileCopier : public ToolsLoadedTest {
protected:
    void SetUp() override
    {
        ToolsLoadedTest::SetUp();
        if (HasFatalFailure()) return;
        root_ = NewTempFolder(L"File Copy");
        ASSERT_TRUE(CreateDirectoryW(root_, nullptr));
        dist_ = root_ + L"Dist\\";
        config_.installDirectory = root_ + L"Install\\";
        copier_ = std::make_unique<CFileCopier>(config_);
        // The tests start as on 32-bit Windows; tests that need the 64-bit pass switch WOW64 on
        // themselves.
        copier_->SetWow64(false);
        copier_->SetRegistrar(&registrar_);
    }
    void TearDown() override
    {
        // Held handles are closed first, because a file opened without sharing could be neither
        // deleted nor renamed.
        for (HANDLE h : held_) CloseHandle(h);
        copier_.reset();
        // Drops any restart rename that a test scheduled under root_, so no rename is left behind
        // in the registry.
        TakePendingRenames(root_);
        RemoveTree(root_);
        ToolsLoadedTest::TearDown();
    }

    // Opens path without sharing, as a program holding it would.
    void Hold(const OvString& path)
    {
        // A share mode of 0 makes any other open of the file fail with a sharing violation until
        // ReleaseHeld.
        HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << path.c_str();
        held_.push_back(h);
    }
    void ReleaseHeld()
    {
        for (HANDLE h : held_) CloseHandle(h);
        held_.clear();
    }

    // The decision line of the log that names destination.
    static OvString LineFor(const std::vector<OvString>& lines, const OvString& destination)
    {
        // A decision line names its destination in the form -> "path". If no line names it, an
        // empty string is returned, so the Find checks that follow fail.
        const OvString marker = OvString(L"-> \"") + destination + L"\"";
        for (const OvString& line : lines)
            if (line.Find(marker) >= 0) return line;
        return OvString();
    }

    OvString root_, dist_;
    InstallConfiguration config_;
    RecordingRegistrar registrar_;
    std::unique_ptr<CFileCopier> copier_;
    std::vector<HANDLE> held_;
};

// Each source file stands for one case of the check-version rule against what is already installed
// under to. The checks cover the resulting file versions or bytes, the pending registration list,
// progress and one log line per file.
TEST_F(FileCopier, TreeHonoursVersionsAgainstPreplacedFiles)
{
    const OvString from = dist_ + L"System\\Check Version\\";
    const OvString to = root_ + L"system32\\";
    CopyFixture(L"2_0_0_17", from + L"older.dll");      // replaces an older installed file
    CopyFixture(L"1_0_0_0", from + L"newer.dll");       // an installed newer file stays
    CopyFixture(L"1_2_3_4", from + L"same.ocx");        // the same version stays
    CopyFixture(L"1_0_0_0", from + L"fresh.dll");       // nothing installed: copied
    CopyFixture(L"none", from + L"plain.exe");          // no version, nothing installed: copied
    CopyFixture(L"none", from + L"sub\\unversioned.dll");   // no version over a versioned file: kept
    WriteBytes(from + L"sub\\readme.txt", "new text");  // not a program file: always copied
    CopyFixture(L"1_0_0_0", to + L"older.dll");
    CopyFixture(L"65535_65535_65535_65535", to + L"newer.dll");
    CopyFixture(L"1_2_3_4", to + L"same.ocx");
    CopyFixture(L"1_0_0_0", to + L"sub\\unversioned.dll");
    WriteBytes(to + L"sub\\readme.txt", "old text");
    const std::string sameBefore = ReadBytes(to + L"same.ocx");

    LogReader log;
    RecordingProgress progress;
    OvStringArray pending;
    // The source is passed without a trailing backslash, while the files were placed under from,
    // which has one.
    ASSERT_TRUE(copier_->CopyFolderTree(kCopyCheckVersion, &progress, dist_ + L"System\\Check Version", to, &pending));

    EXPECT_EQ(VersionOf(to + L"older.dll"), 0x0002000000000011ull);
    EXPECT_EQ(VersionOf(to + L"newer.dll"), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(VersionOf(to + L"fresh.dll"), 0x0001000000000000ull);
    EXPECT_EQ(ReadBytes(to + L"plain.exe"), ReadBytes(Fixture(L"none")));
    EXPECT_EQ(VersionOf(to + L"sub\\unversioned.dll"), 0x0001000000000000ull);
    EXPECT_EQ(ReadBytes(to + L"sub\\readme.txt"), "new text");
    // The bytes are unchanged, which shows that a file with the same version was not written
    // again.
    EXPECT_EQ(ReadBytes(to + L"same.ocx"), sameBefore);

    // Copied components wait in the pending list; kept ones are not registered again.
    std::vector<std::wstring> waiting;
    for (const OvString& p : pending) waiting.push_back(p.c_str());
    std::sort(waiting.begin(), waiting.end());
    // Only the two versioned libraries that were really copied are waiting. Because a pending list
    // was given, nothing was registered in process.
    EXPECT_EQ(waiting, (std::vector<std::wstring>{(to + L"fresh.dll").c_str(), (to + L"older.dll").c_str()}));
    EXPECT_TRUE(registrar_.inProcess.empty());

    // Progress: range 100, from 0 up to 100, never backwards.
    EXPECT_EQ(progress.ranges, std::vector<int>{100});
    ASSERT_FALSE(progress.positions.empty());
    EXPECT_EQ(progress.positions.front(), 0);
    EXPECT_EQ(progress.positions.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
    EXPECT_GE(progress.pumps, 2);

    // One decision line per file, with both versions, the rule and the verdict.
    const std::vector<OvString> lines = log.Texts(kDecisionScope);
    // Seven source files give seven lines; the table below checks six of them, and plain.exe is
    // left out.
    EXPECT_EQ(lines.size(), 7u);
    struct Expect {
        const wchar_t* file;
        const wchar_t* text;
    };
    const Expect expected[] = {
        {L"older.dll", L"source version 2.0.0.17, installed version 1.0.0.0; rule: check version, source is newer; copied"},
        {L"newer.dll", L"source version 1.0.0.0, installed version 65535.65535.65535.65535; rule: check version, installed file is newer; kept: installed file is newer"},
        {L"same.ocx", L"source version 1.2.3.4, installed version 1.2.3.4; rule: check version, same version; kept: installed file has the same version"},
        {L"fresh.dll", L"installed version missing; rule: check version, nothing installed; copied"},
        {L"sub\\unversioned.dll", L"source version none, installed version 1.0.0.0; rule: check version, installed file is newer; kept"},
        {L"sub\\readme.txt", L"source version not compared, installed version not compared; rule: check version, not a program file; copied"},
    };
    for (const Expect& e : expected) {
        const OvString line = LineFor(lines, to + e.file);
        // Find returns -1 when the text is missing; the message shows the whole line.
        EXPECT_NE(line.Find(e.text), -1) << "line: " << std::string(line.c_str(), line.c_str() + line.Length());
        // Every line also names its source path in quotes.
        EXPECT_NE(line.Find(OvString(L"\"") + from + e.file + L"\""), -1);
    }
}

// A tree of empty files still reports progress from 0 to 100, with nothing in between.
TEST_F(FileCopier, TreeOfEmptyFilesEndsAtFullProgress)
{
    WriteBytes(dist_ + L"a.txt", "");
    WriteBytes(dist_ + L"b\\c.txt", "");
    RecordingProgress progress;
    ASSERT_TRUE(copier_->CopyFolderTree(kCopyAlwaysOverwrite, &progress, dist_, root_ + L"Empty", nullptr));
    EXPECT_EQ(progress.positions, (std::vector<int>{0, 100}));
    EXPECT_EQ(ReadBytes(root_ + L"Empty\\b\\c.txt"), "");
    // A source folder that does not exist copies nothing and is no failure.
    RecordingProgress none;
    // A missing source folder counts as success, and progress still goes from 0 to 100.
    EXPECT_TRUE(copier_->CopyFolderTree(kCopyFont, &none, root_ + L"No Fonts", root_ + L"Fonts", nullptr));
    EXPECT_EQ(none.positions, (std::vector<int>{0, 100}));
}

// The target is read-only and hidden, and the source is read-only. After the copy the target has
// the new content and neither of the two attributes.
TEST_F(FileCopier, ReadOnlyFilesAreReplacedAndLeftWritable)
{
    const OvString source = dist_ + L"locked.txt";
    const OvString target = config_.installDirectory + L"locked.txt";
    WriteBytes(source, "new");
    WriteBytes(target, "old");
    SetFileAttributesW(source, FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(target, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(copier_->CopyInstallFile(source, target, kCopyAlwaysOverwrite, nullptr), FileCopyOutcome::kCopied);
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(GetFileAttributesW(target) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u);
    // Through the tree, where the source's attributes come from the folder listing.
    EXPECT_TRUE(copier_->CopyFolderTree(kCopyAlwaysOverwrite, nullptr, dist_, root_ + L"Second\\", nullptr));
    EXPECT_EQ(ReadBytes(root_ + L"Second\\locked.txt"), "new");
    EXPECT_EQ(GetFileAttributesW(root_ + L"Second\\locked.txt") & FILE_ATTRIBUTE_READONLY, 0u);
}

// One case of copying over a file that is held open. fileOperations and registrations are the
// expected counts of deferredFileOperations and deferredRegistrations; mode is passed to
// CopyInstallFile as given.
struct InUseCase {
    const char* name;
    const wchar_t* file;          // source file name (a fixture copy or text)
    const wchar_t* targetFolder;  // under the test's root
    int mode;
    bool restartAllowed;          // whether the replacement at the restart can be scheduled
    FileCopyOutcome outcome;
    bool filesDeferred;
    bool shellExtensionCopied;
    int fileOperations;
    int registrations;
};

// Names the case in test listings.
void PrintTo(const InUseCase& c, std::ostream* os)
{
    *os << c.name;
}


class FileInUse : public FileCopier, public ::testing::WithParamInterface<InUseCase> {};

TEST_P(FileInUse, IsLeftForLaterAndRecorded)
{
    const InUseCase& c = GetParam();
    const OvString source = dist_ + c.file;
    const OvString target = root_ + c.targetFolder + c.file;
    CopyFixture(L"2_0_0_17", source);
    CopyFixture(L"1_0_0_0", target);
    // The delayed-move hook fails with access denied, so a replacement at restart cannot be
    // scheduled.
    if (!c.restartAllowed)
        copier_->SetDelayedMove([](const wchar_t*, const wchar_t*) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        });
    // The file is held only after the fixtures are in place, so the copy itself meets the sharing
    // violation.
    Hold(target);
    LogReader log;
    OvStringArray pending;
    EXPECT_EQ(copier_->CopyInstallFile(source, target, c.mode, &pending), c.outcome);
    // The handle is released before the target's version and bytes are read.
    ReleaseHeld();

    EXPECT_EQ(VersionOf(target), 0x0001000000000000ull);   // the held file itself is untouched
    // The staged copy goes to the install directory's Setup folder, even for targets under
    // system32 or Windows\Fonts.
    const OvString staged = config_.installDirectory + L"Setup\\" + c.file;
    EXPECT_EQ(ReadBytes(staged), ReadBytes(source));
    EXPECT_EQ(config_.filesDeferred, c.filesDeferred);
    EXPECT_EQ(config_.shellExtensionCopied, c.shellExtensionCopied);
    ASSERT_EQ(config_.deferredFileOperations.GetCount(), c.fileOperations);
    if (c.fileOperations) {
        // A deferred operation has the form "staged|target".
        EXPECT_STREQ(config_.deferredFileOperations[0], staged + L"|" + target);
    }
    ASSERT_EQ(config_.deferredRegistrations.GetCount(), c.registrations);
    if (c.registrations) {
        EXPECT_STREQ(config_.deferredRegistrations[0], OvString(L"_REGISTERFILE|") + target);
    }
    EXPECT_TRUE(pending.IsEmpty());   // nothing registered now: the new file is not in place yet

    // Taking the renames also removes them from the registry.
    const std::vector<std::wstring> renames = TakePendingRenames(root_);
    if (c.outcome == FileCopyOutcome::kReplaceAtRestart) {
        ASSERT_EQ(renames.size(), 1u);
        std::wstring lower = renames[0];
        for (wchar_t& ch : lower) ch = towlower(ch);
        EXPECT_NE(lower.find(OvString(staged).MakeLower().c_str()), std::wstring::npos);
        EXPECT_NE(lower.find(OvString(target).MakeLower().c_str()), std::wstring::npos);
    } else {
        EXPECT_TRUE(renames.empty());
    }
    const OvString line = LineFor(log.Texts(kDecisionScope), target);
    // A held file's version cannot be read, and the line puts the system's reason in brackets
    // after "unreadable".
    if (c.mode == kCopyCheckVersion) {
        EXPECT_NE(line.Find(L"source version 2.0.0.17, installed version unreadable ("), -1)
            << std::string(line.c_str(), line.c_str() + line.Length());
    }
    // A restart rename gives "replace at restart"; otherwise the line reads "staged: in use". Both
    // are followed by a bracketed reason.
    const wchar_t* verdict = c.outcome == FileCopyOutcome::kReplaceAtRestart ? L"; replace at restart (" : L"; staged: in use (";
    EXPECT_NE(line.Find(verdict), -1) << std::string(line.c_str(), line.c_str() + line.Length());
}

// clang-format off
const InUseCase kInUse[] = {
    {"library_replaced_at_restart", L"codec.dll", L"Install\\", 1, true, FileCopyOutcome::kReplaceAtRestart, true, true, 0, 1},
    {"program_replaced_at_restart", L"tool.exe", L"Install\\", 1, true, FileCopyOutcome::kReplaceAtRestart, true, true, 0, 0},
    {"font_folder_does_not_defer", L"face.dll", L"Windows\\Fonts\\", 1, true, FileCopyOutcome::kReplaceAtRestart, false, true, 0, 1},
    {"shell_extension_flagged", L"OvShellExt.dll", L"Install\\", 1, true, FileCopyOutcome::kReplaceAtRestart, false, false, 0, 0},
    {"library_staged_for_completion", L"codec.dll", L"Install\\", 1, false, FileCopyOutcome::kStaged, false, true, 1, 1},
    {"program_staged_for_completion", L"tool.exe", L"Install\\", 1, false, FileCopyOutcome::kStaged, false, true, 1, 0},
    // The held file's version cannot be read: it counts as 0, so the newer source is due.
    {"checked_library_in_use", L"shared.dll", L"system32\\", 0, true, FileCopyOutcome::kReplaceAtRestart, true, true, 0, 1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, FileInUse, ::testing::ValuesIn(kInUse),
                         [](const ::testing::TestParamInfo<InUseCase>& info) { return std::string(info.param.name); });

// Two targets with the same name in different folders are both in use and cannot be moved at
// restart. Each must get its own staged path, so the second does not overwrite the first.
TEST_F(FileCopier, StagedFilesOfOneNameDoNotOverwriteEachOther)
{
    WriteBytes(dist_ + L"a\\same.txt", "first");
    WriteBytes(dist_ + L"b\\same.txt", "second");
    WriteBytes(root_ + L"A\\same.txt", "held");
    WriteBytes(root_ + L"B\\same.txt", "held");
    // The hook fails without setting an error; staging must still follow.
    copier_->SetDelayedMove([](const wchar_t*, const wchar_t*) { return false; });
    Hold(root_ + L"A\\same.txt");
    Hold(root_ + L"B\\same.txt");
    EXPECT_EQ(copier_->CopyInstallFile(dist_ + L"a\\same.txt", root_ + L"A\\same.txt", 1, nullptr), FileCopyOutcome::kStaged);
    EXPECT_EQ(copier_->CopyInstallFile(dist_ + L"b\\same.txt", root_ + L"B\\same.txt", 1, nullptr), FileCopyOutcome::kStaged);
    ASSERT_EQ(config_.deferredFileOperations.GetCount(), 2);
    OvStringArray first, second;
    first.Split(config_.deferredFileOperations[0], L"|");
    second.Split(config_.deferredFileOperations[1], L"|");
    ASSERT_EQ(first.GetCount(), 2);
    ASSERT_EQ(second.GetCount(), 2);
    // The staged paths differ even without regard to case, and each holds its own source's bytes.
    EXPECT_FALSE(first[0].EqualsNoCase(second[0]));
    EXPECT_EQ(ReadBytes(first[0]), "first");
    EXPECT_EQ(ReadBytes(second[0]), "second");
    // The second operation still points at its own target.
    EXPECT_STREQ(second[1], root_ + L"B\\same.txt");
}

// A file stands where a folder of the destination must go, so no file can be created under it.
TEST_F(FileCopier, DestinationThatCannotTakeFilesIsAFailureWithTheSystemText)
{
    // A file stands where the destination folder must be.
    WriteBytes(root_ + L"Blocked", "a file, not a folder");
    WriteBytes(dist_ + L"one.txt", "1");
    WriteBytes(dist_ + L"two.txt", "2");
    LogReader log;
    EXPECT_FALSE(copier_->CopyFolderTree(kCopyAlwaysOverwrite, nullptr, dist_, root_ + L"Blocked\\Sub\\", nullptr));
    // Only one failure is recorded, although the tree holds two files.
    ASSERT_EQ(copier_->GetFailures().size(), 1u);   // the copy stops at the first failure
    const FileCopyFailure& failure = copier_->GetFailures()[0];
    EXPECT_TRUE(failure.destination.StartsWith(root_ + L"Blocked\\Sub\\"));
    EXPECT_NE(failure.error, 0u);
    // errorText is the system's message for the error code. Its length being over 12 shows it is
    // real text and not just a number.
    EXPECT_EQ(failure.errorText, CopyRules::SystemErrorText(failure.error));
    EXPECT_GT(failure.errorText.Length(), 12);
    const OvString line = LineFor(log.Texts(kDecisionScope), failure.destination);
    EXPECT_NE(line.Find(OvString(L"failed: ") + failure.errorText), -1)
        << std::string(line.c_str(), line.c_str() + line.Length());

    // A folder standing where the file must go: not in use, so not deferred either.
    CreateDirectoryW(root_ + L"Install\\", nullptr);
    // A folder where the file must go fails outright. It is not treated as in use, so nothing is
    // deferred and no rename is scheduled.
    CreateDirectoryW(root_ + L"Install\\one.txt", nullptr);
    EXPECT_EQ(copier_->CopyInstallFile(dist_ + L"one.txt", root_ + L"Install\\one.txt", 1, nullptr),
              FileCopyOutcome::kFailed);
    EXPECT_EQ(copier_->GetFailures().size(), 2u);
    EXPECT_FALSE(config_.filesDeferred);
    EXPECT_TRUE(config_.deferredFileOperations.IsEmpty());
    EXPECT_TRUE(TakePendingRenames(root_).empty());

    // A missing source.
    EXPECT_EQ(copier_->CopyInstallFile(dist_ + L"gone.txt", root_ + L"Install\\gone.txt", 1, nullptr),
              FileCopyOutcome::kFailed);
    // A missing source records ERROR_FILE_NOT_FOUND as its error.
    EXPECT_EQ(copier_->GetFailures().back().error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileCopier, FontIsCopiedAndAddedToTheFontTable)
{
    const OvString source = dist_ + L"Fonts\\OvCopyTestFace.ttf";
    MakeFolders(source);
    ASSERT_TRUE(CopyFileW(BuildFile(OV_TEST_FONT_PATH), source, FALSE));
    const OvString target = root_ + L"Windows\\Fonts\\OvCopyTestFace.ttf";
    LogReader log;
    // Font mode copies the file and adds it to the system font table, and the log line says so.
    ASSERT_TRUE(copier_->CopyFolderTree(kCopyFont, nullptr, dist_ + L"Fonts", root_ + L"Windows\\Fonts", nullptr));
    EXPECT_EQ(ReadBytes(target), ReadBytes(source));
    // Only a font that was added can be removed again.
    EXPECT_TRUE(RemoveFontResourceW(target));
    // The first removal succeeds and the second fails, which shows the font was added exactly
    // once; the removal also takes the test font out of the table again.
    EXPECT_FALSE(RemoveFontResourceW(target));
    const OvString line = LineFor(log.Texts(kDecisionScope), target);
    EXPECT_NE(line.Find(L"rule: font; copied; font registered"), -1)
        << std::string(line.c_str(), line.c_str() + line.Length());
}

// Each file in the source tree follows its own route, shown by the two runs. On 32-bit Windows
// without a pending list, codec.dll is copied and registered in process, while OvShellExt.dll and
// data.axe are copied without registration, and x64 and OvImage.dll are not copied. Under WOW64
// with a pending list, codec64.dll is registered with the 64-bit tool and codec.dll waits in the
// list.
TEST_F(FileCopier, ComponentsGoToTheirRegistrationRoutes)
{
    CopyFixture(L"1_0_0_0", dist_ + L"Kestrel Deck\\codec.dll");
    CopyFixture(L"1_0_0_0", dist_ + L"Kestrel Deck\\OvShellExt.dll");
    CopyFixture(L"1_0_0_0", dist_ + L"Kestrel Deck\\x64\\codec64.dll");
    CopyFixture(L"1_0_0_0", dist_ + L"Kestrel Deck\\OvImage.dll");
    WriteBytes(dist_ + L"Kestrel Deck\\data.axe", "data");
    const OvString install = config_.installDirectory;

    // 32-bit Windows, no pending list: registered at once in process; the 64-bit part left out.
    ASSERT_TRUE(copier_->CopyFolderTree(kCopyAlwaysOverwrite, nullptr, dist_ + L"Kestrel Deck", install, nullptr));
    EXPECT_EQ(registrar_.inProcess, std::vector<std::wstring>{(install + L"codec.dll").c_str()});
    EXPECT_TRUE(registrar_.tool64.empty());
    EXPECT_EQ(GetFileAttributesW(install + L"x64\\codec64.dll"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(install + L"OvImage.dll"), INVALID_FILE_ATTRIBUTES);   // its own copy
    EXPECT_EQ(ReadBytes(install + L"data.axe"), "data");
    EXPECT_NE(GetFileAttributesW(install + L"OvShellExt.dll"), INVALID_FILE_ATTRIBUTES);

    // Under WOW64 the 64-bit part is copied and registered with the native tool.
    registrar_.inProcess.clear();
    copier_->SetWow64(true);
    OvStringArray pending;
    ASSERT_TRUE(copier_->CopyFolderTree(kCopyAlwaysOverwrite, nullptr, dist_ + L"Kestrel Deck", install, &pending));
    EXPECT_EQ(registrar_.tool64, std::vector<std::wstring>{(install + L"x64\\codec64.dll").c_str()});
    EXPECT_TRUE(registrar_.inProcess.empty());
    ASSERT_EQ(pending.GetCount(), 1);
    EXPECT_STREQ(pending[0], install + L"codec.dll");
}

// The server-stop hook is called with the target path only when a file is already there. The first
// copy has nothing to stop, and the second stops it once before replacing it.
TEST_F(FileCopier, ServerProgramIsStoppedBeforeItIsReplaced)
{
    WriteBytes(dist_ + L"BriskServer.exe", "new server");
    std::vector<std::wstring> stopped;
    copier_->SetServerStop([&](const OvString& path) { stopped.push_back(path.c_str()); });
    const OvString target = config_.installDirectory + L"Server\\BriskServer.exe";
    EXPECT_EQ(copier_->CopyInstallFile(dist_ + L"BriskServer.exe", target, 1, nullptr), FileCopyOutcome::kCopied);
    EXPECT_TRUE(stopped.empty());   // nothing there to stop
    EXPECT_EQ(copier_->CopyInstallFile(dist_ + L"BriskServer.exe", target, 1, nullptr), FileCopyOutcome::kCopied);
    EXPECT_EQ(stopped, std::vector<std::wstring>{target.c_str()});
}

class RuntimeLibraries : public FileCopier {
protected:
    void SetUp() override
    {
        FileCopier::SetUp();
        if (HasFatalFailure()) return;
        for (const wchar_t* name : {L"OvTools.dll", L"OvImage.dll", L"OvReader.dll"})
            CopyFixture(L"2_0_0_17", dist_ + L"Kestrel Deck\\" + name);
        CopyFixture(L"1_2_3_4", dist_ + L"Kestrel Deck\\x64\\OvTools.dll");
        config_.silent = false;
    }
};

TEST_F(RuntimeLibraries, RetryCopiesAllAgainFromTheFirst)
{
    const OvString install = config_.installDirectory;
    CopyFixture(L"1_0_0_0", install + L"OvReader.dll");
    Hold(install + L"OvReader.dll");
    std::vector<std::wstring> asked;
    copier_->SetRetryPrompt([&](const OvString& failed) {
        asked.push_back(failed.c_str());
        // Between the attempts: the lock goes, and the first library is spoilt to see it copied again.
        ReleaseHeld();
        WriteBytes(install + L"OvTools.dll", "spoilt");
        return true;
    });
    EXPECT_TRUE(copier_->CopyRuntimeLibraries(dist_));
    EXPECT_EQ(asked, std::vector<std::wstring>{(install + L"OvReader.dll").c_str()});
    for (const wchar_t* name : {L"OvTools.dll", L"OvImage.dll", L"OvReader.dll"})
        EXPECT_EQ(VersionOf(install + name), 0x0002000000000011ull) << name;
    // The 64-bit pass runs only under WOW64.
    EXPECT_EQ(GetFileAttributesW(install + L"x64\\OvTools.dll"), INVALID_FILE_ATTRIBUTES);
    // A failure that a retry later got past leaves no entry in the failures.
    EXPECT_TRUE(copier_->GetFailures().empty());
}

// The prompt answers Cancel at the held OvImage.dll. The copy returns false with one failure, a
// sharing violation. OvReader.dll, which comes after it, was never copied.
TEST_F(RuntimeLibraries, CancelGivesUpWithTheFailedFile)
{
    const OvString install = config_.installDirectory;
    CopyFixture(L"1_0_0_0", install + L"OvImage.dll");
    Hold(install + L"OvImage.dll");
    int asked = 0;
    copier_->SetRetryPrompt([&](const OvString&) {
        ++asked;
        return false;
    });
    config_.silent = true;   // no critical-error box in a test
    EXPECT_FALSE(copier_->CopyRuntimeLibraries(dist_));
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(copier_->GetFailures().size(), 1u);
    EXPECT_STREQ(copier_->GetFailures()[0].destination, install + L"OvImage.dll");
    EXPECT_EQ(copier_->GetFailures()[0].error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // The attempt stopped at the locked file.
    EXPECT_EQ(GetFileAttributesW(install + L"OvReader.dll"), INVALID_FILE_ATTRIBUTES);
}

// In a silent run no prompt is set, and the log shows the outcome. Two retries are followed by
// giving up with Cancel, so the held OvTools.dll fails three times.
TEST_F(RuntimeLibraries, SilentRunRetriesThenTakesCancel)
{
    const OvString install = config_.installDirectory;
    CopyFixture(L"1_0_0_0", install + L"OvTools.dll");
    Hold(install + L"OvTools.dll");
    config_.silent = true;
    LogReader log;
    EXPECT_FALSE(copier_->CopyRuntimeLibraries(dist_));
    const std::vector<OvString> lines = log.Texts(L"CFileCopier::CopyRuntimeLibraries");
    // Counts the lines of the scope that contain text.
    const auto count = [&](const wchar_t* text) {
        return std::count_if(lines.begin(), lines.end(), [&](const OvString& l) { return l.Find(text) >= 0; });
    };
    EXPECT_EQ(count(L"Silent run: retrying"), 2);
    EXPECT_EQ(count(L"Silent run: giving up (Cancel)"), 1);
    EXPECT_EQ(count(L"; failed: "), 3);
}

TEST_F(RuntimeLibraries, Wow64CopiesTheSixtyFourBitPartToo)
{
    copier_->SetWow64(true);
    EXPECT_TRUE(copier_->CopyRuntimeLibraries(dist_));
    EXPECT_EQ(VersionOf(config_.installDirectory + L"OvTools.dll"), 0x0002000000000011ull);
    EXPECT_EQ(VersionOf(config_.installDirectory + L"x64\\OvTools.dll"), 0x0001000200030004ull);
}

}  // namespace
