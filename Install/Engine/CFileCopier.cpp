/*
 * Copies the installer's files into place under version rules and deals with files that cannot be
 * replaced now. CopyInstallFile makes the destination folder, asks CopyRules::Decide and copies.
 * On an in-use error it first schedules a replace-at-restart from a staged copy, and otherwise
 * stages the file for a later completion step. Registration then runs at once, joins the caller's
 * pending list, or is recorded as deferred. CopyFolderTree drives this over a whole tree with a
 * byte-based progress bar, and CopyRuntimeLibraries copies the product libraries with retry
 * prompts. The folder cache, the staged names, the failure list and the configuration's deferred
 * lists are shared by all calls.
 */
#include "Install/Engine/CFileCopier.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/CVersionInfo.h"
#include "Install/InstallTexts.h"
#include "Install/MessageBoxes.h"

#include <cwctype>

namespace {

constexpr wchar_t kScope[] = L"CFileCopier::CopyInstallFile";
// The shortest gap between message pumps in CopyFolderTree while the bar has not moved.
constexpr DWORD kPumpIntervalMs = 30;
// Automatic retries of a silent run, counted over the copier's whole life; each waits
// kSilentRetryWaitMs first.
constexpr int kSilentRetries = 2;
constexpr DWORD kSilentRetryWaitMs = 1000;

std::wstring Lower(const wchar_t* text)
{
    // Null gives an empty string; the lowered copy is the key of the case-insensitive folder and
    // staging maps.
    std::wstring s(text ? text : L"");
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

OvString WithBackslash(const wchar_t* folder)
{
    OvString s(folder);
    // An empty folder stays empty instead of becoming a lone backslash.
    if (!s.IsEmpty() && !s.EndsWith(L"\\")) s += L'\\';
    return s;
}

OvString FolderOf(const wchar_t* path)
{
    OvString s(path);
    int slash = s.ReverseFind(L'\\');
    // Keeps the trailing backslash, so "C:\A\b.dll" gives "C:\A\". A path without a backslash
    // gives an empty folder, which EnsureFolder accepts.
    return slash >= 0 ? s.Left(slash + 1) : OvString();
}

// Errors of a destination that is in use or locked: worth leaving for the restart.
bool IsInUseError(DWORD error)
{
    // Only these errors send a file to the restart or staging route; every other error fails the
    // file at once.
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_USER_MAPPED_FILE;
}

bool QueryWow64()
{
    using IsWow64ProcessProc = BOOL(WINAPI*)(HANDLE, PBOOL);
    // Looked up at run time; where the function is absent, or the call fails, the process is taken
    // as not running under WOW64.
    auto isWow64 = reinterpret_cast<IsWow64ProcessProc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process")));
    BOOL result = FALSE;
    return isWow64 && isWow64(GetCurrentProcess(), &result) && result;
}

// Versions through one reusable version reader.
class FileVersionReader : public IVersionReader {
public:
    VersionReading Read(const OvString& path) override
    {
        VersionReading r;
        // Without the version library nothing is loaded, and the copy rules get
        // kReaderUnavailable.
        if (!info_.IsLibraryAvailable()) {
            r.state = VersionReading::State::kReaderUnavailable;
            return r;
        }
        info_.Load(path);
        r.version = info_.GetVersion64();
        r.error = info_.GetError();
        switch (info_.GetState()) {
        case CVersionInfo::State::kPresent: r.state = VersionReading::State::kPresent; break;
        case CVersionInfo::State::kMissing: r.state = VersionReading::State::kMissing; break;
        case CVersionInfo::State::kNoResource: r.state = VersionReading::State::kNoResource; break;
        // Any state not mapped above is reported as unreadable.
        default: r.state = VersionReading::State::kUnreadable; break;
        }
        return r;
    }

private:
    CVersionInfo info_;
};

// Walks a folder tree: every file with its path relative to the root, size and attributes.
struct TreeFile {
    OvString relative;
    uint64_t size;
    DWORD attributes;
};

void ListTree(const OvString& root, const OvString& relative, std::vector<TreeFile>& files)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(root + relative + L"*", FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
    // A folder that cannot be listed adds nothing, without an error.
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<OvString> folders;
    do {
        const wchar_t* name = data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Skips the "." and ".." entries, which would make the walk loop.
            if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0))) continue;
            folders.push_back(relative + name + L"\\");
        } else {
            // The size is built from its two 32-bit halves. The attributes are passed on so that
            // CopyInstallFile can clear read-only, hidden or system on the copy.
            files.push_back({relative + name, (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                             data.dwFileAttributes});
        }
    } while (FindNextFileW(find, &data));
    // The handle is closed before descending, so only one search handle is open at a time; a
    // folder's files come before those of its subfolders.
    FindClose(find);
    for (const OvString& folder : folders) ListTree(root, folder, files);
}

}  // namespace

CFileCopier::CFileCopier(InstallConfiguration& config) : config_(config), wow64_(QueryWow64())
{
    // The restart move and the retry question are held in members and called only through them, so
    // another function can take their place. The default move replaces an existing destination
    // when the machine restarts.
    delayedMove_ = [](const wchar_t* staged, const wchar_t* destination) {
        return MoveFileExW(staged, destination, MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
    };
    retryPrompt_ = [this](const OvString& failedPath) { return DefaultRetryPrompt(failedPath); };
}

OvString CFileCopier::GetStagingFolder() const
{
    // Empty without an install directory; the restart and staging routes then refuse, and an
    // in-use file fails.
    return config_.installDirectory.IsEmpty() ? OvString() : WithBackslash(config_.installDirectory) + L"Setup\\";
}

bool CFileCopier::EnsureFolder(const OvString& folder, DWORD* error)
{
    if (folder.IsEmpty()) return true;
    std::wstring key = Lower(folder);
    // Only successes are cached, so a folder that failed is tried again on the next call.
    if (knownFolders_.count(key)) return true;
    // Only CreateDirectoryW: an existing folder answers ERROR_ALREADY_EXISTS without a test of
    // its own, and missing parents are made on the way back.
    OvString path = folder.EndsWith(L"\\") ? folder.Left(folder.Length() - 1) : folder;
    // Example: for "C:\A\B\" with C:\A missing, creating C:\A\B answers ERROR_PATH_NOT_FOUND, the
    // recursion makes C:\A\, and C:\A\B is then created again.
    if (!CreateDirectoryW(path, nullptr)) {
        DWORD e = GetLastError();
        if (e == ERROR_PATH_NOT_FOUND) {
            if (!EnsureFolder(FolderOf(path), error)) return false;
            if (!CreateDirectoryW(path, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
                if (error) *error = GetLastError();
                return false;
            }
        } else if (e == ERROR_ALREADY_EXISTS) {
            DWORD attributes = GetFileAttributesW(path);
            if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                if (error) *error = ERROR_DIRECTORY;   // a file stands where the folder must be
                return false;
            }
        } else if (path.Length() <= 3 && e == ERROR_ACCESS_DENIED) {
            // A drive root cannot be created but exists.
        } else {
            if (error) *error = e;
            return false;
        }
    }
    knownFolders_.insert(key);
    return true;
}

OvString CFileCopier::StagedPathFor(const wchar_t* source, const wchar_t* destination)
{
    // A staged package description has no destination: each gets a name of its own, also
    // beside what an earlier run of this installation staged.
    const bool keyed = destination && *destination;
    // Lower of a null destination is empty, so unkeyed requests never share an entry.
    std::wstring key = Lower(destination);
    auto found = keyed ? stagedPaths_.find(key) : stagedPaths_.end();
    // The same destination staged again reuses its path, so the newer copy overwrites the older
    // staged one instead of leaving two.
    if (found != stagedPaths_.end()) return found->second;
    // The staged copy takes the source's file name; two files of one name staged in one run get
    // numbered names, so that neither overwrites the other.
    OvString name = CopyRules::FileNameOf(source);
    OvString candidate = name;
    // Keyed names are tested only against this run's names, so a leftover from an earlier run
    // under that name is overwritten; unkeyed names also step past files already in the staging
    // folder. Example: a second "a.dll" becomes "a (2).dll", then "a (3).dll".
    for (int n = 2; stagedNames_.count(Lower(candidate)) || (!keyed && FileExists(GetStagingFolder() + candidate));
         ++n) {
        int dot = name.ReverseFind(L'.');
        // dot > 0 means a name with no dot, or whose only dot comes first, gets the number at its
        // end.
        candidate = dot > 0 ? OvFormat(L"%s (%d)%s", name.Left(dot), n, name.Mid(dot))
                            : OvFormat(L"%s (%d)", name, n);
    }
    stagedNames_.insert(Lower(candidate));
    OvString staged = GetStagingFolder() + candidate;
    if (keyed) stagedPaths_[key] = staged;
    return staged;
}

bool CFileCopier::CopyToStaging(const wchar_t* source, const OvString& staged, DWORD* error)
{
    // The staging folder is made on first use; after that, EnsureFolder's cache answers at once.
    if (!EnsureFolder(GetStagingFolder(), error)) return false;
    if (CopyFileW(source, staged, FALSE)) return true;
    if (error) *error = GetLastError();
    return false;
}

bool CFileCopier::ScheduleReplaceAtReboot(const wchar_t* source, const wchar_t* destination)
{
    if (GetStagingFolder().IsEmpty()) return false;
    const OvString staged = StagedPathFor(source, destination);
    DWORD error = 0;
    if (!CopyToStaging(source, staged, &error)) {
        OvLogReport(L"CFileCopier::ScheduleReplaceAtReboot", L"Staging \"%s\" as \"%s\" failed: %s", source, staged,
                    CopyRules::SystemErrorText(error));
        return false;
    }
    // The move is set up from the staged copy, not from the source, so the source need not exist
    // at the restart.
    if (!delayedMove_(staged, destination)) {
        OvLogReport(L"CFileCopier::ScheduleReplaceAtReboot", L"Replacing \"%s\" at the restart refused: %s",
                    destination, CopyRules::SystemErrorText(GetLastError()));
        return false;
    }
    return true;
}

bool CFileCopier::StageForFinalize(const wchar_t* source, const wchar_t* destination)
{
    if (GetStagingFolder().IsEmpty()) return false;
    const OvString staged = StagedPathFor(source, destination);
    DWORD error = 0;
    if (!CopyToStaging(source, staged, &error)) {
        OvLogReport(L"CFileCopier::StageForFinalize", L"Staging \"%s\" as \"%s\" failed: %s", source, staged,
                    CopyRules::SystemErrorText(error));
        // Leaves the staging error as the thread's last error for callers that read it.
        SetLastError(error);
        return false;
    }
    // Recorded as "staged|destination" for the completion step to move into place.
    config_.deferredFileOperations.Add(OvFormat(L"%s|%s", staged, destination));
    return true;
}

void CFileCopier::LogDecision(const wchar_t* source, const wchar_t* destination, const CopyDecision& decision,
                              const wchar_t* verdict)
{
    OvLogWrite(kScope, OvFormat(L"\"%s\" -> \"%s\"; source version %s, installed version %s; rule: %s; %s", source,
                                destination, decision.source.Describe(), decision.installed.Describe(),
                                decision.rule, verdict));
}

void CFileCopier::Register(const OvString& destination, const CopyDecision& decision, bool deferred,
                           OvStringArray* pending)
{
    // Routes in order: deferred entries are written as "_REGISTERFILE|path"; 64-bit files go to
    // RegSvr32 at once, even when a pending list is given; other files join the caller's pending
    // list when there is one, and otherwise register in process.
    if (!decision.registrable) return;
    if (deferred) {
        config_.deferredRegistrations.Add(OvFormat(L"%s|%s", L"_REGISTERFILE", destination));
    } else if (decision.is64Bit) {
        if (registrar_) registrar_->RegisterWithRegSvr32(true, destination);
        else OvLogWrite(kScope, OvFormat(L"No registration route for \"%s\"", destination));
    } else if (pending) {
        pending->Add(destination);
    } else if (registrar_) {
        registrar_->RegisterInProcess(destination);
    } else {
        OvLogWrite(kScope, OvFormat(L"No registration route for \"%s\"", destination));
    }
}

FileCopyOutcome CFileCopier::CopyInstallFile(const wchar_t* source, const wchar_t* destination, int mode,
                                             OvStringArray* pending, DWORD sourceAttributes)
{
    const OvString target(destination);
    DWORD error = 0;
    CopyRequest request{source, target, config_.installDirectory, mode, wow64_};
    CopyDecision decision;

    // Each failure is logged with the decision as far as it got and appended to failures_; when
    // Decide has not run, decision.rule is set before the call.
    auto fail = [&](DWORD code) {
        FileCopyFailure failure{source, target, code, CopyRules::SystemErrorText(code)};
        LogDecision(source, destination, decision, OvString(L"failed: ") + failure.errorText);
        failures_.push_back(failure);
        return FileCopyOutcome::kFailed;
    };

    if (!EnsureFolder(FolderOf(target), &error)) {
        decision.rule = L"destination folder";
        return fail(error);
    }
    // serverStop_ is called only when a BriskServer.exe destination already exists, and before the
    // version decision and the copy.
    if (serverStop_ && target.EndsWithNoCase(L"BriskServer.exe") && GetFileAttributesW(target) != INVALID_FILE_ATTRIBUTES)
        serverStop_(target);

    FileVersionReader versions;
    decision = CopyRules::Decide(request, versions);
    if (decision.verdict != CopyVerdict::kCopy) {
        LogDecision(source, destination, decision, CopyRules::VerdictText(decision.verdict));
        // Keep verdicts (newer or same version installed) count as kept, and any other non-copy
        // verdict counts as skipped; nothing is registered.
        return (decision.verdict == CopyVerdict::kKeepNewer || decision.verdict == CopyVerdict::kKeepSame)
                   ? FileCopyOutcome::kKept
                   : FileCopyOutcome::kSkipped;
    }

    // The copy itself is tried first; only when it fails are the destination's attributes cleared
    // and the old file deleted before a second try.
    bool copied = CopyFileW(source, target, FALSE) != FALSE;
    if (!copied) {
        error = GetLastError();
        // No second try when the source itself is missing, because clearing and deleting the
        // destination would only remove the installed file.
        if (error != ERROR_FILE_NOT_FOUND || GetFileAttributesW(source) != INVALID_FILE_ATTRIBUTES) {
            SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(target);
            copied = CopyFileW(source, target, FALSE) != FALSE;
            if (!copied) error = GetLastError();
        }
    }

    if (copied) {
        // When the source has read-only, hidden or system set, or its attributes are unknown, the
        // copy is reset to normal.
        if (sourceAttributes == INVALID_FILE_ATTRIBUTES ||
            (sourceAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
            SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL);
        if (mode & kCopyFont) {
            // A font that the font table does not take is still reported as copied, but the call
            // returns before Register.
            if (AddFontResourceW(target) == 0) {
                LogDecision(source, destination, decision, L"copied; adding it to the font table failed");
                return FileCopyOutcome::kCopied;
            }
            LogDecision(source, destination, decision, L"copied; font registered");
        } else {
            LogDecision(source, destination, decision, L"copied");
        }
        Register(target, decision, false, pending);
        return FileCopyOutcome::kCopied;
    }

    // A folder standing where the file must go answers "access denied" too, but is not in use.
    if (!IsInUseError(error)) return fail(error);
    const DWORD targetAttributes = GetFileAttributesW(target);
    if (targetAttributes != INVALID_FILE_ATTRIBUTES && (targetAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return fail(error);

    const OvString inUse = CopyRules::SystemErrorText(error);
    // The restart route is tried first; staging is the fallback when the delayed move cannot be
    // set up.
    if (ScheduleReplaceAtReboot(source, destination)) {
        // A shell extension marks the configuration as not copied and is never registered from
        // here. Targets under Windows\Fonts leave filesDeferred unset, so only other files set it.
        if (CopyRules::IsShellExtension(source)) {
            config_.shellExtensionCopied = false;
        } else if (target.FindNoCase(L"Windows\\Fonts") < 0) {
            config_.filesDeferred = true;
        }
        LogDecision(source, destination, decision, OvString(L"replace at restart (") + inUse + L")");
        if (!CopyRules::IsShellExtension(source)) Register(target, decision, true, pending);
        return FileCopyOutcome::kReplaceAtRestart;
    }
    if (StageForFinalize(source, destination)) {
        LogDecision(source, destination, decision, OvString(L"staged: in use (") + inUse + L")");
        // The component is registered once the completion has moved it into place.
        if (!CopyRules::IsShellExtension(source)) Register(target, decision, true, pending);
        return FileCopyOutcome::kStaged;
    }
    // Both routes refused: the file is reported with the original copy error.
    return fail(error);
}

bool CFileCopier::CopyFolderTree(int mode, ICopyProgress* page, const wchar_t* source, const wchar_t* destination,
                                 OvStringArray* pending)
{
    OvLogScope scope(L"CFileCopier::CopyFolderTree");
    const OvString from = WithBackslash(source);
    const OvString to = WithBackslash(destination);
    std::vector<TreeFile> files;
    // The whole tree is listed first, so the bar can be driven by bytes rather than by file count.
    ListTree(from, OvString(), files);
    uint64_t total = 0;
    for (const TreeFile& f : files) total += f.size;
    scope.Log(OvFormat(L"\"%s\" -> \"%s\", mode %d: %d files, %I64d bytes", from, to, mode,
                       static_cast<int>(files.size()), static_cast<int64_t>(total)));

    if (page) {
        page->SetProgressRange(100);
        page->SetProgressPosition(0);
        page->PumpMessages();
    }
    uint64_t done = 0;
    int position = 0;
    DWORD lastPump = GetTickCount();
    bool ok = true;
    for (const TreeFile& f : files) {
        if (CopyInstallFile(from + f.relative, to + f.relative, mode, pending, f.attributes) ==
            FileCopyOutcome::kFailed) {
            // The first failed file stops the tree, and the files after it are not tried.
            ok = false;
            break;
        }
        done += f.size;
        // Example: with 200 bytes in all and 50 done, the position is 25; a tree with no bytes
        // goes straight to 100. Kept, skipped and deferred files advance the bar too.
        const int now = total ? static_cast<int>(done * 100 / total) : 100;
        if (page) {
            const bool moved = now != position;
            if (moved) {
                position = now;
                page->SetProgressPosition(position);
            }
            // Pumping costs system calls: done when the bar moved or a few ticks went by.
            DWORD tick = GetTickCount();
            // Unsigned DWORD subtraction stays correct across the wrap of the tick counter.
            if (moved || tick - lastPump >= kPumpIntervalMs) {
                page->PumpMessages();
                lastPump = tick;
            }
        }
    }
    // Only a completed copy fills the bar; after a failure it stays where it stopped.
    if (ok && page && position != 100) {
        page->SetProgressPosition(100);
        page->PumpMessages();
    }
    scope.SetResult(ok ? 1 : 0);
    return ok;
}

bool CFileCopier::DefaultRetryPrompt(const OvString& failedPath)
{
    if (config_.silent) {
        // No questions in a silent run: a few automatic retries, then the harmless answer, Cancel.
        if (silentRetries_ < kSilentRetries) {
            ++silentRetries_;
            OvLogReport(L"CFileCopier::CopyRuntimeLibraries", L"Silent run: retrying in %d ms (%d of %d)",
                        static_cast<int>(kSilentRetryWaitMs), silentRetries_, kSilentRetries);
            Sleep(kSilentRetryWaitMs);
            return true;
        }
        OvLogWrite(L"CFileCopier::CopyRuntimeLibraries", L"Silent run: giving up (Cancel)");
        return false;
    }
    OvString text = TranslateText(kTextCouldNotCopyNecessaryFiles);
    text += OvFormat(TranslateText(kTextEnsureFileNotInUse), failedPath);
    // True means Retry.
    return AskWithButtons(text, TranslateText(kTitleFailureCopyingSystemFile), TranslateText(kButtonRetry),
                          TranslateText(kButtonCancel));
}

bool CFileCopier::CopyRuntimeLibraries(const wchar_t* installerFolder)
{
    OvLogScope scope(L"CFileCopier::CopyRuntimeLibraries");
    // The libraries come from the installer's "Kestrel Deck" folder; on WOW64 a second pass copies
    // its x64 subfolder into the install directory's x64 subfolder.
    const OvString from = WithBackslash(installerFolder) + L"Kestrel Deck\\";
    const OvString installDir = WithBackslash(config_.installDirectory);
    for (;;) {
        OvString failedPath;
        DWORD failedError = 0;
        const int passes = wow64_ ? 2 : 1;
        // Stops at the first failure; the second pass runs only when the first copied everything.
        for (int pass = 0; pass < passes && failedPath.IsEmpty(); ++pass) {
            const OvString sourceFolder = pass ? from + L"x64\\" : from;
            const OvString targetFolder = pass ? installDir + L"x64\\" : installDir;
            DWORD error = 0;
            if (!EnsureFolder(targetFolder, &error)) {
                failedPath = targetFolder;
                failedError = error;
                break;
            }
            for (int i = 0; i < kOvProductLibraryCount; ++i) {
                const OvString name = GetProductLibraryName(i);
                const OvString sourcePath = sourceFolder + name;
                const OvString targetPath = targetFolder + name;
                // A library missing from the source is skipped, not counted as a failure.
                if (GetFileAttributesW(sourcePath) == INVALID_FILE_ATTRIBUTES) continue;
                // Cleared before the copy so that a read-only installed file can be overwritten,
                // and again afterwards because CopyFileW carries the source's attributes over.
                SetFileAttributesW(targetPath, FILE_ATTRIBUTE_NORMAL);
                if (CopyFileW(sourcePath, targetPath, FALSE)) {
                    SetFileAttributesW(targetPath, FILE_ATTRIBUTE_NORMAL);
                    scope.Log(OvFormat(L"\"%s\" -> \"%s\"; rule: run-time library; copied", sourcePath, targetPath));
                } else {
                    failedPath = targetPath;
                    failedError = GetLastError();
                    scope.Log(OvFormat(L"\"%s\" -> \"%s\"; rule: run-time library; failed: %s", sourcePath,
                                       targetPath, CopyRules::SystemErrorText(failedError)));
                    break;
                }
            }
        }
        if (failedPath.IsEmpty()) {
            scope.SetResult(1);
            return true;
        }
        // Retry starts both passes again from the first library, copying again the ones already
        // done.
        if (retryPrompt_(failedPath)) {
            scope.Log(OvFormat(L"Retry after \"%s\" failed", failedPath));
            continue;
        }
        scope.Log(OvFormat(L"Given up: \"%s\" could not be copied: %s", failedPath,
                           CopyRules::SystemErrorText(failedError)));
        // The failure is recorded with the library folder as its source and the failed target
        // path.
        failures_.push_back({from, failedPath, failedError, CopyRules::SystemErrorText(failedError)});
        // The critical-error message appears only when the run is not silent; the caller gets
        // false either way.
        if (!config_.silent) ShowCriticalError();
        scope.SetResult(0);
        return false;
    }
}
