/*
 * Collects the Start Menu, desktop and Quick Launch shortcut choices. InitializeDefaults takes
 * DefaultShortcutChoice into choice_. CreateControls mirrors choice_ in three check boxes, and
 * OnNext reads them back when the page is shown. Apply passes choice_ to ApplyShortcutChoice,
 * first making the defaults itself if they were never initialized.
 */
#include "Install/CShortcutsPpg.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/InstallConfiguration.h"
#include "Install/InstallTexts.h"
#include "Install/WizardRules.h"
#include "Toolkit/OvCheckbox.h"
#include "Toolkit/OvStatic.h"

namespace {

// Turns a choice into the check box state.
int CheckOf(bool on)
{
    return on ? OvCheckbox::kChecked : OvCheckbox::kUnchecked;
}

// A missing box keeps the fallback, so the earlier choice stands.
bool IsChecked(const OvCheckbox* box, bool fallback)
{
    return box ? box->GetCheck() == OvCheckbox::kChecked : fallback;
}

}  // namespace

CShortcutsPpg::CShortcutsPpg() : CWizardPropertyPage(kTextShortcutsSubtitle, kTextShortcutsDescription) {}

CShortcutsPpg::~CShortcutsPpg() = default;

bool CShortcutsPpg::ShouldSkip()
{
    return WizardRules::ShortcutsShouldSkip(InstallConfig());
}

void CShortcutsPpg::InitializeDefaults()
{
    // Made once, before CreateControls, which copies these values into the boxes.
    choice_ = DefaultShortcutChoice();
}

void CShortcutsPpg::CreateControls()
{
    prompt_ = CreateStatic(TranslateText(kTextShortcutsPrompt)).Get();
    startMenu_ = CreateCheckbox(TranslateText(kTextCreateStartMenuShortcuts)).Get();
    desktop_ = CreateCheckbox(TranslateText(kTextCreateDesktopShortcut)).Get();
    quickLaunch_ = CreateCheckbox(TranslateText(kTextCreateQuickLaunchShortcut)).Get();
    if (startMenu_) startMenu_->SetCheck(CheckOf(choice_.startMenu));
    if (desktop_) desktop_->SetCheck(CheckOf(choice_.desktop));
    if (quickLaunch_) quickLaunch_->SetCheck(CheckOf(choice_.quickLaunch));
}

void CShortcutsPpg::LayoutPage(CLayoutHelper& layout)
{
    const int width = layout.Client().right - layout.Client().left;
    if (prompt_) layout.PlaceRow(prompt_, prompt_->PreferredSize(width).cy);
    layout.Skip(layout.Spacing());
    // Missing boxes are skipped without leaving a gap.
    for (OvCheckbox* box : {startMenu_, desktop_, quickLaunch_}) {
        if (!box) continue;
        layout.Skip(layout.Spacing());
        layout.PlaceRow(box, box->PreferredSize(width).cy);
    }
}

bool CShortcutsPpg::OnNext()
{
    if (!ShouldSkip()) {
        choice_.startMenu = IsChecked(startMenu_, choice_.startMenu);
        choice_.desktop = IsChecked(desktop_, choice_.desktop);
        choice_.quickLaunch = IsChecked(quickLaunch_, choice_.quickLaunch);
        OvLogWrite(L"CShortcutsPpg::OnNext", OvFormat(L"Chosen: Start Menu %d, desktop %d, Quick Launch %d",
                                                      static_cast<int64_t>(choice_.startMenu),
                                                      static_cast<int64_t>(choice_.desktop),
                                                      static_cast<int64_t>(choice_.quickLaunch)));
        // Only the Start Menu choice is stored here.
        StoreCreateStartMenu(choice_.startMenu);
    }
    return Apply();
}

bool CShortcutsPpg::Apply()
{
    // Runs when the page is passed over too; the defaults are in place by then, since the
    // frame creates the page's window before it asks whether to show it.
    if (!DefaultsInitialized()) choice_ = DefaultShortcutChoice();
    // Its result decides whether the wizard moves on.
    return ApplyShortcutChoice(choice_);
}
