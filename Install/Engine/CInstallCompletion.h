#pragma once
// The completion of an installation, run by the finish page: the work left for the next logon is
// handed to the companion program (the finalize record and the RunOnce entry), the restart is
// decided, the install counters are updated and the product's programs register themselves; on
// Finish, Windows is restarted after confirmation, or a note asks the program that started the
// installer to start the product.

#include "Core/Text/OvString.h"
#include "Install/Engine/CSystemShutdown.h"
#include "Install/InstallConfiguration.h"

#include <windows.h>

#include <functional>

// The finalize record below the product's settings key, and its value names.
inline constexpr wchar_t kFinalizeSubKey[] = L"Installer\\Finalize";
inline constexpr wchar_t kFinalizeDeleteFile[] = L"Delete File (%d)";
inline constexpr wchar_t kFinalizeInstallFile[] = L"Install File (%d)";
inline constexpr wchar_t kFinalizeRegisterFile[] = L"Register File (%d)";
// Entry forms of the deferred lists ("%s|%s").
inline constexpr wchar_t kDeferredDeleteTag[] = L"_DELETEFILE";
inline constexpr wchar_t kDeferredRegisterTag[] = L"_REGISTERFILE";
// The completion entry: HKEY_CURRENT_USER RunOnce.
inline constexpr wchar_t kRunOnceKeyPath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
inline constexpr wchar_t kCompletionValueName[] = L"Install Wizard Completion";
// The finish note in the installer's folder.
inline constexpr wchar_t kFinishNoteName[] = L"Finish.txt";
inline constexpr wchar_t kFinishNoteMagic[] = L"OvFI0001";

enum FinishMode {
    kFinishNothing = 0,      // no restart needed, and the product is not to be started
    kFinishRestart = 1,      // restart needed
    kFinishRunProduct = 2,   // start the product after the installer
};

// True when files wait for the restart (filesDeferred), or a deferred file operation other than
// one of the shell extension ("shellext.dll") is recorded.
bool IsRestartRequired(const InstallConfiguration& config);

// Writes the finalize record below root\productKeyPath and the completion entry below
// runOnceRoot\runOnceKeyPath when either deferred list has entries; false when there was nothing
// to write or a key could not be made (each failure is logged, none is shown).
bool WriteFinalizeRecord(const InstallConfiguration& config, HKEY root, const wchar_t* productKeyPath,
                         HKEY runOnceRoot, const wchar_t* runOnceKeyPath);

// Removes a finalize record left by an earlier installation, and, with removeCompletionEntry, its
// completion entry, so that nothing of an abandoned completion mixes with this installation's
// (its staged copies would replace the files just installed). True when there was one.
bool RemoveFinalizeRecord(HKEY root, const wchar_t* productKeyPath, HKEY runOnceRoot, const wchar_t* runOnceKeyPath,
                          bool removeCompletionEntry);

// Writes the finish note anew: UTF-16 little-endian with the byte order mark, "OvFI0001\r\n",
// then the program's path, nothing after it. False (logged) when the file cannot be written.
bool WriteFinishNote(const wchar_t* notePath, const wchar_t* programPath);

class CInstallCompletion {
public:
    // Asks "Confirm Restart"; true when "Restart" was chosen.
    using RestartQuestion = std::function<bool()>;

    explicit CInstallCompletion(InstallConfiguration& config);

    // Where the completion entry goes (HKEY_CURRENT_USER RunOnce by default).
    void SetRunOnceKey(HKEY root, const wchar_t* path);
    // The root and key of the product's settings (CProductSettings by default).
    void SetProductKey(HKEY root, const wchar_t* path);
    // The finish note's path (the installer's folder + "Finish.txt" by default).
    void SetFinishNotePath(const wchar_t* path) { notePath_ = path; }
    void SetRestartQuestion(RestartQuestion question) { question_ = std::move(question); }

    // The finish page's activation step: the finalize record (replacing one an earlier
    // installation left), the finish mode, the install counters and the registration of the
    // product's programs.
    void PrepareFinish();
    // Carries out the finish mode; false when the user declined the restart (the page stays).
    bool Finish();

    int GetFinishMode() const { return finishMode_; }
    void SetFinishMode(int mode) { finishMode_ = mode; }
    bool RestartRequired() const { return restartRequired_; }

private:
    bool AskRestart();
    OvString MainProgramName() const;

    InstallConfiguration& config_;
    HKEY runOnceRoot_ = HKEY_CURRENT_USER;
    OvString runOnceKeyPath_ = kRunOnceKeyPath;
    HKEY productRoot_ = nullptr;
    OvString productKeyPath_;
    OvString notePath_;
    RestartQuestion question_;
    int finishMode_ = kFinishNothing;
    bool restartRequired_ = false;
};
