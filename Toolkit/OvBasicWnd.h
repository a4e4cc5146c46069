/*
 * Declares a window class that owns a system window handle and overrides the toolkit window
 * interface with calls to the system's window functions. It also receives commands and timers
 * forwarded from other threads, and hands these on to OnCommand and DispatchTimer.
 */
#pragma once
// A window bound to a system window handle: every operation maps onto the system's window
// functions. Also serves as a wrapper around a foreign handle (state 5).

#include "Core/Threads/OvCmdTarget.h"
#include "Toolkit/OvCallbackWnd.h"

// Also implements IOvCmdTargetEvents, so commands and timers from another thread can reach this
// window.
class OvBasicWnd : public OvCallbackWnd, public IOvCmdTargetEvents {
public:
    OV_WND_TYPE(OvBasicWnd, OvCallbackWnd)
    OvBasicWnd() = default;
    // A wrapper around a system window handle.
    explicit OvBasicWnd(HWND handle);

    bool IsCreated() const override;
    // Returns the handle without checking it, so it may be null or a handle that has already been
    // destroyed.
    HWND GetHandle() const override { return handle_; }
    DWORD GetThreadId() const override;
    DWORD GetProcessId() const override;
    bool Destroy() override;
    bool IsMaximized() const override { return handle_ && IsZoomed(handle_); }
    bool IsMinimized() const override { return handle_ && IsIconic(handle_); }
    void Enable(bool enable) override;
    bool IsEnabled(bool allAncestors = false) const override;
    void Show(bool show) override;
    bool IsVisible(bool allAncestors = false, bool topLevelShown = false) const override;
    void SetText(const wchar_t* text) override;
    OvString GetText() const override;
    DWORD GetStyle() const override;
    void SetStyle(DWORD style) override;
    DWORD GetExStyle() const override;
    void SetExStyle(DWORD style) override;
    LRESULT SendMessage(UINT message, WPARAM first = 0, LPARAM second = 0) override;
    bool PostMessage(UINT message, WPARAM first = 0, LPARAM second = 0) override;
    RECT GetWindowRect() const override;
    RECT GetClientRect() const override;
    void ClientToScreen(POINT& point) const override;
    void ScreenToClient(POINT& point) const override;
    void ClientToParent(POINT& point) const override;
    void ParentToClient(POINT& point) const override;
    bool Move(const RECT& rect, HRGN clip = nullptr) override;
    void Invalidate(const RECT* rect = nullptr) override;
    void Update() override;
    OvWnd* GetParent() const override;
    void SetParent(OvWnd* parent) override;
    HWND GetLastActivePopup() const override;
    bool SetFocus() override;
    bool HasFocus() const override;
    bool HasCapture() const override;
    bool SetCapture() override;
    bool ReleaseCapture() override;
    void BringToFront(bool force = false) override;
    bool SetTimer(UINT id, UINT interval) override;
    bool KillTimer(UINT id) override;
    bool IsTabStop() const override;
    bool HitTest(int x, int y, UINT flags) const override;

    // IOvCmdTargetEvents: commands and timers handed over from other threads.
    void HandleCommand(const OvCommand& command) override;
    // Forwarded timers go through the same DispatchTimer path as the window's own timers.
    void HandleTimer(UINT id) override { DispatchTimer(id); }

protected:
    // Null until a system window exists or is wrapped; most methods check it first.
    HWND handle_ = nullptr;
    // Cached thread id; zero means the system is asked instead.
    DWORD thread_ = 0;
    // Cached process id; zero means the system is asked instead.
    DWORD process_ = 0;
};
