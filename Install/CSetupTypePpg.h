#pragma once
// The setup type page: Express or Custom, and the auto install for the next run (the stored
// setting "Run Auto Install" of the section "Installer"). Next sets express (and clears
// portable); the page passes itself over after an auto install, in upgrade runs (turning Express
// on) and in silent runs.

#include "Install/CWizardPropertyPage.h"
#include "Toolkit/OvRadioArray.h"

#include <memory>

class OvCheckbox;
class OvStatic;

class CSetupTypePpg : public CWizardPropertyPage {
public:
    OV_WND_TYPE(CSetupTypePpg, CWizardPropertyPage)
    CSetupTypePpg();
    ~CSetupTypePpg() override;

    bool ShouldSkip() override;
    bool OnNext() override;

    // The radio array (index 0 Express, 1 Custom) and the auto-install check box, once created.
    OvRadioArray* Radios() const { return radios_.get(); }
    OvCheckbox* AutoInstallBox() const { return autoInstall_; }

protected:
    void CreateControls() override;
    void LayoutPage(CLayoutHelper& layout) override;

private:
    OvStatic* prompt_ = nullptr;
    std::unique_ptr<OvRadioArray> radios_;
    OvCheckbox* autoInstall_ = nullptr;
};
