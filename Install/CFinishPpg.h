#pragma once
// The finish page: runs the completion once when its window is first created, says whether the
// installation completed or Windows must be restarted, offers "Restart Windows now" or "Run
// installed program now" (none with /NoRun), and on Finish hands the outcome to the completion,
// which restarts Windows after confirmation or leaves the finish note. Passed over in silent
// runs and in Express runs that only start the program; the default outcome is then carried out.

#include "Install/CWizardPropertyPage.h"
#include "Install/Engine/CInstallCompletion.h"
#include "Install/FinishPageRules.h"

#include <memory>

class OvCheckbox;
class OvStatic;

class CFinishPpg : public CWizardPropertyPage {
public:
    OV_WND_TYPE(CFinishPpg, CWizardPropertyPage)
    CFinishPpg();
    ~CFinishPpg() override;

    bool ShouldSkip() override;
    void InitializeDefaults() override;
    bool OnNext() override;
    // Carries out the outcome; false when the user declined the restart (the page stays).
    bool Apply() override;
    bool CanGoBack() const override { return false; }
    bool CanCancel() const override { return false; }

    bool RestartNeeded() const { return restartNeeded_; }
    int Outcome() const { return outcome_; }
    CInstallCompletion& Completion() { return *completion_; }

protected:
    void CreateControls() override;
    void LayoutPage(CLayoutHelper& layout) override;

private:
    std::unique_ptr<CInstallCompletion> completion_;
    bool prepared_ = false;
    bool restartNeeded_ = false;
    int outcome_ = kFinishNothing;
    FinishPageRules::CheckBox offered_ = FinishPageRules::kNoCheckBox;
    OvStatic* status_ = nullptr;
    OvCheckbox* choice_ = nullptr;
};
