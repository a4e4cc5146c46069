/*
 * Drives the installer from process start to its exit code. Startup runs the preparation steps in
 * a fixed order, then the modal wizard, and turns how the wizard ended into an exit code through
 * ExitWith. Every early exit also goes through ExitWith and returns false, and the normal end
 * returns false as well. The caller therefore learns the result only from the exit code. The
 * single-instance mutex is created first, but it is checked only after the skin, the option list
 * and the language selection. Its handle is held until the object is destroyed.
 */
#include "Install/CInstallApp.h"
#include "Install/InstallTexts.h"

#include "Install/CInstallWizard.h"
#include "Install/InstallConfiguration.h"
#include "Install/InstallExitCode.h"
#include "Install/MessageBoxes.h"
#include "Core/Net/OvTextReaderHook.h"
#include "Core/Ipc/OvCrashHandler.h"
#include "Core/Runtime/OvExecutableApp.h"
#include "Core/Files/OvFileSystem.h"
#include "Core/Text/OvLog.h"
#include "Core/Runtime/OvProcessInfo.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvToolsLogFile.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Toolkit/OvSkinHelper.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/PreInstallChecks.h"

#include <memory>

CInstallApp::~CInstallApp()
{
    // While this handle stays open, any later CreateMutexW with the same name reports that the
    // mutex already exists.
    if (mutex_) CloseHandle(mutex_);
}

bool CInstallApp::Startup()
{
    OvLogScope scope(L"CInstallApp::Startup");
    // Closes both virtual-store keys on every return from Startup, early ones included; entries
    // left null are skipped.
    struct KeyCloser {
        HKEY* keys;
        ~KeyCloser()
        {
            for (int i = 0; i < 2; ++i)
                if (keys[i]) RegCloseKey(keys[i]), keys[i] = nullptr;
        }
    } closeKeys{virtualStoreKeys_};

    InitializeOle();
    OvStringGlobals::Get();

    mutex_ = CreateMutexW(nullptr, FALSE, kMutexName);
    // Read immediately, before any other call can overwrite the last error. RefuseAnotherInstance
    // uses it later.
    mutexError_ = GetLastError();
    scope.Log(OvFormat(L"Single-instance mutex created (error %d)", static_cast<int64_t>(mutexError_)));

    RemoveVirtualisedRegistryData();
    scope.Log(L"Virtualised registry data removed");

    const OvString programFolder = GetProgramFolder();
    OvProcessInfo::SetInstallerFlag(true);
    // Both folders are set before LoadToolsLibrary runs further down.
    SetDataRootFolder(programFolder + L"Kestrel Deck\\");
    SetLibrariesFolder(programFolder + L"Kestrel Deck\\");
    scope.Log(L"Process information block: data and libraries folder " + GetLibrariesFolder());

    // The log's place is needed before the tools library, which writes the log, is loaded.
    const OvString commandLine = OvExecutableApp::JoinArguments(Arguments());
    // Only the log option is picked out here. Full parsing waits until the install XML has been
    // read.
    const OvString logFile = FindLogOption(commandLine);
    if (!logFile.IsEmpty()) {
        SetToolsLogFile(logFile);
        scope.Log(L"Log file asked for on the command line: " + logFile);
    }

    // A failed load ends the run before the product description is touched; the later
    // GetProductInfo calls rely on that.
    if (!LoadToolsLibrary()) {
        ExitWith(kExitFatalError, L"the tools library or the product description could not be loaded");
        return false;
    }
    OvProductInfo* product = GetProductInfo();
    scope.Log(L"Product description loaded: " + product->GetName(1));

    // The product's folders: the block resolved the install folder from the recorded
    // installations (or the portable marker) when it was made.
    scope.Log(L"Product paths for " + product->GetName(3) + L": install folder " + GetInstallFolder());
    InstallCrashHandler();

    // Text and XML files are read through the file loader from here on.
    InstallFileLoaderTextReader();
    // Read only after the file-loader text reader is in place, so the XML goes through it.
    ReadInstallXml();
    scope.Log(L"Install configuration read");

    ParseCommandLine(commandLine);
    scope.Log(L"Command line: " + commandLine);
    scope.Log(L"Command-line options: " + DescribeCommandLineOptions(InstallConfig()));
    LogCommandLineFindings();

    SetUpSkin();
    // Checked before the single-instance test, so /? answers even while another installer runs.
    if (InstallConfig().showHelp) {
        ShowOptionList();
        ExitWith(kExitSuccess, L"the option list was asked for; nothing was installed");
        return false;
    }
    // Runs before the instance check, so a second installer may still show the language selection
    // before refusing.
    ShowLanguageSelection();

    if (RefuseAnotherInstance()) {
        ExitWith(kExitAnotherInstall, L"another installer is running");
        return false;
    }

    // Holding Ctrl, Shift and F at this moment bypasses every pre-install check.
    if (ChecksBypassed()) {
        scope.Log(L"Pre-install checks skipped (Ctrl+Shift+F)");
    } else {
        int checkExitCode = kExitSuccess;
        OvString reason;
        // On failure, RunPreInstallChecks supplies both the exit code and the reason that are
        // passed on.
        if (!RunPreInstallChecks(&checkExitCode, &reason)) {
            ExitWith(checkExitCode, reason);
            return false;
        }
    }

    RenameLauncher();

    // The failure code and reason are copied out before the wizard is destroyed, because they are
    // read from it.
    auto wizard = std::make_unique<CInstallWizard>();
    CInstallWizard::Result result = wizard->RunModal(nullptr);
    const int failureCode = wizard->FailureExitCode();
    const OvString failureReason = wizard->FailureReason();
    wizard.reset();
    const InstallConfiguration& config = InstallConfig();
    // The order of the tests decides the result. An install failure wins over everything, then a
    // refused downgrade, then the restart states; for example, a finished wizard with both
    // restartStarted and restartRequired set exits with kExitRestartStarted. kFailed uses the
    // wizard's own code, and any other ending counts as cancelled.
    if (config.installFailed)
        ExitWith(kExitFatalError, OvString(L"an install step failed: ") + config.installFailure);
    else if (config.downgradeRefused)
        ExitWith(kExitNewerVersionInstalled, L"a newer or equal version is installed and downgrades are not allowed");
    else if (result == CInstallWizard::kFinished && config.restartStarted)
        ExitWith(kExitRestartStarted, L"the wizard ran to its end and started the restart");
    else if (result == CInstallWizard::kFinished && config.restartRequired)
        ExitWith(kExitRestartRequired, config.noRestart && !config.silent
                                           ? L"the wizard ran to its end; work waits for a restart, not offered (/NoRestart)"
                                           : L"the wizard ran to its end; work waits for a restart that was not made");
    else if (result == CInstallWizard::kFinished)
        ExitWith(kExitSuccess, L"the wizard ran to its end");
    else if (result == CInstallWizard::kFailed)
        ExitWith(failureCode, failureReason);
    else
        ExitWith(kExitCancelled, L"the wizard was cancelled");
    // Startup returns false even after a finished wizard; only the exit code carries the result.
    scope.Log(OvFormat(L"Wizard ended (exit code %d)", ExitCode()));
    return false;
}

void CInstallApp::ExitWith(int code, const wchar_t* reason)
{
    SetExitCode(code);
    OvLogWrite(L"CInstallApp::ExitCode",
               OvFormat(L"Exit code %d (%s): %s", static_cast<int64_t>(code), InstallExitCodeName(code), reason));
}

void CInstallApp::LogCommandLineFindings()
{
    const InstallConfiguration& config = InstallConfig();
    // Reports each unknown option and each switch that was taken as /Silent as its own log entry.
    for (int i = 0; i < config.unknownOptions.GetCount(); ++i)
        OvLogReport(L"CInstallApp::ParseCommandLine", L"Warning: unknown option \"%s\" ignored (see /? for the options)",
                    config.unknownOptions[i]);
    for (int i = 0; i < config.silentAliases.GetCount(); ++i)
        OvLogReport(L"CInstallApp::ParseCommandLine",
                    L"Option \"%s\" (an unattended switch of other installers) taken as /Silent", config.silentAliases[i]);
    if (config.verySilent) OvLogWrite(L"CInstallApp::ParseCommandLine", L"Very silent run: no window is shown");
}

void CInstallApp::ShowOptionList()
{
    const OvString list = TranslateText(kTextCommandLineOptions);
    // Takes the log path whenever silent is set, whether or not verySilent is also set.
    if (InstallConfig().silent) {
        // No box in an unattended run: the list goes to the log.
        OvLogWrite(L"CInstallApp::ShowOptionList", L"Silent run: the option list is not shown but logged");
        OvStringArray lines;
        // Splits on CRLF and drops empty lines, so blank separator lines in the translated text
        // are not logged.
        lines.Split(list, L"\r\n");
        for (int i = 0; i < lines.GetCount(); ++i)
            if (!lines[i].IsEmpty()) OvLogWrite(L"CInstallApp::ShowOptionList", lines[i]);
        return;
    }
    ShowMessage(list, TranslateText(kTitleCommandLineOptions));
}

void CInstallApp::Shutdown()
{
    OvLogWrite(L"CInstallApp::Shutdown", OvFormat(L"Exit code %d", ExitCode()));
    OvGraphicalApp::Shutdown();
}

void CInstallApp::InstallCrashHandler()
{
    // A false result is logged as a handler without its crash information block, not as a failure.
    const bool installed = OvCrashHandler::Install(nullptr);
    OvLogWrite(L"CInstallApp::Startup", installed ? L"Crash handler installed"
                                                  : L"Crash handler installed without its crash information block");
}

void CInstallApp::RemoveVirtualisedRegistryData()
{
    // Non-recursive: a key that still has subkeys stays; every failure is ignored.
    static const wchar_t* const parents[2] = {L"Software\\Classes\\VirtualStore\\Machine\\Software",
                                              L"Software\\Classes\\VirtualStore\\Machine\\Software\\Wow6432Node"};
    // For each of the two paths under HKCU, an opened key is kept in virtualStoreKeys_ for
    // Startup's closer to release. A failed open stores null so the closer skips it.
    for (int i = 0; i < 2; ++i) {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, parents[i], 0, KEY_ALL_ACCESS, &virtualStoreKeys_[i]) == ERROR_SUCCESS)
            RegDeleteKeyW(virtualStoreKeys_[i], L"Orvane");
        else
            virtualStoreKeys_[i] = nullptr;
    }
}

void CInstallApp::SetUpSkin()
{
    IOvTools* tools = GetToolsInterface(false);
    IOvSkinService* skin = tools ? tools->GetSkin() : nullptr;
    // Without the tools interface or its skin service, the installer goes on unskinned.
    if (!skin) return;
    skin->SetTitleBarIcon(L"Titlebar Icon");
    const OvString skinFolder = GetProgramFolder() + L"Kestrel Deck\\Skins\\Standard View\\";

    OvString preferred = GetProductInfo()->GetString(L"/*/General/MegaSkin", L"");
    OvString path = OvSkinHelper::SkinPathFromSetting(preferred);
    OvStringArray pieces;
    pieces.Split(path, L"\\");   // a trailing backslash adds no empty piece

    OvString name;
    // Uses only the last path piece, and only when the path had at least two pieces and a skin of
    // that name exists in the standard folder. For example, "A\B" loads B if present; otherwise
    // the standard folder itself is loaded.
    if (pieces.GetCount() >= 2 && OvSkinHelper::IsSkinPresent(skinFolder, pieces[pieces.GetCount() - 1]))
        name = pieces[pieces.GetCount() - 1];
    OvString folder = name.IsEmpty() ? skinFolder : skinFolder + name;
    bool loaded = skin->LoadSkin(folder);
    OvLogWrite(L"CInstallApp::SetUpSkin", OvFormat(L"Skin %s (%s)", folder, loaded ? L"loaded" : L"not loaded"));
}

void CInstallApp::ShowLanguageSelection()
{
    // A zero or missing product setting turns the selection off.
    if (GetProductInfo()->GetInt(L"/*/Installer/ShowLanguageSelection", 0) == 0) return;
    // Only a very silent run suppresses it; a plain silent run still shows the selection.
    if (InstallConfig().verySilent) {
        OvLogWrite(L"CInstallApp::ShowLanguageSelection", L"Very silent run: the language selection is not shown");
        return;
    }
    IOvTools* tools = GetToolsInterface(false);
    IOvLanguageService* language = tools ? tools->GetLanguage() : nullptr;
    if (!language) return;
    language->ShowLanguageSelection(nullptr);
}

bool CInstallApp::RefuseAnotherInstance()
{
    // ERROR_ACCESS_DENIED also counts as another instance: the named mutex exists, but this
    // process may not open it.
    if (mutexError_ != ERROR_ALREADY_EXISTS && mutexError_ != ERROR_ACCESS_DENIED) return false;
    OvLogWrite(L"CInstallApp::Startup", L"Another installer is running");
    OvString text = TranslateText(kTextAnotherInstance);
    // The box shows both translated texts joined into one message.
    text += TranslateText(kTextFinishOtherInstallations);
    ShowMessage(text, TranslateText(kTitleInstaller));
    return true;
}

bool CInstallApp::ChecksBypassed() const
{
    // The high bit of GetKeyState means the key is down, so all three keys must be held at the
    // moment of the call.
    return (GetKeyState(VK_CONTROL) & 0x8000) && (GetKeyState(VK_SHIFT) & 0x8000) && (GetKeyState('F') & 0x8000);
}

void CInstallApp::RenameLauncher()
{
    const OvString folder = GetProgramFolder() + L"System\\Always Overwrite\\";
    const OvString launcher = GetProductInfo()->GetLauncherFileName();
    // With no launcher name in the product description, the file keeps its name.
    if (launcher.IsEmpty()) return;
    // MoveFileW fails when the target already exists or the source is missing, and such a failure
    // is not logged.
    if (MoveFileW(folder + L"Aurora Core Launcher.exe", folder + launcher))
        OvLogWrite(L"CInstallApp::Startup", L"Launcher renamed to " + launcher);
}
