/*
 * Implements a windowless control on top of its composite parent. The geometry is rect_ in the
 * parent's client coordinates, and painting, messages, capture, timers and popups are all passed
 * up to the parent. Coordinates convert by adding rect_'s corner and then letting the parent
 * convert further. Create and Destroy step a state through creating, created, destroying and
 * destroyed. A delete probe ends either call without touching members when a handler deletes the
 * object. Focus goes through the window services' registry, and changes are reported to
 * accessibility clients through the host window.
 */
#include "Toolkit/OvControlWnd.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Toolkit/OvWndDeleteProbe.h"

#include <atomic>

namespace {
// Accessibility identifiers count up atomically across the process. A control takes one on its
// first Create and keeps it through later re-creations.
std::atomic<LONG> nextAccId{0x10000};
}

OvControlWnd::~OvControlWnd()
{
    // Destroy returns at once unless the state is kCreated, so a control destroyed earlier passes
    // straight through.
    OvControlWnd::Destroy();
}

OvCompositeWnd* OvControlWnd::ParentComposite() const
{
    return dynamic_cast<OvCompositeWnd*>(parent_.Get());
}

bool OvControlWnd::Create(OvCompositeWnd* parent, const RECT& rect, DWORD style)
{
    // Re-creating a live control destroys it first, which drops its timers and capture in the old
    // parent.
    if (IsCreated()) Destroy();
    if (!accId_) accId_ = nextAccId++;
    SetState(kCreating);
    rect_ = rect;
    style_ = style;
    visible_ = (style & WS_VISIBLE) != 0;
    parent_ = parent;
    thread_ = GetCurrentThreadId();
    OvWndDeleteProbe probe(this);
    const bool ok = OnCreate();
    // If OnCreate deleted this object, members must not be touched, so the call answers false
    // without setting the state.
    if (probe.Fired()) return false;
    SetState(ok ? kCreated : kNotCreated);
    return ok;
}

bool OvControlWnd::Destroy()
{
    if (state_ != kCreated) return false;
    SetState(kDestroying);
    // Timers and capture live in the parent, so they are dropped before OnDestroy while the parent
    // link still holds.
    if (OvCompositeWnd* parent = ParentComposite()) {
        parent->KillChildTimers(this);
        if (parent->GetCaptureChild() == this) parent->SetCaptureChild(nullptr);
    }
    OvWndDeleteProbe probe(this);
    OnDestroy();
    if (probe.Fired()) return true;
    SetState(kDestroyed);
    return true;
}

HWND OvControlWnd::GetHostHandle() const
{
    // Walks up past windowless ancestors, which answer a null handle, to the first ancestor with a
    // system handle. The answer is null when there is none.
    for (const OvWnd* w = parent_.Get(); w; w = w->GetParent())
        if (HWND handle = w->GetHandle()) return handle;
    return nullptr;
}

void OvControlWnd::NotifyAccessibility(DWORD event) const
{
    // accId_ goes as the child identifier so that clients can tell controls apart inside the host.
    // Nothing is sent without a host.
    if (HWND host = GetHostHandle()) NotifyWinEvent(event, host, OBJID_CLIENT, accId_);
}

void OvControlWnd::Enable(bool enable)
{
    if (enabled_ == enable) return;
    enabled_ = enable;
    Invalidate();
    NotifyAccessibility(EVENT_OBJECT_STATECHANGE);
}

bool OvControlWnd::IsEnabled(bool allAncestors) const
{
    if (!enabled_) return false;
    // With allAncestors, a disabled ancestor anywhere above disables this control too.
    return !allAncestors || !parent_ || parent_->IsEnabled(true);
}

void OvControlWnd::Show(bool show)
{
    if (visible_ == show) return;
    visible_ = show;
    if (show)
        style_ |= WS_VISIBLE;
    else
        style_ &= ~WS_VISIBLE;
    // The parent is invalidated directly, because the control's own Invalidate returns early once
    // visible_ is false.
    if (OvCompositeWnd* parent = ParentComposite()) {
        const RECT rect = rect_;
        parent->Invalidate(&rect);
    }
    NotifyAccessibility(show ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE);
}

bool OvControlWnd::IsVisible(bool allAncestors, bool topLevelShown) const
{
    if (!visible_) return false;
    return !allAncestors || !parent_ || parent_->IsVisible(true, topLevelShown);
}

void OvControlWnd::SetText(const wchar_t* text)
{
    // A null text counts as empty, so setting null on an empty text sends no event.
    if (text_.Equals(text ? text : L"")) return;
    text_ = text;
    Invalidate();
    NotifyAccessibility(EVENT_OBJECT_NAMECHANGE);
}

LRESULT OvControlWnd::SendMessage(UINT message, WPARAM first, LPARAM second)
{
    return parent_ ? parent_->SendMessage(message, first, second) : 0;
}

bool OvControlWnd::PostMessage(UINT message, WPARAM first, LPARAM second)
{
    return parent_ && parent_->PostMessage(message, first, second);
}

RECT OvControlWnd::GetWindowRect() const
{
    POINT corner = {0, 0};
    // For example, rect_ (10,20,110,50) in a parent whose client origin is at screen (300,400)
    // gives (310,420,410,450).
    ClientToScreen(corner);
    return {corner.x, corner.y, corner.x + rect_.right - rect_.left, corner.y + rect_.bottom - rect_.top};
}

RECT OvControlWnd::GetClientRect() const
{
    return {0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top};
}

void OvControlWnd::ClientToParent(POINT& point) const
{
    point.x += rect_.left;
    point.y += rect_.top;
}

void OvControlWnd::ParentToClient(POINT& point) const
{
    point.x -= rect_.left;
    point.y -= rect_.top;
}

void OvControlWnd::ClientToScreen(POINT& point) const
{
    ClientToParent(point);
    if (parent_) parent_->ClientToScreen(point);
}

void OvControlWnd::ScreenToClient(POINT& point) const
{
    if (parent_) parent_->ScreenToClient(point);
    ParentToClient(point);
}

bool OvControlWnd::Move(const RECT& rect, HRGN)
{
    if (EqualRect(&rect, &rect_)) return true;
    OvCompositeWnd* parent = ParentComposite();
    const RECT old = rect_;
    rect_ = rect;
    if (parent) {
        // Both the old and the new area are repainted so that no trace of the old position
        // remains.
        parent->Invalidate(&old);
        parent->Invalidate(&rect_);
    }
    RunLayout();
    NotifyAccessibility(EVENT_OBJECT_LOCATIONCHANGE);
    return true;
}

void OvControlWnd::Invalidate(const RECT* rect)
{
    OvCompositeWnd* parent = ParentComposite();
    if (!parent || !visible_) return;
    // The area in client coordinates is shifted into parent coordinates and clipped to rect_. For
    // example, rect_ (10,10,60,30) and area (40,0,100,15) become (50,10,60,25); an empty
    // intersection sends nothing.
    RECT area = rect ? *rect : GetClientRect();
    OffsetRect(&area, rect_.left, rect_.top);
    RECT clipped;
    if (IntersectRect(&clipped, &area, &rect_)) parent->Invalidate(&clipped);
}

void OvControlWnd::Update()
{
    if (parent_) parent_->Update();
}

HWND OvControlWnd::GetLastActivePopup() const
{
    return parent_ ? parent_->GetLastActivePopup() : nullptr;
}

bool OvControlWnd::SetFocus()
{
    IOvWindowServices* services = GetWindowServices();
    if (!services || !IsCreated()) return false;
    OvWnd* old = dynamic_cast<OvWnd*>(services->GetFocusWindow());
    HWND host = GetHostHandle();
    // The host gets the system focus first so that keys reach the composite, even when this
    // control already holds the focus.
    if (host && ::GetFocus() != host) ::SetFocus(host);
    if (old == this) return true;
    services->SetFocusWindow(this);
    OvWndDeleteProbe probe(this);
    // The old window loses the focus and repaints before this one gains it. If that deletes this
    // control, the call answers false.
    if (old && old != this) {
        old->OnFocusChanged(false);
        old->Invalidate();
    }
    if (probe.Fired()) return false;
    OnFocusChanged(true);
    Invalidate();
    NotifyAccessibility(EVENT_OBJECT_FOCUS);
    return true;
}

bool OvControlWnd::HasFocus() const
{
    // The focus registry decides; a control keeps the focus while its window is inactive.
    IOvWindowServices* services = GetWindowServices();
    return services && services->GetFocusWindow() == static_cast<const IOvToolkitWindow*>(this);
}

bool OvControlWnd::HasCapture() const
{
    OvCompositeWnd* parent = ParentComposite();
    // This requires both that this control is the parent's capture child and that the parent holds
    // the system capture.
    return parent && parent->GetCaptureChild() == this && parent->HasCapture();
}

bool OvControlWnd::SetCapture()
{
    OvCompositeWnd* parent = ParentComposite();
    if (!parent) return false;
    parent->SetCaptureChild(this);
    return true;
}

bool OvControlWnd::ReleaseCapture()
{
    OvCompositeWnd* parent = ParentComposite();
    // Releasing fails while another child holds the capture, so one control cannot drop another's.
    if (!parent || parent->GetCaptureChild() != this) return false;
    parent->SetCaptureChild(nullptr);
    return true;
}

void OvControlWnd::BringToFront(bool force)
{
    if (parent_) parent_->BringToFront(force);
}

bool OvControlWnd::SetTimer(UINT id, UINT interval)
{
    OvCompositeWnd* parent = ParentComposite();
    return parent && parent->SetChildTimer(this, id, interval);
}

bool OvControlWnd::KillTimer(UINT id)
{
    OvCompositeWnd* parent = ParentComposite();
    return parent && parent->KillChildTimer(this, id);
}

bool OvControlWnd::HitTest(int x, int y, UINT flags) const
{
    const POINT point = {x, y};
    // The point is in parent coordinates, as rect_ is. The flags add visibility and enabled checks
    // through the ancestors.
    if (!PtInRect(&rect_, point)) return false;
    if ((flags & kHitVisible) && !IsVisible(true)) return false;
    if ((flags & kHitEnabled) && !IsEnabled(true)) return false;
    return true;
}
