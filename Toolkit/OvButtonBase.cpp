/*
 * Holds the behaviour shared by buttons: pressing with the mouse, keyboard clicks, auto-repeat,
 * hover tracking and accessibility. The inputs (enabled, able to act, pressed, focused, pointer
 * over the button) are reduced by OvControlRules to one visual state. A change of that state
 * stores the previous one and starts an animated redraw that Paint blends over time. A press
 * captures the mouse and can arm an auto-repeat timer, and the release or a loss of capture ends
 * it. Calls that may delete the window are followed by a probe check before any member is touched.
 */
#include "Toolkit/OvButtonBase.h"

#include "Core/Runtime/OvProcessInfo.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Toolkit/OvDrawWnd.h"
#include "Toolkit/OvWndDeleteProbe.h"

#include <oleacc.h>

#include <cstring>

namespace {

// The signed 64-bit value at offset 3160 of the process information block (-1 without one).
int64_t SpaceSetting()
{
    const OvProcessInfoBlock* block = OvProcessInfo::Block();
    if (!block) return -1;
    int64_t value = -1;
    // The bytes are copied instead of read through a cast, so the read does not depend on the
    // block's alignment.
    std::memcpy(&value, reinterpret_cast<const BYTE*>(block) + 3160, sizeof(value));
    return value;
}

}  // namespace

OvButtonBase::~OvButtonBase() = default;

void OvButtonBase::SetAutoRepeat(int delayMs, int intervalMs)
{
    autoRepeatDelay_ = delayMs;
    autoRepeatInterval_ = intervalMs;
}

void OvButtonBase::SetShowsPressed(bool on)
{
    showsPressed_ = on;
    UpdateVisualState();
}

void OvButtonBase::SetStaysHot(bool on)
{
    staysHot_ = on;
    UpdateVisualState();
}

IOvSkinElement* OvButtonBase::FindSkinElement(const wchar_t* group, const wchar_t* name)
{
    IOvTools* tools = GetToolsInterface(false);
    IOvSkinService* skin = tools ? tools->GetSkin() : nullptr;
    // Null when there are no tools, no skin or no such element.
    return skin ? skin->FindElement(group, name) : nullptr;
}

COLORREF OvButtonBase::StandardColour(int number, COLORREF fallback)
{
    OvProductInfo* product = GetProductInfo();
    return product ? product->GetColour(number) : fallback;
}

COLORREF OvButtonBase::StyleColour(const wchar_t* styleName, int state, COLORREF fallback)
{
    IOvTools* tools = GetToolsInterface(false);
    IOvSkinService* skin = tools ? tools->GetSkin() : nullptr;
    IOvTextStyle* style = skin ? skin->FindTextStyle(styleName) : nullptr;
    if (!style) return fallback;
    // The base TextColor is looked up first and the state's own name after it; state 0 and states
    // outside 1 to 3 use only the base colour.
    COLORREF colour = fallback;
    style->GetColour(L"TextColor", colour);
    static const wchar_t* const names[] = {nullptr, L"OverTextColor", L"PressedTextColor", L"DisabledTextColor"};
    if (state > 0 && state < 4) style->GetColour(names[state], colour);
    return colour;
}

bool OvButtonBase::DrawStatePicture(IOvSkinElement* element, HDC dc, const RECT& box, int wanted, bool disabled,
                                    bool stretch, int opacityScale)
{
    if (!element) return false;
    const OvControlRules::StatePicture picture = OvControlRules::PictureFor(wanted, element->GetPictureCount(), disabled);
    // A negative index means the element has no picture for this state, so the caller may fall
    // back.
    if (picture.index < 0) return false;
    // The picture's opacity is scaled by opacityScale/255; 200 at a scale of 128 gives 100.
    return element->Draw(dc, box, picture.index, picture.opacity * opacityScale / 255, stretch);
}

COLORREF OvButtonBase::TextColour(int state) const
{
    return StyleColour(L"Frame::Button", state, StandardColour(state == OvControlRules::kDisabled ? 35 : 34,
                                                               GetSysColor(COLOR_BTNTEXT)));
}

bool OvButtonBase::IsOnActivePart(int x, int y) const
{
    const RECT client = GetClientRect();
    const POINT point = {x, y};
    return PtInRect(&client, point) != FALSE;
}

bool OvButtonBase::PointerOn() const
{
    POINT cursor = {};
    // The cursor is read in screen coordinates and converted to client coordinates before the
    // test.
    if (!GetCursorPos(&cursor) || !GetHostHandle()) return false;
    ScreenToClient(cursor);
    return IsOnActivePart(cursor.x, cursor.y);
}

void OvButtonBase::UpdateVisualState()
{
    // Before the window exists there is nothing to redraw and no state to track.
    if (!IsCreated()) return;
    OvControlRules::VisualInputs inputs;
    inputs.enabled = IsEnabled(true);
    inputs.canAct = CanAct();
    // showsPressed_ forces the pressed look without a real press; in the same way, focus or
    // staysHot_ count as hot.
    inputs.pressed = pressed_ || showsPressed_;
    inputs.hot = HasFocus() || staysHot_;
    inputs.pointerOn = hoverItem_ != 0;
    const int state = OvControlRules::VisualStateOf(inputs);
    // An unchanged state causes neither a redraw nor an accessibility event.
    if (state == visualState_) return;
    // The old state is kept so that Paint can blend from it during the transition.
    previousState_ = visualState_;
    visualState_ = state;
    RedrawAnimated(OvControlRules::TransitionMs(state));
    NotifyAccessibility(EVENT_OBJECT_STATECHANGE);
}

void OvButtonBase::RedrawAnimated(UINT durationMs)
{
    // The start time and the length let TransitionShare work out how far the blend has gone.
    transitionStart_ = GetTickCount();
    transitionMs_ = durationMs;
    // The rectangle in the coordinates of the nearest drawn window.
    RECT rect = GetClientRect();
    const OvWnd* window = this;
    // Adds each windowless control's offset in turn; a 50×20 client in a control at 10,5 inside a
    // panel control at 100,40 becomes 110,45 to 160,65.
    while (const OvControlWnd* control = dynamic_cast<const OvControlWnd*>(window)) {
        OffsetRect(&rect, control->GetRect().left, control->GetRect().top);
        window = control->GetParent();
    }
    // Only a drawn window can animate, and only while this control is visible; a hidden control
    // starts no redraw.
    if (OvDrawWnd* drawn = dynamic_cast<OvDrawWnd*>(const_cast<OvWnd*>(window))) {
        if (IsVisible(true)) drawn->AnimateRedraw(rect, durationMs);
        return;
    }
    // With no drawn window, a zero length makes TransitionShare return 255, and the control is
    // simply redrawn.
    transitionMs_ = 0;
    Invalidate();
}

int OvButtonBase::TransitionShare() const
{
    if (transitionMs_ == 0) return 255;
    // Unsigned subtraction stays correct when the tick count wraps; 150 ms into a 300 ms
    // transition gives a share of 127.
    const DWORD elapsed = GetTickCount() - transitionStart_;
    if (elapsed >= transitionMs_) return 255;
    return static_cast<int>(elapsed * 255 / transitionMs_);
}

void OvButtonBase::Enable(bool enable)
{
    // Ending the press before disabling releases the capture and stops the repeat timer.
    if (!enable && pressed_) EndPress();
    OvControlWnd::Enable(enable);
    UpdateVisualState();
}

bool OvButtonBase::IsTabStop() const
{
    return tabStop_ && CanAct();
}

bool OvButtonBase::HitTest(int x, int y, UINT flags) const
{
    if (!OvControlWnd::HitTest(x, y, flags)) return false;
    // HitTest gets coordinates in the parent's space, and rect_ converts them to the control's own
    // client space.
    return IsOnActivePart(x - rect_.left, y - rect_.top);
}

bool OvButtonBase::WantsKey(UINT key, UINT)
{
    return CanAct() && (key == VK_SPACE || key == VK_RETURN);
}

bool OvButtonBase::OnKeyDown(UINT key, UINT)
{
    if (!CanAct() || !IsEnabled(true)) return false;
    // Return always clicks; Space clicks only when OvControlRules::SpaceClicks accepts the value
    // from the process information block.
    if (key == VK_RETURN || (key == VK_SPACE && OvControlRules::SpaceClicks(SpaceSetting()))) {
        Click();
        return true;
    }
    return false;
}

bool OvButtonBase::OnLButtonDown(const OvMouseEvent& event)
{
    if (!CanAct() || !IsOnActivePart(event.x, event.y)) return false;
    pressed_ = true;
    pressTimer_.Reset();
    // SetFocus can run code that deletes this window; once the probe has fired, no member may be
    // touched.
    OvWndDeleteProbe probe(this);
    if (IsTabStop()) SetFocus();
    if (probe.Fired()) return true;
    SetCapture();
    repeatCount_ = 0;
    // The first repeat comes after autoRepeatDelay_; OnTimer then re-arms the timer with the
    // interval.
    if (autoRepeatDelay_ > 0) SetTimer(kAutoRepeatTimer, static_cast<UINT>(autoRepeatDelay_));
    UpdateVisualState();
    return true;
}

bool OvButtonBase::EndPress()
{
    pressed_ = false;
    ReleaseCapture();
    KillTimer(kAutoRepeatTimer);
    // True when at least one repeat fired during the press.
    return repeatCount_ > 0;
}

bool OvButtonBase::OnLButtonUp(const OvMouseEvent& event)
{
    if (!pressed_) return false;
    const bool repeated = EndPress();
    OvWndDeleteProbe probe(this);
    // After repeats, the release fires one more Repeat and cancels the click sequence, so no click
    // follows.
    if (repeated) {
        repeatCount_ = 0;
        Repeat();
        if (probe.Fired()) return true;
        CancelClickSequence();
    } else if (!IsOnActivePart(event.x, event.y)) {
        // Released away from the button: no click.
        CancelClickSequence();
    }
    // The hover state comes from the release point, because the pointer may have moved during the
    // press.
    hoverItem_ = IsOnActivePart(event.x, event.y) ? 1 : 0;
    UpdateVisualState();
    return true;
}

bool OvButtonBase::OnMouseMove(const OvMouseEvent& event)
{
    const bool on = IsOnActivePart(event.x, event.y);
    hoverItem_ = on ? 1 : 0;
    // The hand cursor is shown only over the active part of a button that can act.
    if (on && ShowsHandCursor() && CanAct()) ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
    UpdateVisualState();
    return true;
}

bool OvButtonBase::OnCaptureChanged(HWND)
{
    // The capture was taken away while pressed: the press ends without a click.
    if (pressed_) {
        // The repeat count is reset here as well, so a later release is not taken as a repeated
        // press.
        pressed_ = false;
        KillTimer(kAutoRepeatTimer);
        repeatCount_ = 0;
        CancelClickSequence();
        UpdateVisualState();
    }
    return false;
}

void OvButtonBase::OnLeftClick(int, int)
{
    if (CanAct() && IsEnabled(true)) Click();
}

void OvButtonBase::OnLeftDoubleClick(int, int)
{
    // A double click raises its own callback event, not kClicked.
    if (CanAct() && IsEnabled(true)) FireCallbacks(kDoubleClicked);
}

void OvButtonBase::Click()
{
    FireCallbacks(kClicked);
}

void OvButtonBase::OnMouseLeave()
{
    hoverItem_ = 0;
    UpdateVisualState();
}

void OvButtonBase::OnTimer(UINT id)
{
    if (id == kDefaultActionTimer) {
        // A one-shot timer: it is killed first, then the deferred click runs if the button can
        // still act.
        KillTimer(kDefaultActionTimer);
        if (CanAct() && IsEnabled(true)) Click();
        return;
    }
    if (id != kAutoRepeatTimer) return;
    KillTimer(kAutoRepeatTimer);
    // With a delay of 400 and an interval of 50, the first Repeat comes at 400 ms and the next
    // ones every 50 ms while the button stays pressed.
    ++repeatCount_;
    OvWndDeleteProbe probe(this);
    Repeat();
    if (probe.Fired()) return;
    // Re-armed only while the press lasts; with no interval the button repeats once.
    if (pressed_ && autoRepeatInterval_ > 0) SetTimer(kAutoRepeatTimer, static_cast<UINT>(autoRepeatInterval_));
}

void OvButtonBase::DispatchTimer(UINT id)
{
    OvWndDeleteProbe probe(this);
    OvControlWnd::DispatchTimer(id);
    // While the mouse-leave poll runs, the pointer may leave the active part without leaving
    // the control.
    if (id == kMouseLeaveTimer && !probe.Fired() && hoverItem_ && !pressed_ && !PointerOn()) {
        hoverItem_ = 0;
        UpdateVisualState();
    }
}

void OvButtonBase::OnFocusChanged(bool)
{
    UpdateVisualState();
}

OvString OvButtonBase::AccDefaultAction() const
{
    // An empty action is reported when the button cannot act.
    return CanAct() ? OvString(L"Press") : OvString();
}

bool OvButtonBase::AccDoDefaultAction()
{
    if (!CanAct() || !IsEnabled(true)) return false;
    // A 1 ms timer runs the click later from OnTimer, outside the accessibility call itself.
    return SetTimer(kDefaultActionTimer, 1);
}

long OvButtonBase::AccState() const
{
    long state = OvControlWnd::AccState();
    // A button that is disabled or cannot act is not reported as focusable; hover and press add
    // the hot-tracked and pressed flags.
    if (!IsEnabled(true) || !CanAct()) state &= ~STATE_SYSTEM_FOCUSABLE;
    if (visualState_ == OvControlRules::kHover) state |= STATE_SYSTEM_HOTTRACKED;
    if (visualState_ == OvControlRules::kPressed) state |= STATE_SYSTEM_PRESSED;
    return state;
}
