/*
 * Runs the checks that must pass before the wizard opens and reports the first failure as an exit
 * code and a reason. Each check returns true to go on, or fills the shared Refusal through Refuse,
 * which logs the reason and returns false, so a check can end with return Refuse(...).
 * RunPreInstallChecks chains the checks with &&, so a failing check stops every later one and its
 * Refusal is the one reported. The background service is stopped only once the rights and
 * running-copy checks have passed, and before the browser, processor and system checks run.
 */
#include "Install/PreInstallChecks.h"

#include "Core/Base/OvTimer.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/BrowserDetection.h"
#include "Install/CNeedInternetExplorerDlg.h"
#include "Install/Engine/MachineRegistryRights.h"
#include "Install/Engine/ProcessRunner.h"
#include "Install/Engine/ProductPrograms.h"
#include "Install/InstallConfiguration.h"
#include "Install/InstallExitCode.h"
#include "Install/InstallTexts.h"
#include "Install/MessageBoxes.h"
#include "Install/SystemInformation.h"

namespace {

constexpr const wchar_t* kScope = L"RunPreInstallChecks";

// Outcome of the failing check; exitCode stays kExitSuccess and reason stays empty while every
// check passes.
struct Refusal {
    int exitCode = kExitSuccess;
    OvString reason;
};

// Always returns false, so a check can record the refusal and leave in one statement; the && chain
// stops after the first false, so the Refusal is filled once.
bool Refuse(Refusal& refusal, int code, const OvString& reason)
{
    refusal.exitCode = code;
    refusal.reason = reason;
    OvLogWrite(kScope, L"Refused: " + reason);
    return false;
}

// Being able to write to HKEY_LOCAL_MACHINE is the test for administrator rights; when it fails
// the message is shown before refusing with kExitNoAdministratorRights.
bool CheckRights(Refusal& refusal)
{
    if (CanWriteMachineRegistry()) return true;
    ShowMessage(TranslateText(kTextNoRights) + TranslateText(kTextNeedAdministrator), TranslateText(kTitleInformation));
    return Refuse(refusal, kExitNoAdministratorRights, L"no rights to write to HKEY_LOCAL_MACHINE");
}

// Asks the user (or, in a silent run, decides without asking) to close a running copy, tries once
// to close it, then shows a message during which the user can close it by hand, and refuses with
// kExitFatalError if it is still running after that. Name form 1 is used in the question, name
// form 0 in the later messages.
bool CheckRunningCopy(OvProductInfo& product, Refusal& refusal)
{
    if (!product.IsRunning()) return true;
    const OvString name0 = product.GetName(0);
    const OvString name1 = product.GetName(1);
    OvLogWrite(kScope, L"A running copy of " + name1 + L" was found");
    // Any answer other than kAnswerYes refuses with kExitCancelled, and nothing is closed.
    if (!InstallConfig().silent) {
        const OvString text = OvFormat(TranslateText(kTextRunningCopyDetected) + TranslateText(kTextCloseRunningCopy),
                                       name1, name1);
        if (AskQuestion(text, name1 + TranslateText(kTitleSuffixOpen)) != kAnswerYes)
            return Refuse(refusal, kExitCancelled, L"the user declined to close the running copy of " + name1);
    } else {
        OvLogWrite(kScope, L"Silent run: closing the running copy without asking");
    }

    // The close path depends on whether name form 0 contains the checked text; every other edition
    // is closed through product.CloseRunningCopy.
    if (name0.Find(L"Brisk") >= 0) {
        // The background-server edition closes on a posted close; polled for up to 5 seconds.
        PostMessageW(product.GetMainWindow(), WM_CLOSE, 1, 0);
        OvTimer timer;
        while (product.IsRunning() && timer.Elapsed() < 5000) {
        }
    } else {
        product.CloseRunningCopy();
    }
    // One check right after the close attempt; a copy still running falls through to the message
    // asking the user to close it.
    if (!product.IsRunning()) {
        OvLogWrite(kScope, L"The running copy was closed");
        return true;
    }

    OvLogWrite(kScope, L"The running copy did not close");
    ShowMessage(OvFormat(TranslateText(kTextCouldNotClose) + TranslateText(kTextCloseManually) +
                             TranslateText(kTextCannotCloseRestart),
                         name0, name0, name0),
                TranslateText(kTitlePleaseClose) + name0);
    // Checked again after the message box returns, so a copy the user closed while the box was
    // open counts as closed.
    if (!product.IsRunning()) {
        OvLogWrite(kScope, L"The running copy was closed by hand");
        return true;
    }
    ShowMessage(OvFormat(TranslateText(kTextStillRunning) + TranslateText(kTextRestartAndRunAgain), name0),
                TranslateText(kTitleInstallWizardError));
    return Refuse(refusal, kExitFatalError, L"the running copy of " + name0 + L" could not be closed");
}

// Runs only when GetInstallFolder gives a folder; with no installed product there is nothing to
// stop.
void StopBackgroundService()
{
    const OvString folder = GetInstallFolder();
    if (folder.IsEmpty()) {
        OvLogWrite(kScope, L"No installed product: the background service is not stopped");
        return;
    }
    // Fire and forget: the outcome is logged and not examined.
    StopService(folder);
}

// Passes only when the browser control is available and its version is at least the product's
// minimum. Past that test it always refuses with kExitRequirementsNotMet, whatever the dialog's
// answer.
bool CheckBrowser(OvProductInfo& product, Refusal& refusal)
{
    // Constructing the dialog detects the browser.
    CNeedInternetExplorerDlg dialog;
    OvString minimum = product.GetString(L"/*/SpecialFeatures/MinIEVersion", L"");
    if (minimum.IsEmpty()) minimum = L"5.0.0.0";
    if (dialog.ControlAvailable() && dialog.Version() >= ParseVersion64(minimum)) return true;
    OvLogWrite(kScope, L"Internet Explorer is missing or older than " + minimum);

    // 2 is the answer logged when a very silent run does not show the dialog; only 1 opens the
    // download page, so a very silent run never opens it.
    int result = 2;
    if (InstallConfig().verySilent) {
        OvLogReport(kScope, L"Very silent run: \"%s\" not shown; answered %s", dialog.GetTitle(),
                    TranslateText(kButtonQuitSetup));
    } else {
        dialog.SetUnattendedTimeout(MessageBoxTimeoutMs());
        result = dialog.DoModal(nullptr);
    }
    OvLogReport(kScope, L"\"%s\" answered %d", dialog.GetTitle(), static_cast<int64_t>(result));
    if (result == 1) {
        OvLogWrite(kScope, L"Opening the browser download page");
        // Opens kBrowserDownloadAddress with the "open" verb; the installation is refused
        // afterwards all the same.
        RunProgram(kBrowserDownloadAddress, nullptr, true, false, false, nullptr, NORMAL_PRIORITY_CLASS, false, 0,
                   nullptr, L"open");
    }
    return Refuse(refusal, kExitRequirementsNotMet, L"Internet Explorer " + minimum + L" or later is required");
}

bool CheckProcessor(OvProductInfo& product, Refusal& refusal)
{
    const DWORD features = ProcessorFeatures();
    // Both MMX and SSE2 must be reported: a feature word of 0x9 (base and SSE2, no MMX) refuses,
    // 0xB passes.
    if ((features & kFeatureMmx) && (features & kFeatureSse2)) return true;
    const OvString name1 = product.GetName(1);
    ShowMessage(OvFormat(TranslateText(kTextNoSse2) + TranslateText(kTextSse2Required), name1, name1),
                TranslateText(kTitleNoSse2));
    return Refuse(refusal, kExitRequirementsNotMet, L"the processor has no MMX or no SSE2");
}

bool CheckOperatingSystem(OvProductInfo& product, Refusal& refusal)
{
    const int code = OsCode();
    // Accepts codes 1005 to 1999. ClassifyOs gives 1005 to Windows 2000 and higher codes to later
    // NT versions, so Windows 95, 98, ME, NT 4 and an unknown system (code 0) are refused.
    if (code >= 1005 && code < 2000) return true;
    const OvString name1 = product.GetName(1);
    ShowMessage(OvFormat(TranslateText(kTextOsNotSupported) + TranslateText(kTextOsRequired), name1, name1),
                TranslateText(kTitleOsNotSupported));
    return Refuse(refusal, kExitRequirementsNotMet, OsName() + L" is not supported");
}

}  // namespace

// Both out parameters may be null. Without a product description the run refuses with
// kExitFatalError before any check is made.
bool RunPreInstallChecks(int* exitCode, OvString* reason)
{
    OvLogScope scope(kScope);
    Refusal refusal;
    OvProductInfo* product = GetProductInfo();
    bool passed = false;
    if (!product) {
        Refuse(refusal, kExitFatalError, L"no product description");
    } else if (CheckRights(refusal) && CheckRunningCopy(*product, refusal)) {
        // Reached only after the rights and running-copy checks have passed; a later failing check
        // still leaves the service stopped.
        StopBackgroundService();
        passed = CheckBrowser(*product, refusal) && CheckProcessor(*product, refusal) &&
                 CheckOperatingSystem(*product, refusal);
    }
    if (passed) scope.Log(L"Every check passed");
    // On success exitCode gets kExitSuccess and reason gets the Refusal's empty text.
    if (exitCode) *exitCode = passed ? kExitSuccess : refusal.exitCode;
    if (reason) *reason = refusal.reason;
    return passed;
}
