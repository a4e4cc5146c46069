/*
 * Builds the suggestion popup as an owned top-level tool window that stays on top and is never
 * activated, puts the list control inside it, and forwards clicked results to the owning
 * suggestion object through the list's onTake. Place sizes the popup from the list's content, so
 * it gives the right size only after SetItems has given the list its rows.
 */
#include "Toolkit/OvSuggestionWnd.h"

#include "Toolkit/OvSuggestion.h"

#include <algorithm>

OvSuggestionWnd::OvSuggestionWnd(OvSuggestion& owner) : owner_(owner) {}

bool OvSuggestionWnd::CreateList(OvWnd* box)
{
    HWND host = nullptr;
    // The first window up the parent chain that has a handle supplies the root window that owns
    // the popup.
    for (OvWnd* w = box; w && !host; w = w->GetParent()) host = w->GetHandle();
    HWND top = host ? GetAncestor(host, GA_ROOT) : nullptr;
    if (!Create(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPopupClass, GetTitle(), WS_POPUP | WS_BORDER,
                RECT{0, 0, 0, 0}, nullptr, 0, true, top))
        return false;
    list_ = new OvSuggestionReportCtrl();
    list_->Create(this, RECT{0, 0, 0, 0});
    AddChild(list_);
    list_->onTake = [this](int category, int result) { owner_.Take(category, result); };
    return true;
}

void OvSuggestionWnd::SetItems(const std::vector<OvSuggestionReportCtrl::Item>& items)
{
    list_->SetItems(items);
}

RECT OvSuggestionWnd::Place(OvWnd* box)
{
    const RECT owner = box->GetWindowRect();
    // The 16 pixels are the 8-pixel top and bottom insets that Layout takes off, so an empty list
    // still gets a window of that height.
    const int height = std::clamp(list_->ContentHeight() + 16, 16, Scale(320));
    const int width = std::max(static_cast<int>(owner.right - owner.left) + Scale(200), list_->ContentWidth());
    RECT rect = {owner.left, owner.bottom, owner.left + width, owner.bottom + height};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromRect(&owner, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT work = monitor.rcWork;
        if (rect.bottom > work.bottom && owner.top - height >= work.top) OffsetRect(&rect, 0, owner.top - height - rect.top);
        // The larger offset wins, so the right edge moves to the work area's edge unless that
        // pushes the left edge past work.left: with work 0..1920 and rect 1700..2300, max(-1700,
        // -380) moves it to 1320..1920.
        if (rect.right > work.right) OffsetRect(&rect, std::max(work.left - rect.left, work.right - rect.right), 0);
    }
    visible_ = true;
    SetWindowPos(handle_, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    RunLayout();
    Invalidate();
    RECT area = rect;
    InflateRect(&area, 100, 100);
    return area;
}

void OvSuggestionWnd::Layout(CLayoutHelper& layout)
{
    if (!list_) return;
    RECT client = layout.Client();
    InflateRect(&client, -1, -8);
    if (client.bottom < client.top) client.bottom = client.top;
    list_->Move(client);
}

LRESULT OvSuggestionWnd::HandleWindowMessage(HWND window, UINT message, WPARAM first, LPARAM second)
{
    // Clicks on the list never take the focus from the text box.
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return OvPopupWnd::HandleWindowMessage(window, message, first, second);
}
