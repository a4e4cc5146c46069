/*
 * Provides placeholder pages for the copy, file association, shortcut and finish steps. Each
 * factory builds one kind with its texts. PageName reports the name of the page it stands for, and
 * ShouldSkip applies that page's WizardRules. Every kind shows a note. Only the copy kind arms a
 * timer that marks the page done, refreshes the wizard's buttons and posts Next.
 */
#include "Install/CStandInPpg.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Install/InstallConfiguration.h"
#include "Install/InstallTexts.h"
#include "Install/TestSeams.h"
#include "Install/WizardRules.h"
#include "Toolkit/OvLabelCtrl.h"
#include "Toolkit/OvWizardPopupWnd.h"

namespace {

constexpr UINT kDoneTimer = 1;
// Default hold of the copy page before it moves on.
constexpr UINT kDefaultHoldMs = 10;

}  // namespace

std::unique_ptr<CStandInPpg> CStandInPpg::CopyAndInstall()
{
    return std::make_unique<CStandInPpg>(kCopyAndInstall, kTextStandInCopySubtitle, kTextStandInCopyDescription);
}

std::unique_ptr<CStandInPpg> CStandInPpg::FileAssociations()
{
    return std::make_unique<CStandInPpg>(kFileAssociations, kTextStandInAssociationsSubtitle, L"");
}

std::unique_ptr<CStandInPpg> CStandInPpg::Shortcuts()
{
    return std::make_unique<CStandInPpg>(kShortcuts, kTextStandInShortcutsSubtitle, kTextStandInShortcutsDescription);
}

std::unique_ptr<CStandInPpg> CStandInPpg::Finish()
{
    auto page = std::make_unique<CStandInPpg>(kFinish, kTextStandInFinishSubtitle, L"");
    OvProductInfo* product = GetProductInfo();
    // The finish description is the translated text followed by product name 1, or by nothing when
    // there is no product.
    page->SetHeader(page->GetSubtitle(),
                    TranslateText(kTextStandInFinishDescription) + (product ? product->GetName(1) : OvString()));
    return page;
}

CStandInPpg::CStandInPpg(Kind kind, const wchar_t* subtitle, const wchar_t* description)
    : CWizardPropertyPage(subtitle, description), kind_(kind)
{
}

const wchar_t* CStandInPpg::PageName() const
{
    switch (kind_) {
    case kCopyAndInstall: return L"CCopyAndInstallPpg";
    case kFileAssociations: return L"CFileAssociationPpg";
    case kShortcuts: return L"CShortcutsPpg";
    case kFinish: return L"CFinishPpg";
    }
    // Reached only for a value outside the four kinds.
    return L"CStandInPpg";
}

bool CStandInPpg::ShouldSkip()
{
    const InstallConfiguration& config = InstallConfig();
    switch (kind_) {
    // The copy page is never passed over.
    case kCopyAndInstall: return false;
    case kFileAssociations: return WizardRules::AssociationsShouldSkip(config);
    case kShortcuts: return WizardRules::ShortcutsShouldSkip(config);
    // Nothing is installed yet, so the finish page never runs the program.
    case kFinish: return WizardRules::FinishShouldSkip(config, false);
    }
    // An unknown kind is passed over.
    return true;
}

void CStandInPpg::CreateControls()
{
    note_ = new OvLabelCtrl(TranslateText(kTextStandInNotInBuild), 0);
    note_->Create(this, RECT{0, 0, 0, 0});
    AddChild(note_);
    // Only the copy kind moves on by itself.
    if (kind_ != kCopyAndInstall) return;
    UINT hold = kDefaultHoldMs;
    OvString seam;
    // Silent runs ignore the seam, and only a positive value replaces the 10 ms.
    if (!InstallConfig().silent && GetTestSeam(L"CopyPageHoldMs", seam) && _wtoi(seam) > 0) hold = _wtoi(seam);
    OvLogWrite(L"CStandInPpg::CreateControls", OvString(L"Nothing to install in this build; the copy page moves on after ") +
                                                   seam + (seam.IsEmpty() ? L"10" : L"") + L" ms");
    SetTimer(kDoneTimer, hold);
}

void CStandInPpg::LayoutPage(CLayoutHelper& layout)
{
    if (note_) layout.PlaceRow(note_, note_->PreferredSize(layout.Client().right - layout.Client().left).cy);
}

void CStandInPpg::OnTimer(UINT id)
{
    if (id != kDoneTimer) return;
    // Killed at once, so Next is posted only once.
    KillTimer(kDoneTimer);
    done_ = true;
    if (OvWizardPopupWnd* wizard = GetWizard()) {
        wizard->RefreshButtons();
        wizard->PostNext();
    }
}
