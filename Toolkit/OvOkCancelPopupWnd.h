#pragma once
// A popup with a content area above a bottom bar of buttons addressed by fixed identifiers:
// OK (1, "OK", or "Done" in the done mode) and Cancel (2) by default, and on request Apply (101),
// Help (9) and an extra button at the left end (100). OK and Cancel end the popup with results 1
// and 2; closing it counts as Cancel, or as OK when there is no Cancel button.

#include "Toolkit/OvPopupWnd.h"

#include <map>

class OvButton;

class OvOkCancelPopupWnd : public OvPopupWnd {
public:
    OV_WND_TYPE(OvOkCancelPopupWnd, OvPopupWnd)
    enum ButtonId { kOk = 1, kCancel = 2, kHelp = 9, kLeft = 100, kApply = 101 };

    OvOkCancelPopupWnd();

    // Before the window is created: a button's caption, and whether it is shown.
    void SetButtonCaption(int id, const wchar_t* caption);
    OvString ButtonCaption(int id) const;
    void ShowButton(int id, bool show);
    bool HasButton(int id) const;
    void SetDoneMode(bool done) { doneMode_ = done; }
    // The button of an identifier once the window exists.
    OvButton* GetButton(int id) const;

    // A button of the bar was pressed: OK and Cancel end the popup; the others go to OnButton.
    virtual void OnButton(int /*id*/) {}
    // Places the content in the area above the bar, top to bottom through the layout helper.
    virtual void LayoutContent(CLayoutHelper&) {}

    void OK() override;
    void Cancel() override;
    bool OnClose() override;
    bool OnCreate() override;
    void Layout(CLayoutHelper& layout) override;

    // The height of the button bar with its spacing above and below.
    int BarHeight() const;

private:
    void Pressed(int id);

    std::map<int, OvString> captions_;
    std::map<int, bool> shown_;
    std::map<int, OvWndPtr> buttons_;
    bool doneMode_ = false;
};
