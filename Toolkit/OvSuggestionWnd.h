#pragma once
// The popup of a suggestion list: a borderless window of the popup class under its text box,
// shown without taking the focus, holding the list.

#include "Toolkit/OvPopupWnd.h"
#include "Toolkit/OvSuggestionReportCtrl.h"

class OvSuggestion;

class OvSuggestionWnd : public OvPopupWnd {
public:
    OV_WND_TYPE(OvSuggestionWnd, OvPopupWnd)
    explicit OvSuggestionWnd(OvSuggestion& owner);

    // Creates the (hidden) window owned by the text box's top-level window.
    bool CreateList(OvWnd* box);
    void SetItems(const std::vector<OvSuggestionReportCtrl::Item>& items);
    // Sizes and places the popup under the box (above when there is no room below) and shows
    // it without activating it; the area in which the mouse may move (100 pixels around it).
    RECT Place(OvWnd* box);
    OvSuggestionReportCtrl& List() { return *list_; }

    bool HandlesEnterEscape() const override { return false; }
    bool HasSystemMenu() const override { return false; }
    int ResizingMode() const override { return 4; }
    OvString GetTitle() const override { return L"Suggestions"; }
    void Layout(CLayoutHelper& layout) override;
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM first, LPARAM second) override;

private:
    OvSuggestion& owner_;
    OvSuggestionReportCtrl* list_ = nullptr;
};
