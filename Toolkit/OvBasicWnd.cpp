/*
 * Implements each window operation by calling the matching system window function on handle_, so
 * the object's behaviour is the system window's behaviour. Most methods do nothing or return zero,
 * false, an empty string or an empty rectangle while handle_ is null. thread_ and process_ are
 * cached ids that take precedence over asking the system when non-zero. SetFocus first records the
 * new focus with the window services and tells the previous focus window it lost focus, and only
 * then moves system focus.
 */
#include "Toolkit/OvBasicWnd.h"

#include "Core/Runtime/OvProductLibraries.h"

#include <vector>

OvBasicWnd::OvBasicWnd(HWND handle) : handle_(handle)
{
    // Marks the object as a wrapper, which IsCreated treats as created for as long as the handle
    // is a live window.
    state_ = kWrapper;
}

bool OvBasicWnd::IsCreated() const
{
    if (!handle_ || !IsWindow(handle_)) return false;
    // A wrapper needs nothing beyond a live handle; other objects must also be in the created or
    // attached state.
    if (state_ == kWrapper) return true;
    return state_ == kCreated || state_ == kAttached;
}

DWORD OvBasicWnd::GetThreadId() const
{
    // A non-zero cached id wins; otherwise the system is asked, and the answer is zero without a
    // handle.
    if (thread_) return thread_;
    return handle_ ? GetWindowThreadProcessId(handle_, nullptr) : 0;
}

DWORD OvBasicWnd::GetProcessId() const
{
    if (process_) return process_;
    DWORD process = 0;
    if (handle_) GetWindowThreadProcessId(handle_, &process);
    return process;
}

bool OvBasicWnd::Destroy()
{
    if (!handle_ || !IsWindow(handle_)) return false;
    return DestroyWindow(handle_) != FALSE;
}

void OvBasicWnd::Enable(bool enable)
{
    if (handle_) EnableWindow(handle_, enable);
}

bool OvBasicWnd::IsEnabled(bool allAncestors) const
{
    if (!handle_ || !IsWindowEnabled(handle_)) return false;
    if (!allAncestors) return true;
    // Walks up only while the current window has WS_CHILD, so the climb stops at the first
    // top-level or popup window; for a button in a disabled child panel this returns false.
    for (HWND w = handle_; (GetWindowLongW(w, GWL_STYLE) & WS_CHILD) && (w = ::GetParent(w)) != nullptr;)
        if (!IsWindowEnabled(w)) return false;
    return true;
}

void OvBasicWnd::Show(bool show)
{
    if (handle_) ShowWindow(handle_, show ? SW_SHOW : SW_HIDE);
}

bool OvBasicWnd::IsVisible(bool allAncestors, bool topLevelShown) const
{
    if (!handle_) return false;
    // The window's own WS_VISIBLE bit is checked first, so a hidden window is never reported
    // visible, whatever its parents are.
    const bool own = (GetWindowLongW(handle_, GWL_STYLE) & WS_VISIBLE) != 0;
    if (!own) return false;
    // IsWindowVisible also requires every ancestor to be visible.
    if (allAncestors && !IsWindowVisible(handle_)) return false;
    if (topLevelShown) {
        HWND top = GetAncestor(handle_, GA_ROOT);
        RECT rect = {};
        ::GetWindowRect(top, &rect);
        // A minimised root window, or one with an empty rectangle, counts as not shown even if
        // every WS_VISIBLE bit is set.
        if (IsIconic(top) || IsRectEmpty(&rect)) return false;
    }
    return true;
}

void OvBasicWnd::SetText(const wchar_t* text)
{
    if (handle_) SetWindowTextW(handle_, text ? text : L"");
}

OvString OvBasicWnd::GetText() const
{
    if (!handle_) return OvString();
    const int length = GetWindowTextLengthW(handle_);
    // Two spare zero-filled characters; for a length of 5 the buffer holds 7 and at most 6 are
    // offered, room for 5 characters and the terminator.
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 2, L'\0');
    const int got = GetWindowTextW(handle_, buffer.data(), length + 1);
    // Uses the count actually copied, so text that shrank between the two calls does not leave
    // trailing zeros in the string.
    return OvString(buffer.data(), got);
}

DWORD OvBasicWnd::GetStyle() const
{
    return handle_ ? static_cast<DWORD>(GetWindowLongW(handle_, GWL_STYLE)) : 0;
}

void OvBasicWnd::SetStyle(DWORD style)
{
    if (handle_) SetWindowLongW(handle_, GWL_STYLE, static_cast<LONG>(style));
}

DWORD OvBasicWnd::GetExStyle() const
{
    return handle_ ? static_cast<DWORD>(GetWindowLongW(handle_, GWL_EXSTYLE)) : 0;
}

void OvBasicWnd::SetExStyle(DWORD style)
{
    if (handle_) SetWindowLongW(handle_, GWL_EXSTYLE, static_cast<LONG>(style));
}

LRESULT OvBasicWnd::SendMessage(UINT message, WPARAM first, LPARAM second)
{
    return handle_ ? ::SendMessageW(handle_, message, first, second) : 0;
}

bool OvBasicWnd::PostMessage(UINT message, WPARAM first, LPARAM second)
{
    return handle_ && ::PostMessageW(handle_, message, first, second);
}

RECT OvBasicWnd::GetWindowRect() const
{
    RECT rect = {0, 0, 0, 0};
    if (handle_) ::GetWindowRect(handle_, &rect);
    return rect;
}

RECT OvBasicWnd::GetClientRect() const
{
    RECT rect = {0, 0, 0, 0};
    if (handle_) ::GetClientRect(handle_, &rect);
    return rect;
}

void OvBasicWnd::ClientToScreen(POINT& point) const
{
    if (handle_) ::ClientToScreen(handle_, &point);
}

void OvBasicWnd::ScreenToClient(POINT& point) const
{
    if (handle_) ::ScreenToClient(handle_, &point);
}

void OvBasicWnd::ClientToParent(POINT& point) const
{
    if (!handle_) return;
    ::ClientToScreen(handle_, &point);
    // Without WS_CHILD, ::GetParent can return an owner instead of a parent, so the point is left
    // in screen coordinates.
    if (HWND parent = ::GetParent(handle_); parent && (GetStyle() & WS_CHILD)) ::ScreenToClient(parent, &point);
}

void OvBasicWnd::ParentToClient(POINT& point) const
{
    if (!handle_) return;
    if (HWND parent = ::GetParent(handle_); parent && (GetStyle() & WS_CHILD)) ::ClientToScreen(parent, &point);
    ::ScreenToClient(handle_, &point);
}

bool OvBasicWnd::Move(const RECT& rect, HRGN clip)
{
    if (!handle_) return false;
    // Width and height come from the rectangle's edges, and the window is repainted after the
    // move.
    const bool ok = MoveWindow(handle_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    // The region is applied after the move, and its outcome does not affect the result.
    if (clip) SetWindowRgn(handle_, clip, TRUE);
    return ok;
}

void OvBasicWnd::Invalidate(const RECT* rect)
{
    if (handle_) InvalidateRect(handle_, rect, FALSE);
}

void OvBasicWnd::Update()
{
    if (handle_) UpdateWindow(handle_);
}

OvWnd* OvBasicWnd::GetParent() const
{
    return parent_.Get();
}

void OvBasicWnd::SetParent(OvWnd* parent)
{
    // The toolkit parent is always stored; the system parent is changed only for child windows.
    parent_ = parent;
    if (handle_ && (GetStyle() & WS_CHILD)) ::SetParent(handle_, parent ? parent->GetHandle() : nullptr);
}

HWND OvBasicWnd::GetLastActivePopup() const
{
    return handle_ ? ::GetLastActivePopup(handle_) : nullptr;
}

bool OvBasicWnd::SetFocus()
{
    if (!handle_) return false;
    // The services learn the new focus window before system focus moves, and the old window is
    // told only if it is a different window.
    if (IOvWindowServices* services = GetWindowServices()) {
        OvWnd* old = dynamic_cast<OvWnd*>(services->GetFocusWindow());
        services->SetFocusWindow(this);
        if (old && old != this) old->OnFocusChanged(false);
    }
    ::SetFocus(handle_);
    // True only if system focus really landed on this handle.
    return ::GetFocus() == handle_;
}

bool OvBasicWnd::HasFocus() const
{
    return handle_ && ::GetFocus() == handle_;
}

bool OvBasicWnd::HasCapture() const
{
    return handle_ && ::GetCapture() == handle_;
}

bool OvBasicWnd::SetCapture()
{
    if (!handle_) return false;
    ::SetCapture(handle_);
    // Reports success whenever a handle exists, without checking whether the capture was taken.
    return true;
}

bool OvBasicWnd::ReleaseCapture()
{
    // Returns false when this window does not hold the capture, so another window's capture is
    // never released.
    if (!HasCapture()) return false;
    return ::ReleaseCapture() != FALSE;
}

void OvBasicWnd::BringToFront(bool force)
{
    if (!handle_ || !IsWindowVisible(handle_)) return;
    // The foreground lock is lifted for the activation and set again afterwards.
    LockSetForegroundWindow(LSFW_UNLOCK);
    if (force) {
        HWND foreground = GetForegroundWindow();
        const DWORD other = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
        const DWORD mine = GetCurrentThreadId();
        // Attaching to the input of the current foreground thread lets SetForegroundWindow take
        // effect; it is detached right after.
        const bool attached = other && other != mine && AttachThreadInput(mine, other, TRUE);
        SetForegroundWindow(handle_);
        if (attached) AttachThreadInput(mine, other, FALSE);
        const bool wasTopmost = (GetExStyle() & WS_EX_TOPMOST) != 0;
        // Briefly making the window topmost raises it above other windows; the topmost state is
        // cleared again only if the window was not topmost before.
        SetWindowPos(handle_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(handle_);
        if (!wasTopmost) SetWindowPos(handle_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    } else {
        // Without force, the root window is activated, not this window itself.
        SetForegroundWindow(GetAncestor(handle_, GA_ROOT));
    }
    LockSetForegroundWindow(LSFW_LOCK);
    // The window may no longer exist after the activation calls, so it is checked again before
    // focus is set.
    if (!IsWindow(handle_)) return;
    HWND focus = ::GetFocus();
    // Focus is left alone when it is already on this window or on one of its descendants.
    if (focus != handle_ && !IsChild(handle_, focus)) ::SetFocus(handle_);
}

bool OvBasicWnd::SetTimer(UINT id, UINT interval)
{
    return handle_ && ::SetTimer(handle_, id, interval, nullptr) != 0;
}

bool OvBasicWnd::KillTimer(UINT id)
{
    return handle_ && ::KillTimer(handle_, id);
}

bool OvBasicWnd::IsTabStop() const
{
    // A tab stop needs WS_TABSTOP and must be enabled itself and visible with all of its
    // ancestors.
    return handle_ && (GetStyle() & WS_TABSTOP) && IsWindowEnabled(handle_) && IsWindowVisible(handle_);
}

bool OvBasicWnd::HitTest(int x, int y, UINT flags) const
{
    const RECT rect = GetWindowRect();
    // x and y are screen coordinates because they are tested against the window rectangle.
    if (!PtInRect(&rect, POINT{x, y})) return false;
    if ((flags & kHitVisible) && !IsVisible(true)) return false;
    if ((flags & kHitEnabled) && !IsEnabled(true)) return false;
    return true;
}

void OvBasicWnd::HandleCommand(const OvCommand& command)
{
    // The command's two values are passed on to OnCommand in order.
    OnCommand(command.first, command.second);
}
