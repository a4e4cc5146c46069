#pragma once
// The install wizard: the frame with the installer's pages in their fixed order, its title and
// icon, and the cancel policy (the close box and the cancel command ask "Confirm Cancellation"
// before the copy page and are refused with "Cancel Unavailable" from it on; Enter and Escape
// do nothing from the copy page on).

#include "Install/CWizardPropertyPage.h"
#include "Toolkit/OvWizardPopupWnd.h"

#include <memory>
#include <vector>

class CInstallWizard : public OvWizardPopupWnd {
public:
    OV_WND_TYPE(CInstallWizard, OvWizardPopupWnd)
    enum Result { kFinished, kCancelled, kFailed };
    // The index of the copy-and-install page: from it on the installation may not be cancelled.
    static constexpr int kCopyPageIndex = 4;
    // The frame's result for an unattended run whose page could not commit its defaults.
    static constexpr int kFailedResult = 3;

    CInstallWizard();
    ~CInstallWizard() override;

    // Runs the wizard modally without an owner; answers how it ended.
    virtual Result RunModal(HWND owner);
    // An unattended run that cannot go on: ends the wizard (after the current message) with the
    // installer's exit code and the reason for the log.
    void FailUnattended(int exitCode, const OvString& reason);
    int FailureExitCode() const { return failureExitCode_; }
    OvString FailureReason() const { return failureReason_; }

    // The page names in list order, for the log.
    OvString DescribePages() const;

    // OvWizardPopupWnd.
    bool OnCreate() override;
    // Hidden in a very silent run: the pages still run on its timers, no window is seen.
    int ShowCommand() const override;
    void OK() override;
    void Cancel() override;
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM first, LPARAM second) override;

private:
    void Add(std::unique_ptr<CWizardPropertyPage> page);
    // The close command's answer: true when it was consumed.
    bool ConsumeCloseCommand();
    bool KeysIgnored() const;

    std::vector<std::unique_ptr<CWizardPropertyPage>> pages_;
    int failureExitCode_ = 0;
    OvString failureReason_;
    HICON smallIcon_ = nullptr;
};
