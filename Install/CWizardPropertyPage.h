#pragma once
// The base of every installer page: the window title "<name 1> - Install Wizard", the header
// texts given at construction, and the skip-and-commit rule: a page that should be skipped
// commits its defaults through Apply and is passed over; when Apply fails, Express ends and the
// page is shown so that the user can correct it (an unattended run ends instead, with the
// page's exit code). InitializeDefaults runs once, when the page's window is first created.
//
// A new page: derive from this class, give ShouldSkip (and Apply, InitializeDefaults,
// CreateControls, LayoutPage as needed), and add it with one line to CInstallWizard's list.

#include "Install/InstallExitCode.h"
#include "Toolkit/OvWizardPageWnd.h"

class CInstallWizard;

class CWizardPropertyPage : public OvWizardPageWnd {
public:
    OV_WND_TYPE(CWizardPropertyPage, OvWizardPageWnd)
    CWizardPropertyPage(const wchar_t* subtitle, const wchar_t* description);

    // Hooks of the installer's pages, in this order.
    virtual bool ShouldSkip() = 0;
    virtual void InitializeDefaults() {}
    virtual bool Apply() { return true; }

    // The exit code and reason of an unattended run whose page could not commit its defaults.
    virtual int FailureExitCode() const { return kExitFatalError; }
    virtual OvString FailureReason() const { return L"a page could not commit its defaults"; }

    // OvWizardPageWnd.
    bool ShouldShow() override;
    bool OnNext() override { return Apply(); }
    OvString GetTitle() const override { return title_; }
    OvString GetSubtitle() const override { return subtitle_; }
    OvString GetDescription() const override { return description_; }
    bool OnCreate() override;
    void Layout(CLayoutHelper& layout) override { LayoutPage(layout); }

    bool DefaultsInitialized() const { return defaultsInitialized_; }

protected:
    // Makes the page's controls (after InitializeDefaults, the first time the window is made).
    virtual void CreateControls() {}
    // Places them in the page's area (a layout pass of the page).
    virtual void LayoutPage(CLayoutHelper&) {}
    void SetTitle(const OvString& title) { title_ = title; }
    void SetHeader(const OvString& subtitle, const OvString& description);
    CInstallWizard* Wizard() const;

private:
    OvString title_;
    OvString subtitle_;
    OvString description_;
    bool defaultsInitialized_ = false;
};
