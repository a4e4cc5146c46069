#pragma once
// The copy-and-install page: runs the installation in stages, each started by a one-shot page
// timer on the user-interface thread (dependencies, the install run, the plug-in, driver and
// service step, the final wait for the promotional pictures), shows a status line, a progress
// bar and the promotional pictures meanwhile, and moves the wizard on by itself at the end.

#include "Install/CWizardPropertyPage.h"
#include "Install/Engine/CDependencyInstaller.h"
#include "Install/Engine/IInstallRunPage.h"

class OvImageStatic;
class OvLabelCtrl;
class OvProgressCtrl;

class CCopyAndInstallPpg : public CWizardPropertyPage, public IInstallRunPage {
public:
    OV_WND_TYPE(CCopyAndInstallPpg, CWizardPropertyPage)
    CCopyAndInstallPpg();

    const wchar_t* PageName() const override { return L"CCopyAndInstallPpg"; }
    bool ShouldSkip() override { return false; }
    bool CanGoBack() const override { return false; }
    bool CanGoNext() const override { return canGoNext_; }
    bool CanCancel() const override { return canCancel_; }
    void OnCancel() override;
    void OnTimer(UINT id) override;

    // IInstallRunPage: what the installation stages call.
    void SetHeaderTexts(const OvString& title, const OvString& subtitle) override;
    void SetStatusText(const OvString& text) override;
    void SetProgressRange(int maximum) override;
    void SetProgressPosition(int position) override;
    void PumpMessages() override;
    void NextStage() override;
    void EndWizard(int result) override;

    // Set by the dependency step around a setup-file download, the only time Cancel is offered.
    void SetCanCancel(bool canCancel) override;
    bool StopRequested() const { return stopRequested_; }

    // For tests and the log: the page's state.
    int PromoMinimumMs() const { return promoMinimumMs_; }
    int PromoCount() const { return promoCount_; }
    int CurrentPicture() const { return currentPicture_; }
    OvString ShownPicture() const { return shownPicture_; }
    bool AllPicturesShown() const { return allPicturesShown_; }
    bool Finished() const { return finished_; }

protected:
    void CreateControls() override;
    void LayoutPage(CLayoutHelper& layout) override;

private:
    void ShowPicture(int number);
    void StartStage(UINT stage);
    void DropUnusableFocus();

    OvLabelCtrl* status_ = nullptr;
    OvProgressCtrl* progress_ = nullptr;
    OvImageStatic* picture_ = nullptr;
    CDependencyInstaller dependencies_;
    int stage_ = 0;
    int promoMinimumMs_ = 1000;
    int promoCount_ = 1;
    int currentPicture_ = 1;
    OvString shownPicture_;
    bool allPicturesShown_ = false;
    bool canGoNext_ = false;
    bool canCancel_ = false;
    bool stopRequested_ = false;
    bool finished_ = false;
    bool started_ = false;
    DWORD createdAt_ = 0;
    DWORD holdMs_ = 0;
};
