/*
 * Keeps a range and a position, and repaints and raises a value-change accessibility event only
 * when one of them really changes. Painting draws the back skin element over the whole control and
 * the front element over the done part, with plain fills when the skin lacks them. Both the done
 * width and the accessible percentage come from OvControlRules::ProgressFrontWidth.
 */
#include "Toolkit/OvProgressCtrl.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Toolkit/OvButtonBase.h"
#include "Toolkit/OvControlRules.h"

#include <oleacc.h>

void OvProgressCtrl::Changed()
{
    Invalidate();
    NotifyAccessibility(EVENT_OBJECT_VALUECHANGE);
}

void OvProgressCtrl::SetRange(int minimum, int maximum)
{
    // Setting the same pair again does nothing, so no repaint and no accessibility event.
    if (minimum == min_ && maximum == max_) return;
    min_ = minimum;
    max_ = maximum;
    Changed();
}

void OvProgressCtrl::SetPos(int position)
{
    if (position == pos_) return;
    pos_ = position;
    Changed();
}

void OvProgressCtrl::SetElementNames(const wchar_t* group, const wchar_t* back, const wchar_t* front)
{
    group_ = group;
    back_ = back;
    front_ = front;
    // New element names change only the look, so there is a repaint but no value-change event.
    Invalidate();
}

int OvProgressCtrl::FrontWidth(int width) const
{
    return OvControlRules::ProgressFrontWidth(width, min_, max_, pos_);
}

void OvProgressCtrl::Paint(OvPaintContext& context)
{
    HDC dc = context.Dc();
    const RECT box = context.Bounds();
    // The done part is measured against the painted width and always starts at the control's left
    // edge.
    const int done = FrontWidth(box.right - box.left);
    const RECT front = {box.left, box.top, box.left + done, box.bottom};
    IOvSkinElement* back = OvButtonBase::FindSkinElement(group_, back_);
    IOvSkinElement* fore = OvButtonBase::FindSkinElement(group_, front_);
    IOvTextDrawing* drawing = GetImageTextDrawing();
    if (back) {
        back->Draw(dc, box, 0, 255, true);
    } else if (drawing) {
        // Without the skin's elements: a framed track and a filled done part.
        drawing->Fill(dc, box, OvButtonBase::StandardColour(1, RGB(255, 255, 255)), 255);
        const COLORREF frame = OvButtonBase::StandardColour(3, RGB(160, 168, 184));
        drawing->DrawFrame(dc, box, frame, frame);
    }
    // With no done part the front element is never drawn, even if the skin has one.
    if (done <= 0) return;
    if (fore) {
        fore->Draw(dc, front, 0, 255, true);
    } else if (drawing) {
        drawing->Fill(dc, front, OvButtonBase::StandardColour(36, RGB(47, 111, 219)), 255);
    }
}

long OvProgressCtrl::AccRole() const
{
    return ROLE_SYSTEM_PROGRESSBAR;
}

OvString OvProgressCtrl::AccValue() const
{
    // Asking for the done width of a 100-wide bar gives the percentage. For example, range 0..200
    // at position 50 gives 100 x 50 / 200 = 25, which is shown as "25%".
    const int percent = OvControlRules::ProgressFrontWidth(100, min_, max_, pos_);
    OvString value;
    value.Format(L"%d%%", static_cast<int64_t>(percent));
    return value;
}
