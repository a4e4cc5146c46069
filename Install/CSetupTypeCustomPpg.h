#pragma once
// The custom setup type page: a normal or a portable install. Shown only in Custom mode of a
// product with the portable feature (173) and never in silent runs; Next sets portable.

#include "Install/CWizardPropertyPage.h"
#include "Toolkit/OvRadioArray.h"

#include <memory>

class OvStatic;

class CSetupTypeCustomPpg : public CWizardPropertyPage {
public:
    OV_WND_TYPE(CSetupTypeCustomPpg, CWizardPropertyPage)
    CSetupTypeCustomPpg();
    ~CSetupTypeCustomPpg() override;

    bool ShouldSkip() override;
    bool OnNext() override;

    // The radio array (index 0 normal, 1 portable), once created.
    OvRadioArray* Radios() const { return radios_.get(); }

protected:
    void CreateControls() override;
    void LayoutPage(CLayoutHelper& layout) override;

private:
    OvStatic* prompt_ = nullptr;
    std::unique_ptr<OvRadioArray> radios_;
};
