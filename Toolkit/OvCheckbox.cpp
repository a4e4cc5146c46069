/*
 * Draws and drives a three-state check box on top of OvButtonBase's press handling. Click advances
 * the check through OvControlRules::NextCheckState, redraws, reports the change to accessibility
 * and raises code 70. Paint places the box at the left, vertically centred, and records hotRect_
 * (box, gap and measured caption), which IsOnActivePart then uses for mouse hits. During a visual
 * transition the box is drawn twice: the previous state at full strength, then the new one at
 * TransitionShare's opacity. The box comes from the skin element when one exists, otherwise from
 * plain fills, a frame and a drawn mark.
 */
#include "Toolkit/OvCheckbox.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Toolkit/OvWndDeleteProbe.h"

#include <oleacc.h>

#include <algorithm>

namespace {

// A box drawn without the skin's element: a frame, a tick when checked, a bar when mixed.
void PaintPlainBox(HDC dc, const RECT& box, int visual, int check, int share)
{
    IOvTextDrawing* drawing = GetImageTextDrawing();
    if (!drawing) return;
    const bool disabled = visual == OvControlRules::kDisabled;
    // The background is filled at share, so during a transition the new look blends over the one
    // drawn before it.
    drawing->Fill(dc, box, OvButtonBase::StandardColour(1, RGB(255, 255, 255)), share);
    // Disabled gets one frame colour, normal another, and every other visual state (hover,
    // pressed) a third.
    const COLORREF frame = disabled ? OvButtonBase::StandardColour(35, RGB(144, 144, 144))
                           : visual == OvControlRules::kNormal ? OvButtonBase::StandardColour(3, RGB(160, 168, 184))
                                                               : OvButtonBase::StandardColour(36, RGB(32, 96, 192));
    drawing->DrawFrame(dc, box, frame, frame);
    // A disabled box draws its mark in the frame's grey.
    const COLORREF mark = disabled ? frame : OvButtonBase::StandardColour(34, RGB(32, 32, 32));
    OvCheckbox::PaintPlainMark(dc, box, check, mark, share);
}

}  // namespace

void OvCheckbox::PaintPlainMark(HDC dc, const RECT& box, int check, COLORREF colour, int share)
{
    IOvTextDrawing* drawing = GetImageTextDrawing();
    const int w = box.right - box.left, h = box.bottom - box.top;
    // Mixed draws a 2-pixel bar across the middle half; for a 16 x 16 box at the origin the bar is
    // {4, 7, 12, 9}. Unchecked draws no mark.
    if (check == kMixed) {
        const RECT bar = {box.left + w / 4, box.top + h / 2 - 1, box.right - w / 4, box.top + h / 2 + 1};
        if (drawing) drawing->Fill(dc, bar, colour, share);
    } else if (check == kChecked) {
        // The tick's pen is w / 8 wide but at least 2: 2 for a 16-wide box, 4 for a 32-wide one.
        // The tick itself is drawn at full strength whatever share is.
        HPEN pen = CreatePen(PS_SOLID, std::max(2, w / 8), colour);
        HGDIOBJ old = SelectObject(dc, pen);
        // For a 16 x 16 box at the origin the tick runs through (4, 8), (6, 11) and (12, 4).
        const POINT tick[] = {{box.left + w / 4, box.top + h / 2}, {box.left + w * 2 / 5, box.top + h * 7 / 10},
                              {box.right - w / 4, box.top + h * 3 / 10}};
        Polyline(dc, tick, 3);
        // The old pen is put back before the new one is deleted, because GDI must not delete an
        // object that is still selected.
        SelectObject(dc, old);
        DeleteObject(pen);
    }
}

OvCheckbox::OvCheckbox(const wchar_t* caption)
{
    text_ = caption;
    tabStop_ = true;
}

void OvCheckbox::SetCheck(int state)
{
    // Values outside 0..2 are taken as checked, so SetCheck(5) checks the box; an unchanged state
    // returns without a redraw or an accessibility event.
    if (state < kUnchecked || state > kMixed) state = kChecked;
    if (state == check_) return;
    check_ = state;
    Invalidate();
    NotifyAccessibility(EVENT_OBJECT_STATECHANGE);
}

void OvCheckbox::Click()
{
    // The new state is set before the callback runs, so handlers read it with GetCheck.
    SetCheck(OvControlRules::NextCheckState(check_));
    FireCallbacks(kClicked);
}

void OvCheckbox::OnLeftDoubleClick(int x, int y)
{
    // A quick second click toggles again, as a click would.
    OvButtonBase::OnLeftClick(x, y);
}

SIZE OvCheckbox::BoxSize()
{
    IOvSkinElement* element = FindSkinElement(L"Frame", L"CheckBox");
    // The element's size is used only when both dimensions are positive.
    if (element && element->GetWidth() > 0 && element->GetHeight() > 0)
        return {Scale(element->GetWidth()), Scale(element->GetHeight())};
    return {Scale(16), Scale(16)};
}

SIZE OvCheckbox::PreferredSize(int maxWidth) const
{
    const SIZE box = BoxSize();
    SIZE caption = {0, 0};
    if (IOvTextDrawing* drawing = GetImageTextDrawing()) {
        // The caption gets maxWidth less the box and the 4-pixel gap, at least 1; for maxWidth 100
        // and an unscaled 16-pixel box that is 80. A room of 0 means no limit.
        const int room = maxWidth > 0 ? std::max(1, static_cast<int>(maxWidth - box.cx - Scale(4))) : 0;
        caption = drawing->Measure(nullptr, text_, room, IOvTextDrawing::kNoMarkup);
    }
    // Width is box + gap + caption; height is the taller of box and caption, plus 4 (scaled).
    return {box.cx + Scale(4) + caption.cx, std::max(box.cy, caption.cy) + Scale(4)};
}

COLORREF OvCheckbox::TextColour(int state) const
{
    // Without the style's colours, standard colour 35 (disabled) or 34 (other states) is used, and
    // the system button text colour when the product gives neither.
    return StyleColour(L"Frame::Checkbox", state,
                       StandardColour(state == OvControlRules::kDisabled ? 35 : 34, GetSysColor(COLOR_BTNTEXT)));
}

void OvCheckbox::ComputeHotRect(const RECT& bounds)
{
    const SIZE box = BoxSize();
    SIZE caption = {0, 0};
    if (IOvTextDrawing* drawing = GetImageTextDrawing()) {
        const int room = std::max(1, static_cast<int>(bounds.right - bounds.left - box.cx - Scale(4)));
        caption = drawing->Measure(nullptr, text_, room, IOvTextDrawing::kNoMarkup);
    }
    const int height = std::max(box.cy, caption.cy);
    // The box and caption are centred vertically as one block within the bounds.
    const int top = bounds.top + (bounds.bottom - bounds.top - height) / 2;
    // The right edge is clipped to the bounds, so a long caption cannot widen the hot area past
    // the control.
    hotRect_ = {bounds.left, top, std::min(bounds.right, bounds.left + box.cx + Scale(4) + caption.cx),
                top + height};
}

bool OvCheckbox::IsOnActivePart(int x, int y) const
{
    RECT hot = hotRect_;
    // Not drawn yet: the whole control.
    if (IsRectEmpty(&hot)) hot = GetClientRect();
    const POINT point = {x, y};
    return PtInRect(&hot, point) != FALSE;
}

void OvCheckbox::PaintBox(HDC dc, const RECT& box, int visual, int check, int share) const
{
    IOvSkinElement* element = FindSkinElement(L"Frame", L"CheckBox");
    const bool disabled = visual == OvControlRules::kDisabled;
    if (!element) {
        PaintPlainBox(dc, box, visual, check, share);
        return;
    }
    if (check == kMixed) {
        // Mixed draws picture 2v (unchecked) at share, then picture 2v + 1 (checked) at about half
        // of it: 128 when share is 255.
        DrawStatePicture(element, dc, box, 2 * visual, disabled, false, share);
        DrawStatePicture(element, dc, box, 2 * visual + 1, disabled, false, share * 128 / 255);
    } else {
        // Checked or unchecked picks picture 2v + check; visual state 2 checked gives picture 5.
        DrawStatePicture(element, dc, box, 2 * visual + check, disabled, false, share);
    }
}

void OvCheckbox::Paint(OvPaintContext& context)
{
    HDC dc = context.Dc();
    const RECT bounds = context.Bounds();
    // hotRect_ is recomputed on each paint from these bounds, so mouse hits follow the last drawn
    // layout.
    ComputeHotRect(bounds);
    const SIZE boxSize = BoxSize();
    const int boxTop = bounds.top + (bounds.bottom - bounds.top - boxSize.cy) / 2;
    const RECT box = {bounds.left, boxTop, bounds.left + boxSize.cx, boxTop + boxSize.cy};
    const int share = TransitionShare();
    // While a transition runs, the old look is painted opaque and the new one over it at share; at
    // 255 only the new look is painted.
    if (share < 255) PaintBox(dc, box, PreviousVisualState(), check_, 255);
    PaintBox(dc, box, visualState_, check_, share);

    IOvTextDrawing* drawing = GetImageTextDrawing();
    if (!drawing || text_.IsEmpty()) return;
    // The caption starts after the box and gap and spans the hot rect's height, so it lines up
    // with the centred block.
    const RECT caption = {box.right + Scale(4), hotRect_.top, bounds.right, hotRect_.bottom};
    drawing->Draw(dc, text_, caption, TextColour(visualState_), IOvTextDrawing::kNoMarkup | IOvTextDrawing::kVCentre);
}

long OvCheckbox::AccRole() const
{
    return ROLE_SYSTEM_CHECKBUTTON;
}

long OvCheckbox::AccState() const
{
    long state = OvButtonBase::AccState();
    // The checked and mixed flags are added to the states the base class reports.
    if (check_ == kChecked) state |= STATE_SYSTEM_CHECKED;
    if (check_ == kMixed) state |= STATE_SYSTEM_MIXED;
    return state;
}

OvString OvCheckbox::AccValue() const
{
    return check_ == kChecked ? OvString(L"checked") : check_ == kMixed ? OvString(L"mixed") : OvString(L"unchecked");
}

OvString OvCheckbox::AccDefaultAction() const
{
    // The action names what a click would do from here: checked gives "Uncheck", unchecked and
    // mixed give "Check".
    return check_ == kChecked ? OvString(L"Uncheck") : OvString(L"Check");
}
