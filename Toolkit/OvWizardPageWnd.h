#pragma once
// A page of a wizard popup: a windowless control inside the wizard's page area, asked by the
// frame whether it may be shown, whether it may be left, and for its texts and button states.

#include "Toolkit/OvControlWnd.h"

class OvWizardPopupWnd;

class OvWizardPageWnd : public OvControlWnd {
public:
    OV_WND_TYPE(OvWizardPageWnd, OvControlWnd)
    OvWizardPageWnd() = default;

    // Hooks, in this order, with their defaults.
    virtual bool ShouldShow() { return true; }
    virtual void OnLeave() {}
    // False keeps the page current.
    virtual bool OnBack() { return true; }
    virtual bool OnNext() { return true; }
    virtual void OnCancel() {}
    virtual OvString GetTitle() const { return OvString(); }
    virtual OvString GetSubtitle() const { return OvString(); }
    virtual OvString GetDescription() const { return OvString(); }
    virtual OvString GetBackText() const;
    // "Next >", or "Finish" on the last page of the list.
    virtual OvString GetNextText() const;
    // True unless the page is the first of the list.
    virtual bool CanGoBack() const;
    virtual bool CanGoNext() const { return true; }
    virtual bool CanCancel() const { return true; }
    // The control that gets the focus when the page is shown: the first tab stop of the page;
    // none gives the focus to the Next button.
    virtual OvWnd* InitialFocus() const;

    // The page's name in the log (its class by default).
    virtual const wchar_t* PageName() const { return TypeName(); }

    // The wizard the page was added to (set by AddPage).
    OvWizardPopupWnd* GetWizard() const { return wizard_; }
    void SetWizard(OvWizardPopupWnd* wizard) { wizard_ = wizard; }
    // The page's position in its wizard's list (-1 before it is added).
    int PageIndex() const;

    void Paint(OvPaintContext& context) override { PaintChildren(context); }
    long AccRole() const override;
    OvString AccName() const override { return GetSubtitle(); }

private:
    OvWizardPopupWnd* wizard_ = nullptr;
};
