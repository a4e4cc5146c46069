/*
 * Final wizard page: it reports success or a needed restart, and it may offer one checkbox for
 * restarting or for running the program. A CInstallCompletion built from the install configuration
 * does the work. InitializeDefaults prepares it once and caches the restart flag, the default
 * outcome and which checkbox to offer. CreateControls and LayoutPage build the text and the
 * checkbox from that cache. OnNext turns the checkbox state into outcome_, and Apply hands that
 * outcome to the completion and returns what Finish answers.
 */
#include "Install/CFinishPpg.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/InstallConfiguration.h"
#include "Install/InstallTexts.h"
#include "Toolkit/OvCheckbox.h"
#include "Toolkit/OvStatic.h"

CFinishPpg::CFinishPpg()
    : CWizardPropertyPage(kTitleInstallComplete, L""), completion_(std::make_unique<CInstallCompletion>(InstallConfig()))
{
    OvProductInfo* product = GetProductInfo();
    SetHeader(GetSubtitle(), TranslateText(kTextThankYouForInstalling) + (product ? product->GetName(1) : OvString()));
}

CFinishPpg::~CFinishPpg() = default;

void CFinishPpg::InitializeDefaults()
{
    // prepared_ prevents a second PrepareFinish, since Apply may call this method again.
    if (prepared_) return;
    prepared_ = true;
    completion_->PrepareFinish();
    restartNeeded_ = completion_->RestartRequired();
    outcome_ = completion_->GetFinishMode();
    // Decides which checkbox, if any, is shown, from the restart flag and the noRun and noRestart
    // options.
    offered_ = FinishPageRules::OfferedCheckBox(restartNeeded_, InstallConfig().noRun, InstallConfig().noRestart);
    OvLogWrite(L"CFinishPpg::InitializeDefaults",
               OvFormat(L"Restart needed %d; outcome %d", static_cast<int64_t>(restartNeeded_), static_cast<int64_t>(outcome_)));
}

bool CFinishPpg::ShouldSkip()
{
    const InstallConfiguration& config = InstallConfig();
    // Reads outcome_, so the answer depends on InitializeDefaults having already run.
    return FinishPageRules::ShouldSkip(config.silent, config.express, outcome_);
}

void CFinishPpg::CreateControls()
{
    status_ = CreateStatic(TranslateText(restartNeeded_ ? kTextMustRestart : kTextInstallSucceeded)).Get();
    const wchar_t* caption = offered_ == FinishPageRules::kRestartCheckBox ? kCheckRestartNow
                             : offered_ == FinishPageRules::kRunCheckBox   ? kCheckRunProgramNow
                                                                           : nullptr;
    if (caption) {
        choice_ = CreateCheckbox(TranslateText(caption)).Get();
        // The box starts ticked only when the completion's default outcome is already the action
        // it offers.
        const bool checked = (offered_ == FinishPageRules::kRestartCheckBox && outcome_ == kFinishRestart) ||
                             (offered_ == FinishPageRules::kRunCheckBox && outcome_ == kFinishRunProduct);
        if (choice_) choice_->SetCheck(checked ? OvCheckbox::kChecked : OvCheckbox::kUnchecked);
    }
}

void CFinishPpg::LayoutPage(CLayoutHelper& layout)
{
    const int width = layout.Client().right - layout.Client().left;
    // Each control's height comes from its preferred size at the full client width.
    if (status_) layout.PlaceRow(status_, status_->PreferredSize(width).cy);
    if (choice_) {
        layout.Skip(layout.Spacing() * 2);
        layout.PlaceRow(choice_, choice_->PreferredSize(width).cy);
    }
}

bool CFinishPpg::OnNext()
{
    if (!ShouldSkip()) {
        // A missing checkbox counts as unticked.
        outcome_ = FinishPageRules::ChosenOutcome(offered_, choice_ && choice_->GetCheck() == OvCheckbox::kChecked);
        OvLogWrite(L"CFinishPpg::OnNext", OvFormat(L"Finish pressed: outcome %d", static_cast<int64_t>(outcome_)));
    }
    return Apply();
}

bool CFinishPpg::Apply()
{
    // Covers a page that was skipped before InitializeDefaults ever ran.
    if (!prepared_) InitializeDefaults();
    completion_->SetFinishMode(outcome_);
    return completion_->Finish();
}
