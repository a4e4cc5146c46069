/*
 * Builds a popup whose bottom bar holds buttons keyed by fixed identifiers. Captions and
 * visibility are kept in maps before creation, and OnCreate makes a button for each shown
 * identifier and routes its click to Pressed. Layout places the content first and then the bar. OK
 * and Cancel end the popup, and any other button goes to OnButton.
 */
#include "Toolkit/OvOkCancelPopupWnd.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Toolkit/OvButton.h"

#include <algorithm>

namespace {

// The bar's order: the left button first, then from left to right at the right end.
const int kBarOrder[] = {OvOkCancelPopupWnd::kOk, OvOkCancelPopupWnd::kCancel, OvOkCancelPopupWnd::kApply,
                         OvOkCancelPopupWnd::kHelp};

}  // namespace

OvOkCancelPopupWnd::OvOkCancelPopupWnd()
{
    // Only OK and Cancel start shown; an identifier that was never set counts as hidden.
    shown_[kOk] = true;
    shown_[kCancel] = true;
}

void OvOkCancelPopupWnd::SetButtonCaption(int id, const wchar_t* caption)
{
    captions_[id] = caption;
}

OvString OvOkCancelPopupWnd::ButtonCaption(int id) const
{
    auto it = captions_.find(id);
    // A caption set through SetButtonCaption takes precedence over the translated default,
    // including OK in done mode.
    if (it != captions_.end()) return it->second;
    switch (id) {
    case kOk: return TranslateText(doneMode_ ? L"Done" : L"OK");
    case kCancel: return TranslateText(L"Cancel");
    case kApply: return TranslateText(L"Apply");
    case kHelp: return TranslateText(L"Help");
    case kLeft: return TranslateText(L"Left");
    default: return OvString();
    }
}

void OvOkCancelPopupWnd::ShowButton(int id, bool show)
{
    shown_[id] = show;
}

bool OvOkCancelPopupWnd::HasButton(int id) const
{
    auto it = shown_.find(id);
    return it != shown_.end() && it->second;
}

OvButton* OvOkCancelPopupWnd::GetButton(int id) const
{
    auto it = buttons_.find(id);
    return it != buttons_.end() ? dynamic_cast<OvButton*>(it->second.Get()) : nullptr;
}

bool OvOkCancelPopupWnd::OnCreate()
{
    if (!OvPopupWnd::OnCreate()) return false;
    for (int id : {static_cast<int>(kLeft), static_cast<int>(kOk), static_cast<int>(kCancel), static_cast<int>(kApply),
                   static_cast<int>(kHelp)}) {
        if (!HasButton(id)) continue;
        OvButton* button = CreateButton(ButtonCaption(id)).Get();
        if (!button) continue;
        // The identifier is captured by value, so each button reports its own id.
        button->OnEvent(OvButton::kClicked, [this, id](OvCallbackEvent&) { Pressed(id); });
        buttons_[id] = button;
    }
    return true;
}

void OvOkCancelPopupWnd::Pressed(int id)
{
    if (id == kOk) OK();
    else if (id == kCancel) Cancel();
    else OnButton(id);
}

void OvOkCancelPopupWnd::OK()
{
    End(1);
}

void OvOkCancelPopupWnd::Cancel()
{
    End(2);
}

bool OvOkCancelPopupWnd::OnClose()
{
    if (HasButton(kCancel))
        Cancel();
    else
        OK();
    return true;
}

int OvOkCancelPopupWnd::BarHeight() const
{
    return ControlRowHeight() + 2 * StandardSpacing();
}

void OvOkCancelPopupWnd::Layout(CLayoutHelper& layout)
{
    LayoutContent(layout);
    const RECT client = layout.Client();
    const int gap = layout.Spacing();
    const int row = ControlRowHeight();
    // All buttons share one row whose bottom is one spacing above the client bottom.
    const int bottom = client.bottom - gap;
    if (OvButton* left = GetButton(kLeft)) {
        const int width = left->PreferredSize().cx;
        left->Move(RECT{client.left + gap, bottom - row, client.left + gap + width, bottom});
    }
    int right = client.right - gap;
    // Walks the bar order backwards from the right edge. Example: client right 400, spacing 8,
    // buttons 75 wide and only OK and Cancel shown: Cancel gets 317 to 392 and OK gets 234 to 309.
    for (auto it = std::rbegin(kBarOrder); it != std::rend(kBarOrder); ++it) {
        OvButton* button = GetButton(*it);
        if (!button) continue;
        const int width = button->PreferredSize().cx;
        button->Move(RECT{right - width, bottom - row, right, bottom});
        right -= width + gap;
    }
}
