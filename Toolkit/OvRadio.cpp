/*
 * Keeps a radio's checked state, with its OvRadioArray making sure only one radio in the array is
 * checked. It measures and paints the radio from the skin's radio element, or draws a plain ring
 * and dot when the skin lacks it. Up and Down are handed to the array's Step. Paint records
 * hotRect_, the drawn circle-and-caption block, and IsOnActivePart hit-tests against it.
 */
#include "Toolkit/OvRadio.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Toolkit/OvRadioArray.h"
#include "Toolkit/OvWndDeleteProbe.h"

#include <oleacc.h>

#include <algorithm>

OvRadio::OvRadio(const wchar_t* caption, OvRadioArray* array) : array_(array)
{
    text_ = caption;
    // Radios take part in Tab navigation.
    tabStop_ = true;
}

void OvRadio::ClearCheck()
{
    // Already unchecked: nothing happens. Unchecking never raises a callback.
    if (!checked_) return;
    checked_ = false;
    Invalidate();
    NotifyAccessibility(EVENT_OBJECT_STATECHANGE);
}

void OvRadio::SetChecked(bool checked)
{
    if (!checked) {
        ClearCheck();
        return;
    }
    // The others are unchecked even when this radio is already checked. This runs before the early
    // return, so the array always ends with this one radio checked.
    if (array_) array_->UncheckOthers(this);
    // Re-checking a checked radio causes no repaint, no event and no kClicked callback.
    if (checked_) return;
    checked_ = true;
    Invalidate();
    NotifyAccessibility(EVENT_OBJECT_STATECHANGE);
    FireCallbacks(kClicked);
}

void OvRadio::Click()
{
    // A click only ever checks, so the user cannot uncheck a radio by clicking it.
    SetChecked(true);
}

SIZE OvRadio::PreferredSize(int maxWidth) const
{
    IOvSkinElement* element = FindSkinElement(L"Frame", L"RadioButton");
    const int circle = element ? Scale(element->GetWidth()) : 0;
    SIZE caption = {0, 0};
    if (IOvTextDrawing* drawing = GetImageTextDrawing()) {
        // Room for the caption is maxWidth minus the circle and the 4-pixel gap, and never less
        // than 1. With no maximum it is 0. For example, at a scale where Scale(4) is 4, maxWidth
        // 200 and a 16-wide circle leave 180.
        const int room = maxWidth > 0 ? std::max(1, static_cast<int>(maxWidth - circle - Scale(4))) : 0;
        caption = drawing->Measure(nullptr, text_, room, IOvTextDrawing::kNoMarkup);
    }
    // The row is as tall as the taller of the caption and the skin's circle.
    const int height = element ? std::max(static_cast<int>(caption.cy), Scale(element->GetHeight())) : static_cast<int>(caption.cy);
    return {caption.cx + Scale(4) + circle, height};
}

COLORREF OvRadio::TextColour(int state) const
{
    // The style's colour for this state is used, with a different standard colour as the fallback
    // for the disabled state.
    return StyleColour(L"Frame::RadioButton", state,
                       StandardColour(state == OvControlRules::kDisabled ? 35 : 34, GetSysColor(COLOR_BTNTEXT)));
}

bool OvRadio::IsOnActivePart(int x, int y) const
{
    RECT hot = hotRect_;
    // Before the first paint hotRect_ is empty, so the whole client area counts as active.
    if (IsRectEmpty(&hot)) hot = GetClientRect();
    const POINT point = {x, y};
    return PtInRect(&hot, point) != FALSE;
}

bool OvRadio::WantsKey(UINT key, UINT message)
{
    return key == VK_UP || key == VK_DOWN || OvButtonBase::WantsKey(key, message);
}

bool OvRadio::OnKeyDown(UINT key, UINT flags)
{
    if (key == VK_UP || key == VK_DOWN) {
        // The arrow keys are consumed even without an array or while disabled, so they are never
        // passed to the base class.
        if (array_ && IsEnabled(true)) array_->Step(key == VK_UP ? -1 : 1);
        return true;
    }
    return OvButtonBase::OnKeyDown(key, flags);
}

void OvRadio::PaintCircle(HDC dc, const RECT& box, int visual, int share) const
{
    IOvSkinElement* element = FindSkinElement(L"Frame", L"RadioButton");
    if (element) {
        // The picture index is 2 x visual state + checked. For example, visual state 1 when
        // checked picks picture 3.
        DrawStatePicture(element, dc, box, 2 * visual + (checked_ ? 1 : 0), visual == OvControlRules::kDisabled,
                         false, share);
        return;
    }
    // Without the element: a ring, with a dot when checked.
    const bool disabled = visual == OvControlRules::kDisabled;
    const COLORREF ring = disabled ? StandardColour(35, RGB(144, 144, 144))
                          : visual == OvControlRules::kNormal ? StandardColour(3, RGB(160, 168, 184))
                                                              : StandardColour(36, RGB(32, 96, 192));
    // The fallback ring's colour depends on the state: disabled, normal, or any other state (the
    // highlighted one).
    HBRUSH face = CreateSolidBrush(StandardColour(1, RGB(255, 255, 255)));
    HPEN pen = CreatePen(PS_SOLID, 1, ring);
    HGDIOBJ oldBrush = SelectObject(dc, face);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    // The face brush can be freed once the ring is drawn. The pen stays selected so the dot gets
    // the same outline colour.
    SelectObject(dc, oldBrush);
    DeleteObject(face);
    if (checked_) {
        // The dot is inset by 30% of the width on each side. For example, a 16-wide box gives an
        // inset of 4 and a dot 8 wide.
        const int inset = (box.right - box.left) * 3 / 10;
        HBRUSH dot = CreateSolidBrush(disabled ? ring : StandardColour(34, RGB(32, 32, 32)));
        oldBrush = SelectObject(dc, dot);
        Ellipse(dc, box.left + inset, box.top + inset, box.right - inset, box.bottom - inset);
        SelectObject(dc, oldBrush);
        DeleteObject(dot);
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void OvRadio::Paint(OvPaintContext& context)
{
    HDC dc = context.Dc();
    const RECT bounds = context.Bounds();
    IOvSkinElement* element = FindSkinElement(L"Frame", L"RadioButton");
    const SIZE circle = element ? SIZE{Scale(element->GetWidth()), Scale(element->GetHeight())}
                                : SIZE{Scale(16), Scale(16)};
    IOvTextDrawing* drawing = GetImageTextDrawing();
    // The caption gets the width left after the circle and the gap, and at least 1.
    const int room = std::max(1, static_cast<int>(bounds.right - bounds.left - circle.cx - Scale(4)));
    const SIZE caption = drawing ? drawing->Measure(nullptr, text_, room, IOvTextDrawing::kNoMarkup) : SIZE{0, 0};
    const int height = std::max(circle.cy, caption.cy);
    const int top = bounds.top + (bounds.bottom - bounds.top - height) / 2;
    // hotRect_ is the vertically centred block of circle, gap and caption, clipped to the bounds.
    // It is stored while painting so that hit testing follows what was actually drawn.
    hotRect_ = {bounds.left, top, std::min(bounds.right, bounds.left + circle.cx + Scale(4) + caption.cx),
                top + height};
    // The circle is centred on its own height, not on the block's height, so it stays centred when
    // the caption is taller.
    const int circleTop = bounds.top + (bounds.bottom - bounds.top - circle.cy) / 2;
    const RECT box = {bounds.left, circleTop, bounds.left + circle.cx, circleTop + circle.cy};
    const int share = TransitionShare();
    // During a transition the previous state is painted opaque first, and the current state is
    // blended over it with the share.
    if (share < 255) PaintCircle(dc, box, PreviousVisualState(), 255);
    PaintCircle(dc, box, visualState_, share);
    // Without a text drawer or a caption only the circle is painted.
    if (!drawing || text_.IsEmpty()) return;
    const RECT text = {box.right + Scale(4), top, bounds.right, top + height};
    drawing->Draw(dc, text_, text, TextColour(visualState_), IOvTextDrawing::kNoMarkup | IOvTextDrawing::kVCentre);
}

long OvRadio::AccRole() const
{
    return ROLE_SYSTEM_RADIOBUTTON;
}

long OvRadio::AccState() const
{
    return OvButtonBase::AccState() | (checked_ ? STATE_SYSTEM_CHECKED : 0);
}

OvString OvRadio::AccDefaultAction() const
{
    return L"Check";
}
