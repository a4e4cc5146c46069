#pragma once
// The file copy of the install run: folder trees copied file by file under the copy rules,
// files in use left for the restart or for the completion at the next logon, components handed
// to their registration, fonts added to the system font table, and the product's run-time
// libraries copied with a retry question. Every decision is logged, one line per file.

#include "Core/Text/OvStringArray.h"
#include "Install/Engine/CopyRules.h"
#include "Install/Engine/IComponentRegistrar.h"
#include "Install/InstallConfiguration.h"

#include <windows.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The page's side of a tree copy: its progress bar and the message pump.
struct ICopyProgress {
    virtual void SetProgressRange(int maximum) = 0;
    virtual void SetProgressPosition(int position) = 0;
    virtual void PumpMessages() = 0;
};

enum class FileCopyOutcome {
    kCopied,
    kKept,                // the copy rules kept the installed file
    kSkipped,             // a 64-bit file on a 32-bit Windows, or a run-time library
    kReplaceAtRestart,    // staged and marked to be moved into place at the restart
    kStaged,              // staged for the completion at the next logon
    kFailed,              // neither copied nor deferred
};

struct FileCopyFailure {
    OvString source;
    OvString destination;
    DWORD error = 0;
    OvString errorText;
};

class CFileCopier {
public:
    // Moves a staged copy into place at the restart (MoveFileExW with replace and delay).
    using DelayedMoveProc = std::function<bool(const wchar_t* staged, const wchar_t* destination)>;
    // Asked when a run-time library could not be copied; true retries.
    using RetryPrompt = std::function<bool(const OvString& failedPath)>;
    // Stops the running server program before its file is replaced.
    using ServerStop = std::function<void(const OvString& path)>;

    explicit CFileCopier(InstallConfiguration& config);
    CFileCopier(const CFileCopier&) = delete;
    CFileCopier& operator=(const CFileCopier&) = delete;

    void SetRegistrar(IComponentRegistrar* registrar) { registrar_ = registrar; }
    void SetServerStop(ServerStop stop) { serverStop_ = std::move(stop); }
    void SetDelayedMove(DelayedMoveProc move) { delayedMove_ = std::move(move); }
    void SetRetryPrompt(RetryPrompt prompt) { retryPrompt_ = std::move(prompt); }
    // Whether the process counts as running under WOW64 (taken from the system by default).
    void SetWow64(bool wow64) { wow64_ = wow64; }
    bool IsWow64() const { return wow64_; }

    // Copies every file under source into destination (same relative paths) with the mode;
    // components waiting for the registration step go to pending when given. False when a file
    // could neither be copied nor deferred: the copy stops there (see GetFailures).
    bool CopyFolderTree(int mode, ICopyProgress* page, const wchar_t* source, const wchar_t* destination,
                        OvStringArray* pending);
    // One file under the copy rules. sourceAttributes, when known, spares a call after the copy.
    FileCopyOutcome CopyInstallFile(const wchar_t* source, const wchar_t* destination, int mode,
                                    OvStringArray* pending, DWORD sourceAttributes = INVALID_FILE_ATTRIBUTES);
    // Copies source into the staging folder and marks it to replace destination at the restart.
    bool ScheduleReplaceAtReboot(const wchar_t* source, const wchar_t* destination);
    // Copies source into the staging folder and records the move for the completion.
    bool StageForFinalize(const wchar_t* source, const wchar_t* destination);
    // The product's run-time libraries from installerFolder + "Kestrel Deck\\" (and its "x64\\"
    // under WOW64) into the install directory, asking to retry when one is locked. False when
    // the user gave up.
    bool CopyRuntimeLibraries(const wchar_t* installerFolder);

    // The staging folder: install directory + "Setup\\".
    OvString GetStagingFolder() const;
    const std::vector<FileCopyFailure>& GetFailures() const { return failures_; }

private:
    bool EnsureFolder(const OvString& folder, DWORD* error);
    OvString StagedPathFor(const wchar_t* source, const wchar_t* destination);
    bool CopyToStaging(const wchar_t* source, const OvString& staged, DWORD* error);
    void Register(const OvString& destination, const CopyDecision& decision, bool deferred,
                  OvStringArray* pending);
    void LogDecision(const wchar_t* source, const wchar_t* destination, const CopyDecision& decision,
                     const wchar_t* verdict);
    bool DefaultRetryPrompt(const OvString& failedPath);

    InstallConfiguration& config_;
    IComponentRegistrar* registrar_ = nullptr;
    ServerStop serverStop_;
    DelayedMoveProc delayedMove_;
    RetryPrompt retryPrompt_;
    bool wow64_ = false;
    int silentRetries_ = 0;
    std::unordered_set<std::wstring> knownFolders_;               // lower case, with backslash
    std::unordered_map<std::wstring, OvString> stagedPaths_;       // destination (lower) -> staged
    std::unordered_set<std::wstring> stagedNames_;                 // staged file names (lower)
    std::vector<FileCopyFailure> failures_;
};
