/*
 * Runs the installation as a chain of one-shot timers. NextStage picks the next stage number and
 * arms a timer with that id; OnTimer then kills the timer and calls StartStage. The install stages
 * are handed the page as an IInstallRunPage, whose NextStage moves the chain on. A separate
 * repeating timer steps through the promotional pictures until promoCount_ is reached and then
 * sets allPicturesShown_, which the final wait stages poll before kDone enables Next and posts it.
 * Status and progress updates pump messages, so the window keeps painting while stage work runs on
 * the interface thread.
 */
#include "Install/CCopyAndInstallPpg.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/CInstallWizard.h"
#include "Install/CopyPageRules.h"
#include "Install/Engine/CInstallPlugins.h"
#include "Install/Engine/CInstallRun.h"
#include "Install/InstallConfiguration.h"
#include "Install/InstallTexts.h"
#include "Install/PreviousInstallation.h"
#include "Install/TestSeams.h"
#include "Toolkit/OvImageStatic.h"
#include "Toolkit/OvLabelCtrl.h"
#include "Toolkit/OvProgressCtrl.h"
#include "Toolkit/OvWizardPopupWnd.h"

using namespace CopyPageRules;

namespace {

constexpr wchar_t kScope[] = L"CCopyAndInstallPpg";

OvString LanguageName()
{
    OvProductInfo* product = GetProductInfo();
    const OvString language = product ? product->GetString(L"/*/General/Language", L"") : OvString();
    // English is used when there is no product info or no language is set.
    return language.IsEmpty() ? OvString(L"English") : language;
}

}  // namespace

CCopyAndInstallPpg::CCopyAndInstallPpg()
    : CWizardPropertyPage(kTitleInstallingDependencies, kTextInstallingDependencies), dependencies_(InstallConfig())
{
    OvProductInfo* product = GetProductInfo();
    // These settings are read once. When there is no product info, 0 is passed on to
    // CopyPageRules.
    promoMinimumMs_ = CopyPageRules::PromoMinimumMs(
        product ? product->GetInt(L"/*/Installer/PromoMinimumMilliseconds", 0) : 0);
    promoCount_ = CopyPageRules::PromoCount(product ? product->GetInt(L"/*/Installer/PromoCount", 0) : 0);
}

void CCopyAndInstallPpg::CreateControls()
{
    status_ = new OvLabelCtrl(TranslateText(kStatusPreparing), 0);
    status_->Create(this, RECT{0, 0, 0, 0});
    AddChild(status_);
    progress_ = new OvProgressCtrl();
    progress_->Create(this, RECT{0, 0, 0, 0});
    AddChild(progress_);
    picture_ = new OvImageStatic();
    picture_->Create(this, RECT{0, 0, 0, 0});
    OvProductInfo* product = GetProductInfo();
    if (product) picture_->SetBackground(product->GetColour(1));
    AddChild(picture_);
    // Controls are rebuilt each time the page is shown, but the stages and timers start only once.
    if (started_) return;   // shown again through Back: the final state stays

    started_ = true;
    // createdAt_ is the base for the hold time and for the times in the log.
    createdAt_ = GetTickCount();
    // Tests keep the page on screen longer ("CopyPageHoldMs"); never in a silent run.
    OvString hold;
    // _wtoi returns 0 for text that is not a number, which leaves holdMs_ at 0.
    if (!InstallConfig().silent && GetTestSeam(L"CopyPageHoldMs", hold) && _wtoi(hold) > 0) {
        holdMs_ = static_cast<DWORD>(_wtoi(hold));
        OvLogWrite(L"TestSeams", OvString(L"CopyPageHoldMs: ") + hold);
    }
    // The first picture (currentPicture_ starts at 1) appears at once, not after the first
    // interval.
    ShowPicture(currentPicture_);
    const int interval = PromoIntervalMs(promoMinimumMs_, promoCount_);
    OvLogWrite(kScope, OvFormat(L"Promotional pictures: %d, at least %d ms in all, %d ms each", promoCount_,
                                promoMinimumMs_, interval));
    SetTimer(kPromoTimer, static_cast<UINT>(interval));
    NextStage();
}

void CCopyAndInstallPpg::LayoutPage(CLayoutHelper& layout)
{
    if (!status_) return;
    // The status row is measured at the client width, so wrapped text keeps its full height.
    const int rowHeight = status_->PreferredSize(layout.Client().right - layout.Client().left).cy;
    layout.PlaceRow(status_, rowHeight);
    layout.PlaceRow(progress_, progress_->PreferredHeight());
    const int left = layout.Client().bottom - layout.Top();
    // The picture gets only the height left below the bar, and is not placed when none is left.
    if (left > 0) layout.PlaceRow(picture_, left);
}

void CCopyAndInstallPpg::ShowPicture(int number)
{
    const OvStringArray names = PromoPictureCandidates(GetInstallerFolder(), number, LanguageName());
    for (const OvString& name : names) {
        if (!FileExists(name)) continue;
        if (picture_ && picture_->SetPicture(name)) {
            shownPicture_ = name;
            OvLogWrite(kScope, OvFormat(L"Promotional picture %d: %s (%d ms after the page started)",
                                        static_cast<int64_t>(number), name,
                                        static_cast<int64_t>(GetTickCount() - createdAt_)));
        } else {
            OvLogWrite(kScope, OvFormat(L"Promotional picture %d: %s could not be shown", static_cast<int64_t>(number),
                                        name));
        }
        // Only the first candidate that exists is used. If it cannot be shown, later candidates
        // are not tried.
        return;
    }
    OvLogWrite(kScope, OvFormat(L"Promotional picture %d: none in the distribution", static_cast<int64_t>(number)));
}

void CCopyAndInstallPpg::NextStage()
{
    // Asked only before the install run: the test reads the installed program's version.
    const int stage = StageAfter(stage_, stage_ == kInstallRun && IsInstalledVersionNotOlder());
    if (stage != stage_) {
        // Any difference from stage_ is treated as the refused downgrade and is logged as such.
        OvLogWrite(kScope, L"The installed version is not older and downgrades are not allowed: nothing is installed");
        InstallConfig().downgradeRefused = true;
    }
    stage_ = stage;
    // The timer id is the stage number itself, which lets OnTimer start the stage. The 1 ms delay
    // makes the stage start from the message loop, not inside the caller.
    SetTimer(static_cast<UINT>(stage_), 1);
    // stage_ now points one past the armed stage, ready for the next call.
    ++stage_;
}

void CCopyAndInstallPpg::StartStage(UINT stage)
{
    OvLogScope scope(L"CCopyAndInstallPpg::Stage");
    scope.Log(OvFormat(L"Stage %d", static_cast<int64_t>(stage)));
    switch (stage) {
    case kDependencies:
        DropUnusableFocus();
        dependencies_.InstallDependencies(*this);
        break;
    case kInstallRun: {
        CInstallRun run(InstallConfig());
        run.Run(*this);
        break;
    }
    case kPlugins: {
        CInstallPlugins plugins(InstallConfig());
        plugins.InstallPlugins(*this);
        break;
    }
    case kFinalWait:
        // The bar is re-ranged only when pictures or the hold time are still pending. NextStage is
        // called either way.
        if (!allPicturesShown_ || GetTickCount() - createdAt_ < holdMs_) {
            const int range = FinalWaitRange(promoMinimumMs_, promoCount_, currentPicture_);
            scope.Log(OvFormat(L"Waiting for the promotional pictures (%d steps)", static_cast<int64_t>(range)));
            SetProgressRange(range);
            SetProgressPosition(0);
            SetStatusText(TranslateText(kStatusFinalizing));
        }
        NextStage();
        break;
    case kWaitTick:
        // The stage re-arms its own timer, because OnTimer killed it, and moves the bar one step
        // every kWaitStepMs until both conditions hold.
        if (allPicturesShown_ && GetTickCount() - createdAt_ >= holdMs_) {
            NextStage();
        } else {
            SetTimer(kWaitTick, kWaitStepMs);
            if (progress_) SetProgressPosition(progress_->GetPos() + 1);
        }
        break;
    case kDone:
        // The bar is filled and Next is enabled before RefreshButtons, so the buttons show the new
        // state when PostNext moves on.
        finished_ = true;
        if (progress_) SetProgressPosition(progress_->GetMax());
        canGoNext_ = true;
        scope.Log(OvFormat(L"Done after %d ms", static_cast<int64_t>(GetTickCount() - createdAt_)));
        if (OvWizardPopupWnd* wizard = GetWizard()) {
            wizard->RefreshButtons();
            wizard->PostNext();
        }
        break;
    default: break;
    }
}

void CCopyAndInstallPpg::OnTimer(UINT id)
{
    if (id == kPromoTimer) {
        // Example: with promoCount_ 3, the ticks show pictures 2 and 3, and the fourth tick ends
        // the run. This gives the last picture a full interval before allPicturesShown_ is set.
        if (currentPicture_ >= promoCount_) {
            KillTimer(kPromoTimer);
            allPicturesShown_ = true;
            OvLogWrite(kScope, OvFormat(L"All promotional pictures shown (%d ms after the page started)",
                                        static_cast<int64_t>(GetTickCount() - createdAt_)));
        } else {
            ShowPicture(++currentPicture_);
        }
        return;
    }
    // Timer ids above kDone are not stage timers and are ignored.
    if (id > kDone) return;
    KillTimer(id);   // each stage timer fires once
    StartStage(id);
}

void CCopyAndInstallPpg::DropUnusableFocus()
{
    // The frame focuses Next before this page disables it: a disabled button that keeps the
    // focus swallows Enter, so the focus goes to the wizard itself.
    OvWizardPopupWnd* wizard = GetWizard();
    OvWnd* focus = OvCompositeWnd::FocusedWindow();
    if (wizard && focus && focus != wizard && !focus->IsEnabled(true)) wizard->SetFocus();
}

void CCopyAndInstallPpg::SetHeaderTexts(const OvString& title, const OvString& subtitle)
{
    SetHeader(title, subtitle);
    if (OvWizardPopupWnd* wizard = GetWizard()) wizard->RefreshButtons();
}

void CCopyAndInstallPpg::SetStatusText(const OvString& text)
{
    if (status_) {
        status_->SetText(text);
        status_->Invalidate();
    }
    // Messages are pumped after each status change so the label repaints while a long stage keeps
    // the thread busy.
    PumpMessages();
}

void CCopyAndInstallPpg::SetProgressRange(int maximum)
{
    if (!progress_) return;
    const int position = progress_->GetPos();
    progress_->SetRange(0, maximum);
    // The current position is clamped into the new range so the bar never points outside it.
    progress_->SetPos(position < 0 ? 0 : position > maximum ? maximum : position);
}

void CCopyAndInstallPpg::SetProgressPosition(int position)
{
    if (progress_) progress_->SetPos(position);
    PumpMessages();
}

void CCopyAndInstallPpg::PumpMessages()
{
    if (IOvWindowServices* services = GetWindowServices()) {
        services->PumpPendingMessages();
        return;
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // WM_QUIT is posted again so the outer message loop still sees it and ends.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void CCopyAndInstallPpg::EndWizard(int result)
{
    OvLogWrite(kScope, OvFormat(L"The installation is abandoned (wizard result %d)", static_cast<int64_t>(result)));
    // The promo timer is stopped so no picture changes after the wizard ends.
    KillTimer(kPromoTimer);
    if (OvWizardPopupWnd* wizard = GetWizard()) wizard->EndWizard(result);
}

void CCopyAndInstallPpg::SetCanCancel(bool canCancel)
{
    canCancel_ = canCancel;
    if (OvWizardPopupWnd* wizard = GetWizard()) wizard->RefreshButtons();
}

void CCopyAndInstallPpg::OnCancel()
{
    // stopRequested_ is what StopRequested reports, and the dependency installer is asked to stop
    // as well.
    stopRequested_ = true;
    dependencies_.Stop();
}
