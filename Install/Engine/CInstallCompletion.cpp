/*
 * Hands the work left for the next logon to a completion that runs at logon, decides how the
 * installation ends and carries that out. PrepareFinish runs first: it replaces any finalize
 * record an earlier installation left, writes this run's deferred file operations and
 * registrations as registry values plus a RunOnce entry, sets the finish mode, clears the deferred
 * file list, updates the counters and registers the main program and service. Finish runs later
 * and reads the finish mode that PrepareFinish left. The free functions take their keys as
 * parameters, so they can be pointed at other keys.
 */
#include "Install/Engine/CInstallCompletion.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/DefaultSettings.h"
#include "Install/Engine/ProductPrograms.h"
#include "Install/Engine/ProductSettings.h"
#include "Install/Engine/RegistryWriter.h"
#include "Install/InstallTexts.h"
#include "Install/MessageBoxes.h"

#include <string>

namespace {

constexpr wchar_t kPrepareScope[] = L"CInstallCompletion::PrepareFinish";
constexpr wchar_t kFinishScope[] = L"CInstallCompletion::Finish";
constexpr wchar_t kRecordScope[] = L"WriteFinalizeRecord";
constexpr REGSAM kRunOnceAccess = 0x2001F;   // KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE

// Gives the log a readable name for a finish mode; a value outside the enum logs as "unknown".
const wchar_t* ModeName(int mode)
{
    switch (mode) {
    case kFinishNothing: return L"nothing";
    case kFinishRestart: return L"restart";
    case kFinishRunProduct: return L"run the product";
    }
    return L"unknown";
}

}  // namespace

bool IsRestartRequired(const InstallConfiguration& config)
{
    // The list is lowercased entry by entry, so the shell extension match ignores case. For
    // example, "_DELETEFILE|C:\App\ShellExt.dll" becomes "…shellext.dll" and does not force a
    // restart. An entry with no '|' after its first character never counts.
    if (config.filesDeferred) return true;
    for (int i = 0; i < config.deferredFileOperations.GetCount(); ++i) {
        OvString entry = config.deferredFileOperations[i];
        entry.MakeLower();
        if (entry.Find(L'|', 1) >= 1 && entry.Find(L"shellext.dll") < 0) return true;
    }
    return false;
}

bool WriteFinalizeRecord(const InstallConfiguration& config, HKEY root, const wchar_t* productKeyPath,
                         HKEY runOnceRoot, const wchar_t* runOnceKeyPath)
{
    // With both lists empty no keys are touched, so an install with nothing deferred leaves no
    // record and no RunOnce entry.
    if (config.deferredFileOperations.IsEmpty() && config.deferredRegistrations.IsEmpty()) {
        OvLogWrite(kRecordScope, L"Nothing deferred: no finalize record");
        return false;
    }
    bool complete = true;
    CRegistryWriter record(kRecordScope);
    const OvString recordPath = OvString(productKeyPath) + L"\\" + kFinalizeSubKey;
    // The short-circuit keeps Create from running on a missing key path. A failed Create does not
    // stop the function: each later SetString on the record fails on IsOpen and marks the result
    // incomplete, while the RunOnce entry is still written.
    if (!productKeyPath || !*productKeyPath || !record.Create(root, recordPath)) complete = false;
    int deletes = 0;
    int installs = 0;
    for (int i = 0; i < config.deferredFileOperations.GetCount(); ++i) {
        const OvString& entry = config.deferredFileOperations[i];
        // Deletes and staged copies are numbered separately, each from 0. For example, [delete A,
        // copy B, delete C] gives "Delete File (0)", "Install File (0)" and "Delete File (1)".
        const OvString name = entry.Find(kDeferredDeleteTag) >= 0 ? OvFormat(kFinalizeDeleteFile, deletes++)
                                                                  : OvFormat(kFinalizeInstallFile, installs++);
        if (!record.IsOpen() || !record.SetString(name, entry)) complete = false;
    }
    CRegistryWriter runOnce(kRecordScope);
    if (runOnce.Create(runOnceRoot, runOnceKeyPath, kRunOnceAccess))
        complete &= runOnce.SetString(kCompletionValueName, FinishInstallCommand(config.installDirectory));
    else
        complete = false;
    // Registrations are numbered by their list index, so their names follow the list order.
    for (int i = 0; i < config.deferredRegistrations.GetCount(); ++i) {
        if (!record.IsOpen() || !record.SetString(OvFormat(kFinalizeRegisterFile, i), config.deferredRegistrations[i]))
            complete = false;
    }
    // The counts are of the entries tried, not of the ones written; a failed write only changes
    // the suffix.
    OvLogReport(kRecordScope, L"%d deletes, %d staged copies, %d registrations recorded%s",
                static_cast<int64_t>(deletes), static_cast<int64_t>(installs),
                static_cast<int64_t>(config.deferredRegistrations.GetCount()),
                complete ? L"" : L" (with failures, see above)");
    return complete;
}

bool RemoveFinalizeRecord(HKEY root, const wchar_t* productKeyPath, HKEY runOnceRoot, const wchar_t* runOnceKeyPath,
                          bool removeCompletionEntry)
{
    bool found = false;
    if (productKeyPath && *productKeyPath) {
        const OvString recordPath = OvString(productKeyPath) + L"\\" + kFinalizeSubKey;
        HKEY key = nullptr;
        // The values are counted before the tree is deleted, only for the log line. found is true
        // once the key opens, even when deleting it fails.
        if (RegOpenKeyExW(root, recordPath, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            DWORD values = 0;
            RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr);
            RegCloseKey(key);
            found = true;
            const LONG removed = RegDeleteTreeW(root, recordPath);
            if (removed == ERROR_SUCCESS)
                OvLogReport(kRecordScope, L"An earlier finalize record with %d entries was removed",
                            static_cast<int64_t>(values));
            else
                OvLogReport(kRecordScope, L"Removing an earlier finalize record failed: %s",
                            SystemErrorText(static_cast<DWORD>(removed)));
        }
    }
    if (removeCompletionEntry) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(runOnceRoot, runOnceKeyPath, 0, KEY_SET_VALUE | KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
            // The value is checked for first, so nothing is logged when there is no earlier
            // completion entry.
            if (RegQueryValueExW(key, kCompletionValueName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
                const LONG removed = RegDeleteValueW(key, kCompletionValueName);
                OvLogReport(kRecordScope, L"An earlier completion entry was removed: %s",
                            removed == ERROR_SUCCESS ? OvString(L"done")
                                                     : SystemErrorText(static_cast<DWORD>(removed)));
            }
            RegCloseKey(key);
        }
    }
    return found;
}

bool WriteFinishNote(const wchar_t* notePath, const wchar_t* programPath)
{
    std::wstring text;
    // On Windows wchar_t is UTF-16 little-endian, so this mark makes the file begin with the bytes
    // FF FE. A 20-character program path gives 1 + 8 + 2 + 20 = 31 characters, or 62 bytes.
    text += wchar_t(0xFEFF);
    text += kFinishNoteMagic;
    text += L"\r\n";
    text += programPath;
    // CREATE_ALWAYS truncates an existing note. Share mode 0 keeps other handles out while it is
    // written.
    HANDLE file = CreateFileW(notePath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        OvLogReport(L"WriteFinishNote", L"Creating \"%s\" failed: %s", notePath, SystemErrorText(GetLastError()));
        return false;
    }
    const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), bytes, &written, nullptr) && written == bytes;
    // The error is read before CloseHandle, which may overwrite it.
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (ok)
        OvLogReport(L"WriteFinishNote", L"\"%s\" written: %s", notePath, programPath);
    else
        OvLogReport(L"WriteFinishNote", L"Writing \"%s\" failed: %s", notePath, SystemErrorText(error));
    return ok;
}

CInstallCompletion::CInstallCompletion(InstallConfiguration& config) : config_(config) {}

void CInstallCompletion::SetRunOnceKey(HKEY root, const wchar_t* path)
{
    runOnceRoot_ = root;
    runOnceKeyPath_ = path;
}

void CInstallCompletion::SetProductKey(HKEY root, const wchar_t* path)
{
    productRoot_ = root;
    productKeyPath_ = path;
}

OvString CInstallCompletion::MainProgramName() const
{
    OvProductInfo* product = GetProductInfo();
    return product ? product->GetMainFileName() : OvString();
}

void CInstallCompletion::PrepareFinish()
{
    OvLogScope scope(kPrepareScope);
    // Unset members fall back to the product settings' root and key.
    const HKEY productRoot = productRoot_ ? productRoot_ : CProductSettings::Root();
    const OvString productKey = productKeyPath_.IsEmpty() ? CProductSettings::KeyPath() : productKeyPath_;
    const bool deferred = !config_.deferredFileOperations.IsEmpty() || !config_.deferredRegistrations.IsEmpty();
    // The old RunOnce value is removed only when nothing is deferred. When something is deferred,
    // WriteFinalizeRecord writes the same value name anew.
    RemoveFinalizeRecord(productRoot, productKey, runOnceRoot_, runOnceKeyPath_, !deferred);
    if (deferred)
        WriteFinalizeRecord(config_, productRoot, productKey, runOnceRoot_, runOnceKeyPath_);

    // This must run before RemoveAll below, which empties the list it reads.
    restartRequired_ = IsRestartRequired(config_);
    config_.restartRequired = restartRequired_;
    // A restart takes precedence over noRun. /NoRestart then downgrades it to "nothing", while
    // config_.restartRequired stays true.
    finishMode_ = restartRequired_ ? kFinishRestart : config_.noRun ? kFinishNothing : kFinishRunProduct;
    if (restartRequired_ && config_.noRestart) {
        // Never restart: the restart is left to whoever started the installer (exit code 3010).
        finishMode_ = kFinishNothing;
        scope.Log(L"Restart required but not offered (/NoRestart): the exit code says that one is needed");
    }
    scope.Log(OvFormat(L"Restart required: %s; finish mode %d (%s)", restartRequired_ ? L"yes" : L"no",
                       static_cast<int64_t>(finishMode_), ModeName(finishMode_)));
    config_.deferredFileOperations.RemoveAll();

    // This is counted as a first install only when an earlier installation was found and the run
    // is not portable.
    UpdateFirstInstallCounters(config_.previousInstallFound && !config_.portable);
    UpdateRunCounters(config_.upgrade);

    if (config_.installDirectory.IsEmpty()) {
        scope.Log(L"No install directory: no program to register");
        return;
    }
    const OvString mainName = MainProgramName();
    // The install directory and the program name are joined with no separator, so the directory
    // must end with a backslash. A main name containing "Brisk" is not registered.
    if (!mainName.IsEmpty() && mainName.FindNoCase(L"Brisk") < 0) {
        if (FileExists(config_.installDirectory + mainName))
            RegisterMainProgram(config_.installDirectory);
        else
            scope.Log(L"No main program to register: " + config_.installDirectory + mainName);
    } else if (!mainName.IsEmpty()) {
        scope.Log(L"Server edition: the main program does not register itself");
    }
    if (FileExists(config_.installDirectory + L"OvService.exe")) RegisterService(config_.installDirectory);
}

bool CInstallCompletion::AskRestart()
{
    // An injected question replaces the dialog, for example so that the decision can be made
    // without a window.
    if (question_) return question_();
    return AskWithButtons(TranslateText(kTextSaveYourWork) + TranslateText(kTextClickRestart),
                          TranslateText(kTitleConfirmRestart), TranslateText(kButtonRestart),
                          TranslateText(kButtonCancel));
}

bool CInstallCompletion::Finish()
{
    OvLogScope scope(kFinishScope);
    const OvString folder = config_.installDirectory;
    if (!folder.IsEmpty()) {
        const DWORD attributes = GetFileAttributesW(folder);
        // When the attributes cannot be read, only the read-only bit is set.
        const DWORD marked = attributes == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_READONLY
                                                                   : attributes | FILE_ATTRIBUTE_READONLY;
        if (!SetFileAttributesW(folder, marked))
            scope.Log(OvFormat(L"Marking \"%s\" read-only failed: %s", folder, SystemErrorText(GetLastError())));
    }
    // In a silent run the finish mode is only logged. The result is true, so the page moves on.
    if (config_.silent) {
        scope.Log(OvFormat(L"Silent run: finish mode %d (%s) not carried out", static_cast<int64_t>(finishMode_),
                           ModeName(finishMode_)));
        return true;
    }
    switch (finishMode_) {
    case kFinishRestart: {
        if (!AskRestart()) {
            scope.Log(L"Restart declined: the finish page stays");
            return false;
        }
        CSystemShutdown shutdown;
        // A failed restart is recorded and logged. It still returns true, because the user did
        // accept.
        config_.restartStarted = shutdown.Shutdown(CSystemShutdown::kRestart);
        if (!config_.restartStarted) scope.Log(L"The restart could not be started");
        return true;
    }
    case kFinishRunProduct: {
        const OvString program = folder + MainProgramName();
        const OvString note = notePath_.IsEmpty() ? GetInstallerFolder() + kFinishNoteName : notePath_;
        // The name is checked for emptiness because an empty name would leave program equal to the
        // install folder.
        if (!MainProgramName().IsEmpty() && FileExists(program))
            WriteFinishNote(note, program);
        else
            scope.Log(L"No finish note: the main program is missing: " + program);
        return true;
    }
    default:
        scope.Log(L"Nothing to do");
        return true;
    }
}
