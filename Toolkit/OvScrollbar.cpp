/*
 * A windowless skinned scroll bar whose state is the range, the position and the current press.
 * Mouse presses, held-press timers, the wheel and forwarded keys all go through Step or MoveTo;
 * MoveTo clamps the position, redraws, raises the accessibility event and calls Notify, which
 * tells the owner and then the bar's callbacks. Positions set by the owner through SetScrollInfo
 * skip Notify. Geometry is recomputed from the rect, the skin and the range on every call, so
 * nothing is cached. LayoutPair marks the bars it places as managed, and their visibility changes
 * are then passed to the owner instead of being applied. Delete probes guard every call that
 * reaches owner code.
 */
#include "Toolkit/OvScrollbar.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvStringFormat.h"
#include "Toolkit/OvScrollbarStumpWnd.h"
#include "Toolkit/OvWndDeleteProbe.h"

#include <oleacc.h>

#include <algorithm>

using namespace OvScrollRules;

namespace {

COLORREF ProductColour(int number, COLORREF fallback)
{
    // Without product information the given system colour is used.
    OvProductInfo* product = GetProductInfo();
    return product ? product->GetColour(number) : fallback;
}

void FillColour(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

}  // namespace

OvScrollbar::OvScrollbar(bool vertical, OvWnd* owner) : vertical_(vertical), owner_(owner) {}

IOvSkinElement* OvScrollbar::SkinElement(const wchar_t* name)
{
    // The skin is looked up on every call, so a changed skin takes effect at the next paint.
    IOvTools* tools = GetToolsInterface(false);
    IOvSkinService* skin = tools ? tools->GetSkin() : nullptr;
    return skin ? skin->FindElement(L"Scrollbar", name) : nullptr;
}

int OvScrollbar::Length() const
{
    return vertical_ ? rect_.bottom - rect_.top : rect_.right - rect_.left;
}

int OvScrollbar::Thickness() const
{
    IOvSkinElement* back = SkinElement(vertical_ ? L"VerticalBackground" : L"HorizontalBackground");
    // A missing background element gives 0, which OvScrollRules::Thickness turns into 16 before
    // scaling.
    const int natural = back ? (vertical_ ? back->GetWidth() : back->GetHeight()) : 0;
    return Scale(OvScrollRules::Thickness(natural, enlargeFirst_, enlargeSecond_));
}

bool OvScrollbar::CanScroll() const
{
    return OvScrollRules::CanScroll(range_, Length(), Thickness());
}

bool OvScrollbar::ShouldShow(int length) const
{
    // ShouldShow takes a length instead of the current one so that LayoutPair can ask before it
    // moves the bar. Modes other than 2 and 3 fall through to the scroll test.
    if (mode_ == kNeverShown) return false;
    if (mode_ == kAlwaysShown) return true;
    return OvScrollRules::CanScroll(range_, length, Thickness());
}

Geometry OvScrollbar::GetGeometry() const
{
    // The minimum handle length is 16, scaled.
    return OvScrollRules::Layout(range_, position_, Length(), Thickness(), Scale(16));
}

int OvScrollbar::PartFromPoint(int x, int y) const
{
    const int across = vertical_ ? x : y;
    const int width = vertical_ ? rect_.right - rect_.left : rect_.bottom - rect_.top;
    // A point beside the bar, across its axis, is no part, even when its coordinate along the axis
    // lies inside a part.
    if (across < 0 || across >= width) return kNoPart;
    return PartAt(GetGeometry(), Length(), Thickness(), Along(x, y), CanScroll());
}

void OvScrollbar::SetRange(int minimum, int maximum)
{
    // Each of the three setters keeps the other values and goes through SetScrollInfo.
    SetScrollInfo(minimum, maximum, range_.page, position_);
}

void OvScrollbar::SetPage(int page)
{
    SetScrollInfo(range_.minimum, range_.maximum, page, position_);
}

void OvScrollbar::SetPosition(int position)
{
    SetScrollInfo(range_.minimum, range_.maximum, range_.page, position);
}

void OvScrollbar::SetScrollInfo(int minimum, int maximum, int page, int position)
{
    // The inputs are normalised first: SetScrollInfo(10, 5, -3, 0) stores the range 10 .. 10, page
    // 0 and position 10.
    const Range range = {minimum, std::max(minimum, maximum), std::max(0, page)};
    const int clamped = Clamp(range, position);
    // Nothing happens when all four values are unchanged, so repeated calls from a layout cost no
    // redraw.
    if (range.minimum == range_.minimum && range.maximum == range_.maximum && range.page == range_.page &&
        clamped == position_)
        return;
    const bool valueChanged = clamped != position_;
    range_ = range;
    position_ = clamped;
    Invalidate();
    // Positions set by the owner raise only the accessibility event, never Notify. Visibility is
    // checked again because CanScroll depends on the range and the page.
    if (valueChanged) NotifyAccessibility(EVENT_OBJECT_VALUECHANGE);
    UpdateVisibility();
}

void OvScrollbar::SetMode(int mode)
{
    mode_ = mode;
    UpdateVisibility();
}

void OvScrollbar::SetEnlarge(bool first, bool second)
{
    enlargeFirst_ = first;
    enlargeSecond_ = second;
    // Thickness reads these switches on every call, so the next layout and paint use the new size.
    Invalidate();
}

bool OvScrollbar::Move(const RECT& rect, HRGN clip)
{
    const bool moved = OvControlWnd::Move(rect, clip);
    // A managed bar's visibility is decided by LayoutPair after its Move. Only a free bar checks
    // again here, since its length has changed.
    if (!managed_) UpdateVisibility();
    return moved;
}

void OvScrollbar::UpdateVisibility()
{
    if (!IsCreated()) return;
    // Mode 3, or any mode value other than 1 and 2, hides the bar; mode 1 tests CanScroll at the
    // current length.
    const bool show = mode_ == kAlwaysShown || (mode_ == kShowWhenScrollable && CanScroll());
    if (show == IsVisible()) return;
    if (managed_) {
        // The owner's layout decides (LayoutPair); it is asked to run again.
        FireCallbacks(kVisibilityEvent, show ? 1 : 0, 0);
        return;
    }
    // Hiding during a press ends the press first: its timers stop, capture is released and
    // SB_ENDSCROLL is raised.
    if (!show && pressedPart_) EndPress();
    Show(show);
    FireCallbacks(kVisibilityEvent, show ? 1 : 0, 0);
}

bool OvScrollbar::OwnerAllows() const
{
    const OvWnd* owner = owner_.Get();
    // Without an owner, or with a disabled one, user actions do not move the bar.
    return owner && owner->IsEnabled();
}

bool OvScrollbar::Step(int part, int pointer)
{
    if (!OwnerAllows() || !MayStep(range_, mode_, Length(), Thickness())) return false;
    int target = position_;
    // The default code serves the second arrow.
    UINT code = SB_LINEDOWN;
    switch (part) {
    case kTrack:
        target = PageStep(range_, GetGeometry(), position_, pointer);
        // When the pointer is on the handle, PageStep returns the position unchanged and MoveTo
        // raises nothing, so the code does not matter then.
        code = target < position_ ? SB_PAGEUP : SB_PAGEDOWN;
        break;
    case kFirstArrow:
        target = LineStep(range_, position_, lineSize_, -1);
        code = SB_LINEUP;
        break;
    case kSecondArrow:
        target = LineStep(range_, position_, lineSize_, +1);
        break;
    case kWheelBack:
    case kWheelForward: {
        UINT lines = 0;
        // The system setting is read for every notch. Example: 3 lines with a line size of 20 move
        // 60 positions per notch.
        const bool read = SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0) != FALSE;
        const int perNotch = WheelLines(read, lines);
        const int direction = part == kWheelBack ? -1 : 1;
        if (perNotch < 0) {
            // With the page-a-notch setting the bar moves by the page, clamped.
            target = Clamp(range_, position_ + direction * range_.page);
            code = direction < 0 ? SB_PAGEUP : SB_PAGEDOWN;
        } else {
            target = LineStep(range_, position_, perNotch * lineSize_, direction);
            code = direction < 0 ? SB_LINEUP : SB_LINEDOWN;
        }
        break;
    }
    default:
        return false;
    }
    return MoveTo(target, code);
}

bool OvScrollbar::Wheel(int delta)
{
    // Notches are counted from the accumulated rotation, so that fine-grained wheels add up.
    wheelRest_ += delta;
    bool moved = false;
    OvWndDeleteProbe probe(this);
    // Example: two deltas of 60 move nothing at first and one step back at the second; a delta of
    // 240 gives two steps. The remainder is kept even when a step is refused.
    while (wheelRest_ >= WHEEL_DELTA || wheelRest_ <= -WHEEL_DELTA) {
        const bool back = wheelRest_ > 0;
        wheelRest_ += back ? -WHEEL_DELTA : WHEEL_DELTA;
        moved = Step(back ? kWheelBack : kWheelForward) || moved;
        // Step reaches the owner, which may delete the bar. Once the probe fires, no member is
        // touched.
        if (probe.Fired()) return moved;
    }
    return moved;
}

bool OvScrollbar::HandleKey(UINT key)
{
    // The test is needed here because Page Up, Page Down, Home and End go straight to MoveTo,
    // which tests neither the owner nor the mode.
    if (!OwnerAllows() || !MayStep(range_, mode_, Length(), Thickness())) return false;
    const UINT back = vertical_ ? VK_UP : VK_LEFT;
    const UINT forward = vertical_ ? VK_DOWN : VK_RIGHT;
    // Arrow keys go through Step so that they use the line size. Arrows across the axis, such as
    // Left on a vertical bar, reach the switch and are ignored.
    if (key == back) return Step(kFirstArrow);
    if (key == forward) return Step(kSecondArrow);
    switch (key) {
    case VK_PRIOR: return MoveTo(position_ - range_.page, SB_PAGEUP);
    case VK_NEXT: return MoveTo(position_ + range_.page, SB_PAGEDOWN);
    case VK_HOME: return MoveTo(range_.minimum, SB_TOP);
    case VK_END: return MoveTo(GetMaxPosition(), SB_BOTTOM);
    default: return false;
    }
}

bool OvScrollbar::MoveTo(int position, UINT code)
{
    // When the clamped target equals the position nothing is raised, so a step at either end is
    // silent and returns false.
    const int clamped = Clamp(range_, position);
    if (clamped == position_) return false;
    // The state is updated before Notify so that the owner's handler reads the new position.
    position_ = clamped;
    Invalidate();
    NotifyAccessibility(EVENT_OBJECT_VALUECHANGE);
    Notify(code);
    return true;
}

void OvScrollbar::Notify(UINT code)
{
    OvWndDeleteProbe probe(this);
    // The owner hears of the move first; the bar's callbacks run only if the bar survived the
    // owner's handler.
    if (OvWnd* owner = owner_.Get()) {
        if (vertical_)
            owner->OnVScroll(code, position_, nullptr);
        else
            owner->OnHScroll(code, position_, nullptr);
    }
    if (!probe.Fired()) FireCallbacks(kScrollEvent, code, position_);
}

bool OvScrollbar::OnLButtonDown(const OvMouseEvent& event)
{
    OvWndDeleteProbe probe(this);
    int part = PartFromPoint(event.x, event.y);
    // A press outside every part is swallowed without taking capture.
    if (part == kNoPart) return true;
    // Capture keeps move and release messages arriving while the pointer is outside the bar.
    SetCapture();
    pointer_ = Along(event.x, event.y);
    pointerInPart_ = true;
    const Geometry geometry = GetGeometry();
    if (part == kTrack && CanScroll() && (event.keys & MK_SHIFT)) {
        // The handle jumps to the pointer, centred on it, and is dragged from there.
        part = kHandle;
        pressOffset_ = geometry.handleLength / 2;
        pressedPart_ = part;
        // With a disabled owner the handle is pressed but does not move.
        if (OwnerAllows()) MoveTo(PositionForHandleAt(range_, geometry, pointer_ - pressOffset_), SB_THUMBTRACK);
    } else if (part == kHandle) {
        // The grab point inside the handle is kept, so the drag moves the handle without a jump.
        pressOffset_ = pointer_ - geometry.handleStart;
        pressedPart_ = part;
    } else {
        pressedPart_ = part;
        // The first step happens on the press itself; the timer only repeats it.
        Step(part, pointer_);
        if (probe.Fired()) return true;
        // The owner's handler may have ended the press, for example by hiding the bar, so the
        // timer starts only while the same part is still pressed. The first delays are 500 ms for
        // paging and 350 ms for arrows.
        if (pressedPart_ == part) SetTimer(part == kTrack ? kPageTimer : kArrowTimer, part == kTrack ? 500 : 350);
    }
    if (!probe.Fired()) Invalidate();
    return true;
}

bool OvScrollbar::OnMouseMove(const OvMouseEvent& event)
{
    pointer_ = Along(event.x, event.y);
    const int part = PartFromPoint(event.x, event.y);
    if (pressedPart_ == kHandle) {
        if (OwnerAllows() && MayStep(range_, mode_, Length(), Thickness()))
            MoveTo(PositionForHandleAt(range_, GetGeometry(), pointer_ - pressOffset_), SB_THUMBTRACK);
        return true;
    }
    // While paging, the handle moves under the pointer, so being over the handle still counts as
    // being in the pressed track.
    const bool inPart = part == pressedPart_ || (pressedPart_ == kTrack && part == kHandle);
    if (pressedPart_ && inPart != pointerInPart_) {
        pointerInPart_ = inPart;
        Invalidate();
    }
    // Hover is not shown during a press.
    const int hover = pressedPart_ ? 0 : part;
    if (hover != hoverPart_) {
        hoverPart_ = hover;
        Invalidate();
    }
    return true;
}

bool OvScrollbar::OnLButtonUp(const OvMouseEvent&)
{
    if (pressedPart_) EndPress();
    return true;
}

void OvScrollbar::EndPress()
{
    // The press is cleared before capture is released. If OnCaptureChanged is reached during the
    // release, it finds no press and does not end it twice.
    pressedPart_ = 0;
    pointerInPart_ = false;
    KillTimer(kPageTimer);
    KillTimer(kArrowTimer);
    ReleaseCapture();
    Invalidate();
    // SB_ENDSCROLL is raised for every press, even one that moved nothing.
    Notify(SB_ENDSCROLL);
}

bool OvScrollbar::OnCaptureChanged(HWND)
{
    // Losing capture to another window ends the press as a release would.
    if (pressedPart_) EndPress();
    return false;
}

void OvScrollbar::OnMouseLeave()
{
    if (hoverPart_) {
        hoverPart_ = 0;
        Invalidate();
    }
}

bool OvScrollbar::OnMouseWheel(const OvMouseEvent& event)
{
    Wheel(event.wheelDelta);
    return true;
}

bool OvScrollbar::OnMouseHWheel(const OvMouseEvent& event)
{
    // A tilt to the right moves forward.
    Wheel(-event.wheelDelta);
    return true;
}

void OvScrollbar::OnTimer(UINT id)
{
    if (id != kPageTimer && id != kArrowTimer) return;
    // The page timer steps the track. The arrow timer steps whichever arrow is pressed, or gets 0
    // when no arrow is pressed.
    const int part = id == kPageTimer ? kTrack : (pressedPart_ == kFirstArrow || pressedPart_ == kSecondArrow ? pressedPart_ : 0);
    // A timer that outlived its press, or that belongs to another part, is stopped.
    if (!pressedPart_ || (id == kPageTimer && pressedPart_ != kTrack) || part == 0) {
        KillTimer(id);
        return;
    }
    // After the first delay the step repeats at the fast rate.
    SetTimer(id, id == kPageTimer ? 50 : 25);
    // An arrow pauses while the pointer is off it, but its timer keeps running, so the repetition
    // resumes when the pointer returns. Paging needs no such test because PageStep stops at the
    // pointer.
    if (id == kArrowTimer && !pointerInPart_) return;
    Step(part, pointer_);
}

RECT OvScrollbar::PartRect(int part) const
{
    const int length = Length();
    const int thickness = Thickness();
    const int across = vertical_ ? rect_.right - rect_.left : rect_.bottom - rect_.top;
    int from = 0, to = 0;
    switch (part) {
    // Arrows are clipped to the bar's length, and the track never gets a negative length. An
    // unknown part gets the whole bar.
    case kFirstArrow: from = 0; to = std::min(thickness, length); break;
    case kSecondArrow: from = std::max(0, length - thickness); to = length; break;
    case kHandle: {
        const Geometry g = GetGeometry();
        from = g.handleStart;
        to = g.handleStart + g.handleLength;
        break;
    }
    case kTrack: from = thickness; to = std::max(thickness, length - thickness); break;
    default: to = length; break;
    }
    return vertical_ ? RECT{0, from, across, to} : RECT{from, 0, to, across};
}

int OvScrollbar::FrameOf(int part) const
{
    // A disabled bar, or one that cannot scroll, draws every part with the disabled frame.
    if (!IsEnabled(true) || !CanScroll()) return kDisabledFrame;
    // An arrow or the track shows as pressed only while the pointer is inside it; a dragged handle
    // stays pressed wherever the pointer is.
    if (pressedPart_ == part && (part == kHandle || pointerInPart_)) return kPressedFrame;
    if (hoverPart_ == part) return kHoverFrame;
    return kNormalFrame;
}

void OvScrollbar::DrawElement(HDC dc, IOvSkinElement* element, const RECT& rect, int frame) const
{
    const int count = element->GetPictureCount();
    // The frame is clamped to the element's pictures: with 2 pictures the disabled frame 3 draws
    // picture 1, and without pictures picture 0 is used.
    element->Draw(dc, rect, std::min(frame, std::max(0, count - 1)), 255, true);
}

void OvScrollbar::Paint(OvPaintContext& context)
{
    HDC dc = context.Dc();
    const RECT bounds = context.Bounds();
    const COLORREF face = ProductColour(1, GetSysColor(COLOR_BTNFACE));

    const bool disabled = !IsEnabled(true) || !CanScroll();
    // Without a skin background the bar is filled with the face colour shaded 60 lighter.
    if (IOvSkinElement* back = SkinElement(vertical_ ? L"VerticalBackground" : L"HorizontalBackground"))
        DrawElement(dc, back, bounds, disabled ? kDisabledFrame : kNormalFrame);
    else
        FillColour(dc, bounds, ShadeColour(face, 60));

    // The handle is drawn only when the bar can scroll; the arrows are always drawn.
    if (CanScroll()) {
        const RECT handle = PartRect(kHandle);
        if (IOvSkinElement* element = SkinElement(vertical_ ? L"VerticalHandle" : L"HorizontalHandle")) {
            DrawElement(dc, element, handle, FrameOf(kHandle));
        } else {
            // A plain raised handle; the edge is sunken while it is pressed.
            FillColour(dc, handle, face);
            const COLORREF light = ProductColour(2, GetSysColor(COLOR_BTNHILIGHT));
            const COLORREF dark = ProductColour(3, GetSysColor(COLOR_BTNSHADOW));
            const bool pressed = pressedPart_ == kHandle;
            if (IOvTextDrawing* drawing = GetImageTextDrawing())
                drawing->DrawFrame(dc, handle, pressed ? dark : light, pressed ? light : dark);
        }
    }

    const wchar_t* names[2] = {vertical_ ? L"VerticalUp" : L"HorizontalLeft",
                               vertical_ ? L"VerticalDown" : L"HorizontalRight"};
    for (int i = 0; i < 2; ++i) {
        const int part = i == 0 ? kFirstArrow : kSecondArrow;
        const RECT rect = PartRect(part);
        const int frame = FrameOf(part);
        // The names combine as in VerticalUpArrow and VerticalUpArrowGlyph. The glyph is drawn
        // over the button with the same frame, and either element may be absent.
        const OvString button = OvString(names[i]) + L"Arrow";
        const OvString glyph = button + L"Glyph";
        if (IOvSkinElement* element = SkinElement(button)) DrawElement(dc, element, rect, frame);
        if (IOvSkinElement* element = SkinElement(glyph)) DrawElement(dc, element, rect, frame);
    }
}

RECT OvScrollbar::LayoutPair(const RECT& client, OvScrollbar* vertical, OvScrollbar* horizontal,
                             OvScrollbarStumpWnd* stump)
{
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const int across = vertical ? vertical->Thickness() : 0;
    const int down = horizontal ? horizontal->Thickness() : 0;
    bool showVertical = vertical && vertical->ShouldShow(height);
    // The vertical bar is decided first, at the full height; the horizontal one then gets the
    // width left beside it.
    bool showHorizontal = horizontal && horizontal->ShouldShow(width - (showVertical ? across : 0));
    // A horizontal bar takes height from the vertical one, which may now be needed.
    if (showHorizontal && vertical && !showVertical) {
        // Example with thickness 16: a shown horizontal bar cuts the height from 200 to 184, which
        // can make the vertical bar scrollable. The horizontal bar is then checked again at the
        // width minus 16.
        showVertical = vertical->ShouldShow(height - down);
        if (showVertical) showHorizontal = horizontal->ShouldShow(width - across);
    }
    RECT content = client;
    if (showVertical) content.right -= across;
    if (showHorizontal) content.bottom -= down;
    if (vertical) {
        // managed_ is set before Move so that Move skips UpdateVisibility. Both bars are sized
        // even when hidden, and Show is called only when their visibility changes.
        vertical->managed_ = true;
        // The vertical bar ends at content.bottom and the horizontal bar at content.right, so
        // neither covers the corner the stump fills.
        vertical->Move(RECT{content.right, client.top, content.right + across, content.bottom});
        if (vertical->IsVisible() != showVertical) vertical->Show(showVertical);
    }
    if (horizontal) {
        horizontal->managed_ = true;
        horizontal->Move(RECT{client.left, content.bottom, content.right, content.bottom + down});
        if (horizontal->IsVisible() != showHorizontal) horizontal->Show(showHorizontal);
    }
    if (stump) {
        stump->Move(RECT{content.right, content.bottom, content.right + across, content.bottom + down});
        stump->Show(showVertical && showHorizontal);
    }
    return content;
}

long OvScrollbar::AccRole() const
{
    return ROLE_SYSTEM_SCROLLBAR;
}

OvString OvScrollbar::AccName() const
{
    if (!text_.IsEmpty()) return text_;
    return vertical_ ? L"Vertical" : L"Horizontal";
}

OvString OvScrollbar::AccValue() const
{
    return OvFormat(L"%d", position_);
}

long OvScrollbar::AccState() const
{
    long state = OvControlWnd::AccState();
    // A bar that cannot scroll adds the unavailable flag to the base state.
    if (!CanScroll()) state |= STATE_SYSTEM_UNAVAILABLE;
    return state;
}
