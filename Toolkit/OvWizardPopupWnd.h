#pragma once
// A wizard: a popup that shows one page at a time from an ordered page list, with a header
// (bold subtitle and description) above the page area and a bar of Back, Next and Cancel
// buttons below it. Pages that should not be shown are passed over in the direction of travel;
// running past the last page ends the wizard with result 1, cancelling with result 2.

#include "Toolkit/OvPopupWnd.h"
#include "Toolkit/OvWizardPageWnd.h"

#include <vector>

class OvLabelCtrl;

class OvWizardPopupWnd : public OvPopupWnd {
public:
    OV_WND_TYPE(OvWizardPopupWnd, OvPopupWnd)
    OvWizardPopupWnd() = default;
    ~OvWizardPopupWnd() override;

    // Private messages that pages and buttons post to the frame (the end message is the popup's
    // kEndModalMessage, its first value the result).
    static constexpr UINT kBackMessage = WM_APP + 2205;
    static constexpr UINT kNextMessage = WM_APP + 2206;
    enum Result { kRunning = -1, kFinished = 1, kCancelled = 2 };
    // The page area's preferred size, in unscaled pixels.
    static constexpr int kPageWidth = 500;
    static constexpr int kPageHeight = 300;

    // Appends a page; pages are added once, in order, and never removed. The caller keeps the
    // ownership of the page object; the frame creates and destroys its window.
    void AddPage(OvWizardPageWnd* page);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    OvWizardPageWnd* GetPage(int index) const;
    int IndexOfPage(const OvWizardPageWnd* page) const;
    int CurrentIndex() const { return current_; }
    OvWizardPageWnd* CurrentPage() const { return GetPage(current_); }

    // Creates the window, shows the first page that wants to be shown and runs modally; the result.
    int RunWizard(HWND owner);
    // Moves to target, passing over pages that should not be shown in the direction of travel;
    // true when a page is now shown or the wizard ended.
    bool GoToPage(int target, bool refresh = true);
    // The Back and Next buttons: nothing when the current page disallows them.
    void Back();
    void Next();
    // Back or Next after the current message has been handled (for pages' own handlers).
    void PostBack();
    void PostNext();
    // Ends the wizard: result 2 runs the current page's OnCancel first; every way runs OnLeave.
    void EndWizard(int result);
    // The Cancel button: ends the wizard as cancelled, without a question.
    void CancelWizard() { EndWizard(kCancelled); }
    bool Ended() const { return ended_; }
    // Copies the current page's texts and button states into the frame and lays it out again.
    void RefreshButtons();

    // The bar's buttons and the header (for layout and tests).
    OvWnd* BackButton() const { return back_; }
    OvWnd* NextButton() const { return next_; }
    OvWnd* CancelButton() const { return cancel_; }
    OvString HeaderText() const { return headerText_; }
    // The page area in client coordinates.
    RECT PageArea() const;

    // OvPopupWnd.
    OvString GetTitle() const override { return title_; }
    SIZE PreferredSize() override;
    // Enter: Next, when the current page allows it. Escape: the Cancel button.
    void OK() override;
    void Cancel() override;
    bool OnCreate() override;
    void Layout(CLayoutHelper& layout) override;
    void PaintBackground(OvPaintContext& context) override;
    bool OnClose() override;
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM first, LPARAM second) override;
    OvString AccName() const override { return title_; }

protected:
    void OnDestroy() override;
    // Called after a page has been shown and the frame refreshed.
    virtual void OnPageShown(int /*index*/) {}
    // The header band's height for the current texts.
    int HeaderHeight() const;

private:
    void ShowPage(OvWizardPageWnd* page);
    void FocusPage(OvWizardPageWnd* page);

    std::vector<OvWizardPageWnd*> pages_;
    int current_ = -1;
    bool pageShown_ = false;
    bool ended_ = false;
    OvString title_;
    OvString headerText_;
    OvLabelCtrl* header_ = nullptr;
    OvWnd* back_ = nullptr;
    OvWnd* next_ = nullptr;
    OvWnd* cancel_ = nullptr;
};
