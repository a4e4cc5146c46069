/*
 * Implements the behaviour every window shares: its accessibility role and state, delete-probe
 * registration and notification, ancestry queries, and mouse handling that turns button down and
 * up pairs into single, double and triple click events. ProcessMouse calls the event handler
 * first. It then starts the mouse-leave polling timer on a move and updates the click sequence on
 * a button message; an up that continues the sequence raises the click whose count the downs built
 * up. Delete probes let a caller notice that a handler destroyed the window, so the code returns
 * without touching members after such a call.
 */
#include "Toolkit/OvCoreWnd.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Toolkit/OvWndDeleteProbe.h"

#include <oleacc.h>

#include <algorithm>

namespace {

// Numbers the buttons that take part in click counting: 1 left, 2 middle, 3 right. Every other
// message gives 0, including moves, wheel, X buttons and the double-click messages.
int ButtonOf(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return 1;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return 2;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return 3;
    default:
        return 0;
    }
}

bool IsButtonDown(UINT message)
{
    return message == WM_LBUTTONDOWN || message == WM_MBUTTONDOWN || message == WM_RBUTTONDOWN;
}

// The event handler of a mouse message.
bool CallMouseHandler(OvWndEvents& events, const OvMouseEvent& event)
{
    switch (event.message) {
    case WM_MOUSEMOVE: return events.OnMouseMove(event);
    case WM_LBUTTONDOWN: return events.OnLButtonDown(event);
    case WM_LBUTTONUP: return events.OnLButtonUp(event);
    case WM_LBUTTONDBLCLK: return events.OnLButtonDblClk(event);
    case WM_RBUTTONDOWN: return events.OnRButtonDown(event);
    case WM_RBUTTONUP: return events.OnRButtonUp(event);
    case WM_MBUTTONDOWN: return events.OnMButtonDown(event);
    case WM_MBUTTONUP: return events.OnMButtonUp(event);
    case WM_XBUTTONDOWN: return events.OnXButtonDown(event);
    case WM_XBUTTONUP: return events.OnXButtonUp(event);
    case WM_MOUSEWHEEL: return events.OnMouseWheel(event);
    case WM_MOUSEHWHEEL: return events.OnMouseHWheel(event);
    default: return false;
    }
}

}  // namespace

long OvWnd::AccRole() const
{
    return ROLE_SYSTEM_CLIENT;
}

long OvWnd::AccState() const
{
    long state = 0;
    if (!IsVisible(true)) state |= STATE_SYSTEM_INVISIBLE;
    if (!IsEnabled(true)) state |= STATE_SYSTEM_UNAVAILABLE;
    if (IsTabStop()) state |= STATE_SYSTEM_FOCUSABLE;
    if (HasFocus()) state |= STATE_SYSTEM_FOCUSED;
    return state;
}

OvCoreWnd::~OvCoreWnd()
{
    // Probes hear of the deletion before the services forget the window; the vector is freed last,
    // since NotifyDeleteProbes only empties it.
    NotifyDeleteProbes();
    if (IOvWindowServices* services = GetWindowServices()) services->ForgetWindow(this);
    delete probes_;
}

int OvCoreWnd::Scale(int value)
{
    IOvWindowServices* services = GetWindowServices();
    return services ? services->ScalePixels(value) : value;
}

void OvCoreWnd::AddDeleteProbe(IOvWndDeleteProbe* probe)
{
    std::lock_guard<std::mutex> guard(probeLock_);
    // The vector is made on first use, so a window that never gets a probe carries only a null
    // pointer.
    if (!probes_) probes_ = new std::vector<IOvWndDeleteProbe*>();
    probes_->push_back(probe);
}

void OvCoreWnd::RemoveDeleteProbe(IOvWndDeleteProbe* probe)
{
    std::lock_guard<std::mutex> guard(probeLock_);
    if (!probes_) return;
    auto it = std::find(probes_->begin(), probes_->end(), probe);
    if (it != probes_->end()) probes_->erase(it);
}

void OvCoreWnd::NotifyDeleteProbes()
{
    // The list is swapped out under the lock and the callbacks run outside it, so a callback can
    // add or remove probes without deadlock. A later notification, such as the destructor after
    // the destroyed state, finds only probes added since then.
    std::vector<IOvWndDeleteProbe*> probes;
    {
        std::lock_guard<std::mutex> guard(probeLock_);
        if (probes_) probes.swap(*probes_);
    }
    for (IOvWndDeleteProbe* probe : probes) probe->OnWindowDeleted(this);
}

void OvCoreWnd::SetState(int state)
{
    state_ = state;
    // Probes are told before the window gives up focus and drops its parent reference, so a probe
    // can still see the parent.
    if (state == kDestroyed) {
        NotifyDeleteProbes();
        if (IOvWindowServices* services = GetWindowServices()) {
            if (services->GetFocusWindow() == this) services->SetFocusWindow(nullptr);
        }
        parent_.Reset();
    }
}

bool OvCoreWnd::IsAncestorOf(const OvWnd* window) const
{
    // The walk starts at the window's parent, so no window counts as its own ancestor, and a null
    // window gives false.
    for (const OvWnd* w = window ? window->GetParent() : nullptr; w; w = w->GetParent())
        if (w == this) return true;
    return false;
}

OvWnd* OvCoreWnd::GetTopLevel() const
{
    const OvWnd* window = this;
    while (window->GetParent()) window = window->GetParent();
    return const_cast<OvWnd*>(window);
}

bool OvCoreWnd::IsRepeatedClick(int x, int y, int button, bool withTime) const
{
    // The shared rule gets the sequence, this point and button, the time since the last raised
    // click, a movement limit of 8 pixels scaled for the screen, and the system double-click time.
    return OvWndRules::IsRepeatedClick(click_, POINT{x, y}, button, withTime,
                                       const_cast<OvTimer&>(clickTimer_).Elapsed(), Scale(8), GetDoubleClickTime());
}

void OvCoreWnd::ProcessMouse(const OvMouseEvent& event, bool mayBeginSequence)
{
    // The probe catches a handler that destroys this window; after that, no member may be touched.
    OvWndDeleteProbe probe(this);
    CallMouseHandler(*this, event);
    if (probe.Fired() || !IsCreated()) return;

    if (event.message == WM_MOUSEMOVE && !trackingLeave_) {
        // A 50 ms timer polls for the pointer leaving. It is started only once per hover, and
        // PollMouseLeave stops it.
        trackingLeave_ = SetTimer(kMouseLeaveTimer, 50);
    }
    const int button = ButtonOf(event.message);
    if (button == 0) return;
    if (IsButtonDown(event.message)) {
        // A down that the timed rule accepts raises the count. Otherwise it starts a new sequence
        // with count 1, or clears the sequence when this event may not begin one. Example: left
        // down, up, then down again within the limits makes the count 2, so the next up raises a
        // double click.
        if (IsRepeatedClick(event.x, event.y, button, true)) {
            ++click_.count;
        } else if (mayBeginSequence) {
            click_.count = 1;
            click_.button = button;
            click_.start = {event.x, event.y};
        } else {
            click_ = {};
        }
        return;
    }
    // The up is tested with withTime false. When it matches, the click is raised with the count
    // the downs built; when it does not, the sequence is cleared.
    if (IsRepeatedClick(event.x, event.y, button, false)) {
        RaiseClick(button, click_.count, event.x, event.y);
    } else {
        click_ = {};
    }
}

void OvCoreWnd::RaiseClick(int button, int count, int x, int y)
{
    OvWndDeleteProbe probe(this);
    // Only these button and count pairs raise an event. Any other pair, such as a middle double
    // click or a fourth left click, raises nothing but still restarts the click timer.
    if (button == 1 && count == 1) {
        OnLeftClick(x, y);
    } else if (button == 1 && count == 2) {
        IOvWindowServices* services = GetWindowServices();
        HWND handle = GetHandle();
        POINT at = {x, y};
        ClientToScreen(at);
        // The window services get the first chance at a left double click, given in screen
        // coordinates. OnLeftDoubleClick runs only when there are no services or they decline it.
        if (!services || !services->OfferDoubleClick(handle, at.x, at.y)) OnLeftDoubleClick(x, y);
    } else if (button == 1 && count == 3) {
        OnLeftTripleClick(x, y);
    } else if (button == 2 && count == 1) {
        OnMiddleClick(x, y);
    } else if (button == 3 && count == 1) {
        OnRightClick(x, y);
    }
    // The click position and timer are updated only if the window survived the handler; the timer
    // measures the gap before the next down.
    if (probe.Fired()) return;
    lastClick_ = {x, y};
    clickTimer_.Reset();
}

void OvCoreWnd::DispatchKey(UINT message, UINT key, UINT flags)
{
    switch (message) {
    case WM_KEYDOWN: OnKeyDown(key, flags); break;
    case WM_KEYUP: OnKeyUp(key, flags); break;
    case WM_CHAR: OnChar(key, flags); break;
    default: break;
    }
}

void OvCoreWnd::DispatchTimer(UINT id)
{
    if (id == kMouseLeaveTimer) {
        // The mouse-leave timer is consumed here and never reaches OnTimer.
        PollMouseLeave();
        return;
    }
    OnTimer(id);
}

void OvCoreWnd::PollMouseLeave()
{
    POINT cursor = {};
    GetCursorPos(&cursor);
    const RECT rect = GetWindowRect();
    // Polling goes on while the pointer is captured or still inside the window's rectangle.
    if (HasCapture() || PtInRect(&rect, cursor)) return;
    // The hover is cleared and marked stale so the next move computes it again, and tracking ends
    // so that move starts the timer once more.
    hoverItem_ = 0;
    hoverIndex_ = -1;
    hoverStale_ = true;
    trackingLeave_ = false;
    KillTimer(kMouseLeaveTimer);
    OnMouseLeave();
}
