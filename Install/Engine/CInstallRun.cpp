/*
 * Drives the install run: Run executes a fixed sequence of steps against the page, each with its
 * own progress range and status text, and returns early when a copy fails. Copying goes through
 * the owned CFileCopier. The constructor gives the copier the registrar and a server-stop
 * callback. The copier collects copied components in pending_, and RegisterPending handles them
 * after the program files are in place. Folders are kept with a trailing backslash so subfolder
 * names can be appended directly. The virtual steps delegate to free functions, so a derived run
 * can replace them.
 */
#include "Install/Engine/CInstallRun.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Associations/CAssociationWriter.h"
#include "Install/Engine/CComponentRegistrar.h"
#include "Install/Engine/CInstallCleaner.h"
#include "Install/Engine/DefaultSettings.h"
#include "Install/Engine/InstallationRecords.h"
#include "Install/Engine/Migration.h"
#include "Install/Engine/ProcessRunner.h"
#include "Install/InstallTexts.h"
#include "Install/MessageBoxes.h"
#include "Install/Packages/CInstallWAPlugin.h"

#include <objbase.h>

namespace {

constexpr wchar_t kScope[] = L"CInstallRun::Run";
constexpr int kServerStopTimeoutMs = 5000;

OvString WithBackslash(const OvString& folder)
{
    return folder.IsEmpty() || folder.EndsWith(L"\\") ? folder : folder + L"\\";
}

using Wow64EnableProc = BOOLEAN(WINAPI*)(BOOLEAN);

// Switches the file-system redirection of a 32-bit process on 64-bit Windows; null where the
// system has no such switch.
Wow64EnableProc RedirectionSwitch()
{
    return reinterpret_cast<Wow64EnableProc>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "Wow64EnableWow64FsRedirection")));
}

}  // namespace

CInstallRun::CInstallRun(InstallConfiguration& config)
    : config_(config), copier_(std::make_unique<CFileCopier>(config)), installerFolder_(GetInstallerFolder())
{
    // The default registrar is owned here, while registrar_ is only a pointer. SetRegistrar may
    // later redirect the pointer, but the owned one stays alive with this object.
    ownRegistrar_ = std::make_unique<CComponentRegistrar>();
    registrar_ = ownRegistrar_.get();
    copier_->SetRegistrar(registrar_);
    // The server program is stopped before its file is replaced, waiting as long as it takes.
    copier_->SetServerStop([](const OvString& path) {
        OvLogWrite(L"CFileCopier::CopyInstallFile", OvFormat(L"Stopping \"%s\" before it is replaced", path));
        RunProgramAndWait(path, L"stop", true, false, nullptr, NORMAL_PRIORITY_CLASS, false, 0);
    });
}

CInstallRun::~CInstallRun() = default;

void CInstallRun::SetInstallerFolder(const wchar_t* folder)
{
    installerFolder_ = WithBackslash(OvString(folder));
}

void CInstallRun::SetSystemFolder(const wchar_t* folder)
{
    // An empty text stays empty, which SystemFolder treats as using the system's own folder;
    // FontFolder does the same for fonts.
    systemFolder_ = WithBackslash(OvString(folder));
}

void CInstallRun::SetFontFolder(const wchar_t* folder)
{
    fontFolder_ = WithBackslash(OvString(folder));
}

void CInstallRun::SetRegistrar(IComponentRegistrar* registrar)
{
    registrar_ = registrar;
    copier_->SetRegistrar(registrar);
}

OvString CInstallRun::SystemFolder() const
{
    // Without an override, GetSystemDirectoryW fills a 2080-character buffer. A return of 0 means
    // failure, and one of 2080 or more means the buffer was too small. Both give empty text, which
    // CopySystemFilesAndFonts reports as an unknown system folder.
    if (!systemFolder_.IsEmpty()) return systemFolder_;
    wchar_t buffer[2080] = {};
    const UINT length = GetSystemDirectoryW(buffer, 2080);
    return length && length < 2080 ? WithBackslash(OvString(buffer)) : OvString();
}

OvString CInstallRun::FontFolder() const
{
    return fontFolder_.IsEmpty() ? WithBackslash(GetFontsFolder()) : fontFolder_;
}

bool CInstallRun::IsServerEdition() const
{
    OvProductInfo* product = GetProductInfo();
    const OvString main = product ? product->GetMainFileName() : OvString();
    return !main.IsEmpty() && main.FindNoCase(L"Brisk") >= 0;
}

void CInstallRun::Status(IInstallRunPage& page, const OvString& text)
{
    // Messages are pumped both before and after the text change so the window repaints and stays
    // responsive. Every status is also logged.
    OvLogWrite(kScope, L"Status: " + text);
    page.PumpMessages();
    page.SetStatusText(text);
    page.PumpMessages();
}

void CInstallRun::SimpleStep(IInstallRunPage& page, const wchar_t* status, void (CInstallRun::*work)())
{
    // A simple step uses a one-unit range: position 0 before the work and 1 after it. Calling work
    // through this dispatches virtually, so overrides in a derived run are used.
    page.SetProgressRange(1);
    page.SetProgressPosition(0);
    Status(page, TranslateText(status));
    (this->*work)();
    page.SetProgressPosition(1);
    page.PumpMessages();
}

void CInstallRun::Abandon(IInstallRunPage& page, const FileCopyFailure& failure)
{
    // Marks the configuration as failed and shows the translated message with the destination and
    // the system's error text. It then ends the wizard with code 2, and callers return at once.
    config_.installFailed = true;
    config_.installFailure = OvFormat(L"\"%s\" could not be installed: %s", failure.destination, failure.errorText);
    OvLogWrite(kScope, L"Install run abandoned: " + config_.installFailure);
    OvString text = OvFormat(TranslateText(kTextFileNotInstalled), failure.destination);
    text += OvFormat(TranslateText(kTextSystemReported), failure.errorText);
    text += TranslateText(kTextInstallIncomplete);
    ShowMessage(text, TranslateText(kTitleInstallError));
    page.EndWizard(2);
}

bool CInstallRun::CopyTree(IInstallRunPage& page, int mode, const OvString& source, const OvString& destination,
                           OvStringArray* pending)
{
    if (copier_->CopyFolderTree(mode, &page, source, destination, pending)) return true;
    const auto& failures = copier_->GetFailures();
    // When the copier recorded no failure, a substitute carrying the source, the destination, code
    // 0 and "unknown error" is reported. Otherwise the most recent failure is the one shown.
    Abandon(page, failures.empty() ? FileCopyFailure{source, destination, 0, L"unknown error"} : failures.back());
    return false;
}

bool CInstallRun::CopySystemFilesAndFonts(IInstallRunPage& page)
{
    // Under WOW64 the same files go to the native system folder (redirection off) and to the
    // 32-bit one (redirection on). A 32-bit Windows has one system folder: one pass.
    Wow64EnableProc redirect = copier_->IsWow64() ? RedirectionSwitch() : nullptr;
    // If the process runs under WOW64 but the switch cannot be found, only one pass runs, with
    // redirection left as it is.
    const int passes = redirect ? 2 : 1;
    bool ok = true;
    for (int pass = 0; pass < passes && ok; ++pass) {
        if (redirect) {
            redirect(pass == 0 ? FALSE : TRUE);
            OvLogWrite(kScope, pass == 0 ? L"System files: native pass (redirection off)"
                                         : L"System files: 32-bit pass (redirection on)");
        }
        // The portable check ends the loop on its first pass. Nothing is copied, but redirection
        // is still restored below.
        if (config_.portable) {
            OvLogWrite(kScope, L"Portable install: no system files and fonts");
            break;
        }
        const OvString system = SystemFolder();
        if (system.IsEmpty()) {
            OvLogWrite(kScope, L"The system folder is unknown: system files are not installed");
            ShowMessage(TranslateText(kTextNoSystemPath), TranslateText(kTitleError));
            // A missing folder shows an error but does not fail the run: continue goes to the next
            // pass with ok still true.
            continue;
        }
        // Version-checked files go before the always-overwritten ones. The && stops at the first
        // tree that fails, and CopyTree has by then shown the failure and ended the wizard.
        ok = CopyTree(page, kCopyCheckVersion, installerFolder_ + L"System\\Check Version\\", system, nullptr) &&
             CopyTree(page, kCopyAlwaysOverwrite, installerFolder_ + L"System\\Always Overwrite\\", system, nullptr);
        if (!ok) break;
        const OvString fonts = FontFolder();
        if (fonts.IsEmpty()) {
            OvLogWrite(kScope, L"The font folder is unknown: fonts are not installed");
            ShowMessage(TranslateText(kTextNoFontPath), TranslateText(kTitleError));
            continue;
        }
        ok = CopyTree(page, kCopyFont, installerFolder_ + L"Fonts\\", fonts, nullptr);
    }
    // Redirection is switched back on however the loop ended, so later file access in the process
    // is redirected again.
    if (redirect) redirect(TRUE);
    return ok;
}

void CInstallRun::StopServerEdition()
{
    // Runs only for the server edition. The main program is asked to stop, waiting at most
    // kServerStopTimeoutMs, and then the Server subfolder is deleted. A missing program skips only
    // the stop.
    if (!IsServerEdition()) return;
    const OvString installDir = WithBackslash(config_.installDirectory);
    const OvString program = installDir + GetProductInfo()->GetMainFileName();
    if (FileExists(program)) {
        OvLogWrite(kScope, OvFormat(L"Server edition: stopping \"%s\"", program));
        RunProgramAndWait(program, L"/Stop", true, false, nullptr, NORMAL_PRIORITY_CLASS, false, kServerStopTimeoutMs);
    }
    const OvString server = installDir + L"Server\\";
    const bool deleted = DeleteDirectory(server, nullptr, nullptr);
    RemoveDirectoryW(server);
    OvLogWrite(kScope, OvFormat(L"Server edition: \"%s\" %s", server, deleted ? L"deleted" : L"not deleted"));
}

void CInstallRun::RegisterPending(IInstallRunPage& page)
{
    const int count = pending_.GetCount();
    page.SetProgressRange(count);
    page.SetProgressPosition(0);
    Status(page, TranslateText(kStatusRegistering));
    const bool server = IsServerEdition();
    for (int i = 0; i < count; ++i) {
        page.PumpMessages();
        const OvString& path = pending_[i];
        if (server && path.FindNoCase(L"\\Server\\") >= 0) {
            OvLogWrite(kScope, OvFormat(L"\"%s\": server component, not registered", path));
        } else {
            if (registrar_) registrar_->RegisterInProcess(path);
            if (CopyRules::FileNameOf(path).StartsWithNoCase(L"in_")) InstallInputPlugin(path);
        }
        // Setting i + 1 after each item lets the bar reach count exactly. With nothing pending the
        // range is 0 and the loop does not run.
        page.SetProgressPosition(i + 1);
        page.PumpMessages();
    }
}

void CInstallRun::Run(IInstallRunPage& page)
{
    OvLogScope scope(kScope);
    // Cleared first so that a second Run does not register the components of the previous one.
    pending_.RemoveAll();
    // The install directory is normalised once and written back into the configuration. Later
    // concatenations here and other stages that read config_ then see the backslash.
    config_.installDirectory = WithBackslash(config_.installDirectory);
    scope.Log(OvFormat(L"From \"%s\" to \"%s\"%s", installerFolder_, config_.installDirectory,
                       config_.portable ? L" (portable)" : L""));

    page.SetHeaderTexts(TranslateText(kTitleCopyingFiles), TranslateText(kTextCopyingFilesSubtitle));
    SimpleStep(page, kStatusCleaning, &CInstallRun::CleanInstallDirectory);
    SimpleStep(page, kStatusLoadingDefaults, &CInstallRun::LoadDefaultLibraryAndSettings);
    SimpleStep(page, kStatusUpgrading, &CInstallRun::UpgradeFromPreviousVersion);

    // The run-time libraries the installer itself has loaded: only here, with the retry question.
    if (!copier_->CopyRuntimeLibraries(installerFolder_)) {
        const auto& failures = copier_->GetFailures();
        config_.installFailed = true;
        config_.installFailure = failures.empty()
                                     ? OvString(L"the run-time libraries could not be copied")
                                     : OvFormat(L"run-time library \"%s\" could not be copied: %s",
                                                failures.back().destination, failures.back().errorText);
        scope.Log(L"Install run abandoned: " + config_.installFailure);
        scope.SetResult(0);
        page.EndWizard(2);
        return;
    }
    WriteInstallationsRecord();

    // Lets COM unload the DLLs it no longer uses before system files are copied over.
    CoFreeUnusedLibraries();
    page.SetProgressPosition(0);
    Status(page, TranslateText(kStatusInstallingSystemFiles));
    // On failure Abandon has already ended the wizard, so only the result is logged.
    if (!CopySystemFilesAndFonts(page)) {
        scope.SetResult(0);
        return;
    }

    // The server program is stopped after the system files are copied and before the program files
    // are copied.
    StopServerEdition();

    page.SetProgressPosition(0);
    OvProductInfo* product = GetProductInfo();
    Status(page, OvFormat(TranslateText(kStatusInstallingProgramFiles), product ? product->GetName(0) : OvString()));
    // The program tree is the only copy that collects components into pending_ for registration.
    if (!CopyTree(page, kCopyAlwaysOverwrite, installerFolder_ + L"Kestrel Deck\\", config_.installDirectory,
                  &pending_)) {
        scope.SetResult(0);
        return;
    }

    // The licence; the file name is compared ignoring case, so "license.txt" serves too.
    const OvString licence = config_.installDirectory + L"License.txt";
    if (!CopyFileW(installerFolder_ + L"License.txt", licence, FALSE))
        scope.Log(OvFormat(L"License.txt not copied: %s", CopyRules::SystemErrorText(GetLastError())));

    RegisterPending(page);

    SetInstallFolder(config_.installDirectory, false, true);

    page.SetProgressRange(1);
    page.SetProgressPosition(0);
    Status(page, TranslateText(kStatusCreatingRegistrySettings));
    WriteRegistrySettings();
    page.SetProgressPosition(1);
    page.PumpMessages();

    WriteUninstallEntry();
    LogDeferredWork();
    scope.SetResult(1);
    page.NextStage();
}

void CInstallRun::LogDeferredWork()
{
    // Logs the work left for after the restart: the two flags and the sizes of both deferred
    // lists, followed by every entry.
    OvLogWrite(kScope, OvFormat(L"Left for later: files deferred %d, shell extension copied %d, %d file operations, "
                                L"%d registrations",
                                static_cast<int64_t>(config_.filesDeferred), static_cast<int64_t>(config_.shellExtensionCopied),
                                static_cast<int64_t>(config_.deferredFileOperations.GetCount()),
                                static_cast<int64_t>(config_.deferredRegistrations.GetCount())));
    for (const OvString& entry : config_.deferredFileOperations) OvLogWrite(kScope, L"Deferred file operation: " + entry);
    for (const OvString& entry : config_.deferredRegistrations) OvLogWrite(kScope, L"Deferred registration: " + entry);
}

void CInstallRun::CleanInstallDirectory()
{
    CInstallCleaner(config_).CleanInstallDirectory();
}

void CInstallRun::LoadDefaultLibraryAndSettings()
{
    ::LoadDefaultLibraryAndSettings();
}

void CInstallRun::UpgradeFromPreviousVersion()
{
    MigrateFromPreviousVersion(config_, ProductMigrationTargets());
}

void CInstallRun::WriteInstallationsRecord()
{
    ::WriteInstallationsRecord();
}

void CInstallRun::InstallInputPlugin(const OvString& path)
{
    // Quietly, under the plug-in's own name and with a list of the call's own.
    CInstallWAPlugin plugin;
    const bool installed = plugin.Install(path, true);
    OvLogWrite(kScope, OvFormat(L"Input plug-in \"%s\": %s", path,
                                installed ? L"registered as \"" + plugin.GetName() + L"\"" : OvString(L"not registered")));
}

void CInstallRun::WriteRegistrySettings()
{
    // Applied and announced to the shell when the writer is closed.
    CAssociationWriter writer;
    writer.applyOnClose = true;
    writer.notifyOnClose = true;
}

void CInstallRun::WriteUninstallEntry()
{
    ::WriteUninstallEntry();
}
