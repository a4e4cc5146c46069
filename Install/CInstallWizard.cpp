/*
 * Builds the installer's wizard frame and decides when it may be left. The constructor adds the
 * pages in their fixed order: the frame gets raw pointers, while pages_ keeps ownership. The
 * file-association page is added only when the product has that feature. RunModal maps the frame's
 * result to Result, and FailUnattended can end the run early with kFailedResult. From the copy
 * page on, Enter and Escape are ignored and the close command is refused with a message; before
 * it, closing asks for confirmation.
 */
#include "Install/CInstallWizard.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/CCopyAndInstallPpg.h"
#include "Install/CFileAssociationPpg.h"
#include "Install/CFinishPpg.h"
#include "Install/CLicensePpg.h"
#include "Install/CSelectPathPpg.h"
#include "Install/CSetupTypeCustomPpg.h"
#include "Install/CSetupTypePpg.h"
#include "Install/CShortcutsPpg.h"
#include "Install/InstallConfiguration.h"
#include "Install/InstallTexts.h"
#include "Install/MessageBoxes.h"
#include "Install/WizardRules.h"

CInstallWizard::CInstallWizard()
{
    OvProductInfo* product = GetProductInfo();
    // A missing product description also leaves the associations page out.
    const bool associations = product && product->HasFeature(WizardRules::kAssociationsFeature);
    // The page list, in order; a page is one line here.
    Add(std::make_unique<CLicensePpg>());
    Add(std::make_unique<CSetupTypePpg>());
    Add(std::make_unique<CSetupTypeCustomPpg>());
    Add(std::make_unique<CSelectPathPpg>());
    // Must stay at the position kCopyPageIndex names; adding or removing an earlier page would
    // shift it away from that constant.
    Add(std::make_unique<CCopyAndInstallPpg>());
    if (associations) Add(std::make_unique<CFileAssociationPpg>());
    Add(std::make_unique<CShortcutsPpg>());
    Add(std::make_unique<CFinishPpg>());
}

CInstallWizard::~CInstallWizard()
{
    // Destroys the window first, while the pages it points to are still alive in pages_.
    if (IsCreated()) Destroy();
    if (smallIcon_) DestroyIcon(smallIcon_);
}

void CInstallWizard::Add(std::unique_ptr<CWizardPropertyPage> page)
{
    // pages_ keeps ownership, so every page lives as long as the wizard does.
    AddPage(page.get());
    pages_.push_back(std::move(page));
}

OvString CInstallWizard::DescribePages() const
{
    OvString text;
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (i) text += L", ";
        text += pages_[i]->PageName();
    }
    return OvFormat(L"%d pages: %s", static_cast<int64_t>(pages_.size()), text);
}

CInstallWizard::Result CInstallWizard::RunModal(HWND owner)
{
    OvLogScope scope(L"CInstallWizard::RunModal");
    scope.Log(DescribePages());
    const int result = RunWizard(owner);
    scope.Log(OvFormat(L"Wizard result %d", static_cast<int64_t>(result)));
    if (result == kFailedResult) return kFailed;
    // Any result other than the frame's kFinished and kFailedResult maps to kCancelled.
    return result == OvWizardPopupWnd::kFinished ? kFinished : kCancelled;
}

void CInstallWizard::FailUnattended(int exitCode, const OvString& reason)
{
    failureExitCode_ = exitCode;
    failureReason_ = reason;
    OvLogWrite(L"CInstallWizard::FailUnattended", OvFormat(L"Exit code %d: %s", static_cast<int64_t>(exitCode), reason));
    // With no window yet, only the code and reason are recorded.
    if (HWND handle = GetHandle()) ::PostMessageW(handle, kEndModalMessage, kFailedResult, 0);
}

bool CInstallWizard::OnCreate()
{
    OvWizardPopupWnd::OnCreate();
    const OvString iconPath = GetLibrariesFolder() + L"Application.ico";
    HICON large = static_cast<HICON>(LoadImageW(nullptr, iconPath, IMAGE_ICON, 32, 32, LR_LOADFROMFILE));
    smallIcon_ = static_cast<HICON>(LoadImageW(nullptr, iconPath, IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
    // The icons are set if either size loaded. Only the small one is destroyed with the wizard.
    if (large || smallIcon_) SetIcons(large, smallIcon_);
    return true;
}

int CInstallWizard::ShowCommand() const
{
    return InstallConfig().verySilent ? SW_HIDE : OvWizardPopupWnd::ShowCommand();
}

bool CInstallWizard::KeysIgnored() const
{
    // True on the copy page and on every page after it.
    return CurrentIndex() >= kCopyPageIndex;
}

void CInstallWizard::OK()
{
    if (KeysIgnored()) {
        OvLogWrite(L"CInstallWizard::OK", L"Enter ignored: the installation is under way");
        return;
    }
    OvWizardPopupWnd::OK();
}

void CInstallWizard::Cancel()
{
    if (KeysIgnored()) {
        OvLogWrite(L"CInstallWizard::Cancel", L"Escape ignored: the installation is under way");
        return;
    }
    OvWizardPopupWnd::Cancel();
}

bool CInstallWizard::ConsumeCloseCommand()
{
    OvProductInfo* product = GetProductInfo();
    const OvString name = product ? product->GetName(1) : OvString();
    // Uses the same threshold as KeysIgnored. The message is shown and the command counts as
    // consumed.
    if (CurrentIndex() >= kCopyPageIndex) {
        OvString text = OvFormat(TranslateText(kTextCancelUnavailable), name);
        text += TranslateText(kTextUninstallLater);
        ShowMessage(text, TranslateText(kTitleCancelUnavailable));
        OvLogWrite(L"CInstallWizard::Cancel", L"Cancel refused: the installation is under way");
        return true;
    }
    const int answer = AskQuestion(OvFormat(TranslateText(kTextConfirmCancellation), name),
                                   TranslateText(kTitleConfirmCancellation));
    // Only No keeps the wizard; a box closed without an answer confirms the cancellation.
    const bool keep = answer == kAnswerNo;
    OvLogWrite(L"CInstallWizard::Cancel", OvFormat(L"Confirm Cancellation answered %d: %s", static_cast<int64_t>(answer),
                                                  keep ? L"the wizard goes on" : L"the wizard is cancelled"));
    return keep;
}

LRESULT CInstallWizard::HandleWindowMessage(HWND window, UINT message, WPARAM first, LPARAM second)
{
    // Masking the low four bits picks out SC_CLOSE; the close box and an IDCANCEL command with
    // notification code 0 are treated alike.
    const bool closeCommand = (message == WM_SYSCOMMAND && (first & 0xFFF0) == SC_CLOSE) ||
                              (message == WM_COMMAND && LOWORD(first) == IDCANCEL && HIWORD(first) == 0);
    if (closeCommand) {
        // A consumed command returns without cancelling. Either way the base class never sees the
        // message.
        if (!ConsumeCloseCommand()) CancelWizard();
        return 0;
    }
    return OvWizardPopupWnd::HandleWindowMessage(window, message, first, second);
}
