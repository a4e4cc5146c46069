/*
 * Wizard page where the user ticks the file types the product should be associated with; the
 * choice is kept in the product settings as one ";"-joined list. The constructor loads any stored
 * list. InitializeDefaults swaps it for the catalogue's default set only on a first run that is
 * not portable and allows associations. CreateControls fills the checkable list from the catalogue
 * and wires three buttons to it, and LayoutPage stacks those buttons in a column at the right.
 * OnNext copies the ticked types into selection_, and Apply then writes them back and runs
 * ApplyFileAssociations.
 */
#include "Install/CFileAssociationPpg.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Associations/CFileTypeCatalogue.h"
#include "Install/Engine/ProductPrograms.h"
#include "Install/Engine/ProductSettings.h"
#include "Install/InstallConfiguration.h"
#include "Install/InstallTexts.h"
#include "Install/OvFileAssociationsReportCtrl.h"
#include "Install/WizardRules.h"
#include "Toolkit/OvButton.h"

#include <algorithm>

namespace {

// Section shared by the read in the constructor and the writes in OnNext and Apply.
constexpr wchar_t kSection[] = L"Properties";
// Fallback returned when nothing is stored. Reading it back means "no selection", so a stored
// value equal to it counts the same way.
constexpr wchar_t kNone[] = L"NONE";
// The buttons are never wider than this share of the page.
constexpr double kButtonShare = 0.4;

}  // namespace

CFileAssociationPpg::CFileAssociationPpg()
    : CWizardPropertyPage(kTextAssociationsSubtitle, kTextAssociationsDescription)
{
    const OvString stored = CProductSettings(L"CFileAssociationPpg::Construct").GetString(kSection, kSelectionValue, kNone);
    hasStoredSelection_ = stored != kNone;
    // Split fills selection_ from the stored text; for example "a;b" gives two entries.
    if (hasStoredSelection_) selection_.Split(stored, L";");
    OvLogWrite(L"CFileAssociationPpg::Construct",
               hasStoredSelection_ ? OvFormat(L"Stored selection \"%s\"", stored) : OvString(L"No stored selection"));
}

CFileAssociationPpg::~CFileAssociationPpg() = default;

bool CFileAssociationPpg::ShouldSkip()
{
    return WizardRules::AssociationsShouldSkip(InstallConfig());
}

bool CFileAssociationPpg::TakesDefaults() const
{
    const InstallConfiguration& config = InstallConfig();
    // Any one of a stored choice, the noAssociations option or a portable install keeps the
    // defaults out. For example, a run that found a stored list returns false whatever the
    // configuration says.
    return !hasStoredSelection_ && !config.noAssociations && !config.portable;
}

const CFileTypeCatalogue* CFileAssociationPpg::Catalogue() const
{
    return CFileTypeCatalogue::Get();
}

void CFileAssociationPpg::InitializeDefaults()
{
    // When defaults are not taken, selection_ keeps what the constructor loaded, which may be
    // empty.
    if (!TakesDefaults()) return;
    // With no catalogue the selection is left as it is, but it is still logged.
    if (const CFileTypeCatalogue* catalogue = Catalogue()) catalogue->GetDefaultAssociatedTypes(selection_);
    OvLogWrite(L"CFileAssociationPpg::InitializeDefaults", L"Default selection \"" + selection_.Join(L";") + L"\"");
}

void CFileAssociationPpg::CreateControls()
{
    list_ = new OvFileAssociationsReportCtrl;
    list_->SetText(TranslateText(kTextAssociationsSubtitle));
    // Enter is the wizard's, not a row's.
    list_->SetEnterActivates(false);
    // Created with an empty rectangle; LayoutPage gives it its real bounds.
    list_->Create(this, RECT{0, 0, 0, 0});
    AddChild(list_);
    selectAll_ = CreateButton(TranslateText(kButtonSelectAll)).Get();
    unselectAll_ = CreateButton(TranslateText(kButtonUnselectAll)).Get();
    selectDefault_ = CreateButton(TranslateText(kButtonSelectDefault)).Get();
    const CFileTypeCatalogue* catalogue = Catalogue();
    // Fill shows the current state. On a first choice, the default set is then ticked over it, in
    // line with InitializeDefaults.
    if (catalogue) list_->Fill(*catalogue);
    if (catalogue && TakesDefaults()) list_->SelectDefault(*catalogue);
    // Selects the first visible row only when the list has one.
    if (list_->FirstVisible()) list_->Select(list_->FirstVisible());
    // Each handler is attached only if its button was created, and it acts on list_.
    if (selectAll_) selectAll_->OnEvent(OvButton::kClicked, [this](OvCallbackEvent&) { list_->SelectAll(true); });
    if (unselectAll_) unselectAll_->OnEvent(OvButton::kClicked, [this](OvCallbackEvent&) { list_->SelectAll(false); });
    if (selectDefault_)
        selectDefault_->OnEvent(OvButton::kClicked, [this](OvCallbackEvent&) {
            // The catalogue is looked up again at click time rather than reusing the one from
            // creation.
            if (const CFileTypeCatalogue* catalogue = Catalogue()) list_->SelectDefault(*catalogue);
        });
}

void CFileAssociationPpg::LayoutPage(CLayoutHelper& layout)
{
    const RECT client = layout.Client();
    const int gap = layout.Spacing();
    const int width = client.right - client.left;
    OvButton* buttons[] = {selectAll_, unselectAll_, selectDefault_};
    int buttonWidth = 0;
    int buttonHeight = 0;
    // First pass: takes the largest preferred width and height among the existing buttons, so all
    // of them share one size.
    for (OvButton* button : buttons) {
        if (!button) continue;
        const SIZE size = button->PreferredSize();
        buttonWidth = std::max(buttonWidth, static_cast<int>(size.cx));
        buttonHeight = std::max(buttonHeight, static_cast<int>(size.cy));
    }
    // Caps the width at the page share. For example, a 500-pixel client limits the buttons to 200
    // pixels even if a caption asks for 240.
    buttonWidth = std::min(buttonWidth, static_cast<int>(width * kButtonShare));
    const int top = layout.Top();
    // The buttons in one column at the right; the list takes the rest.
    int y = top;
    // Second pass: stacks the buttons from the top, each one buttonHeight plus gap below the
    // previous one.
    for (OvButton* button : buttons) {
        if (!button) continue;
        button->Move(RECT{client.right - buttonWidth, y, client.right, y + buttonHeight});
        y += buttonHeight + gap;
    }
    // With no buttons the width stays 0 and the list spans the whole client; otherwise a gap
    // separates it from the column.
    const int listRight = buttonWidth > 0 ? client.right - buttonWidth - gap : client.right;
    if (list_) list_->Move(RECT{client.left, top, listRight, client.bottom});
    // Consumes the rest of the height so nothing else is placed below.
    layout.Skip(client.bottom - top);
}

bool CFileAssociationPpg::OnNext()
{
    // Only a page the user actually passed reads back the ticks and records the Set flag. A
    // skipped page keeps the stored or default selection.
    if (!ShouldSkip() && list_) {
        selection_ = list_->CheckedTypes();
        CProductSettings settings(L"CFileAssociationPpg::OnNext");
        settings.SetInt(kSection, kSetValue, 1);
        OvLogWrite(L"CFileAssociationPpg::OnNext", L"Chosen \"" + selection_.Join(L";") + L"\"");
    }
    // Apply runs in both cases, so the selection is written and applied even when the page was
    // skipped.
    return Apply();
}

bool CFileAssociationPpg::Apply()
{
    const OvString text = selection_.Join(L";");
    // Written before ApplyFileAssociations runs, so the stored value is current when it does.
    CProductSettings(L"CFileAssociationPpg::Apply").SetString(kSection, kSelectionValue, text);
    const bool ran = ApplyFileAssociations();
    OvLogWrite(L"CFileAssociationPpg::Apply",
               OvFormat(L"Selection \"%s\" stored; the companion program %s", text,
                        ran ? L"applied it" : L"could not be run"));
    // Returns true even when ApplyFileAssociations could not run: that is only logged, and the
    // wizard moves on.
    return true;
}
