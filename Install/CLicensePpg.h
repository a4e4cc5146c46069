#pragma once
// The welcome and licence page (first, never passed over): the distribution's "license.txt" in a
// read-only text box and "Accept" as the Next caption. Its first timer tick runs the
// previous-installation detection and moves on at once in silent and upgrade runs; when the
// stored setting "Run Auto Install" is on, a 30-second countdown in the window title continues
// in Express unless the user accepts first. The test seam "AutoInstallDelayMs" shortens the wait
// (the title still counts down once a second).

#include "Install/CWizardPropertyPage.h"

class OvWnd;

class CLicensePpg : public CWizardPropertyPage {
public:
    OV_WND_TYPE(CLicensePpg, CWizardPropertyPage)
    enum Timer : UINT { kStartTimer = 1, kAutoInstallTimer = 2, kCountdownTimer = 3 };

    CLicensePpg();

    bool ShouldSkip() override { return false; }
    bool OnNext() override;
    OvString GetNextText() const override;
    // "Accept" has the focus, not the licence text.
    OvWnd* InitialFocus() const override { return nullptr; }
    void OnTimer(UINT id) override;

    // The process-wide countdown value (30 at first, one less after every tick, never reset).
    static int CountdownValue();
    bool CountdownRunning() const { return countdownRunning_; }
    OvString LicenseText() const { return licenseText_; }

protected:
    void CreateControls() override;
    void LayoutPage(CLayoutHelper& layout) override;

private:
    void StopCountdown();
    void Start();

    OvString licenseText_;
    OvWnd* label_ = nullptr;
    OvWnd* textBox_ = nullptr;
    bool countdownRunning_ = false;
};
