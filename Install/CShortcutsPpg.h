#pragma once
// The shortcuts page: Start Menu, desktop and Quick Launch shortcuts, each a check box. Its
// defaults are computed once, when the page's window is first made (after the copy): all three
// on a first install, none on an update in Custom, and no Start Menu shortcuts when the stored
// "Start Menu Version" matches the product's. Passed over in silent, Express and portable runs,
// where it creates its defaults (nothing for a portable install).

#include "Install/CWizardPropertyPage.h"
#include "Install/Engine/Shortcuts.h"

class OvCheckbox;
class OvStatic;

class CShortcutsPpg : public CWizardPropertyPage {
public:
    OV_WND_TYPE(CShortcutsPpg, CWizardPropertyPage)
    CShortcutsPpg();
    ~CShortcutsPpg() override;

    const wchar_t* PageName() const override { return L"CShortcutsPpg"; }
    bool ShouldSkip() override;
    void InitializeDefaults() override;
    bool OnNext() override;
    bool Apply() override;
    bool CanCancel() const override { return false; }

    const ShortcutChoice& Choice() const { return choice_; }

protected:
    void CreateControls() override;
    void LayoutPage(CLayoutHelper& layout) override;

private:
    ShortcutChoice choice_;
    OvStatic* prompt_ = nullptr;
    OvCheckbox* startMenu_ = nullptr;
    OvCheckbox* desktop_ = nullptr;
    OvCheckbox* quickLaunch_ = nullptr;
};
