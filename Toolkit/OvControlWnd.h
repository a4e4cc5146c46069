#pragma once
// A windowless control: a rectangle in its composite parent's client coordinates, drawn by the
// parent, with every system service asked of the parent.

#include "Toolkit/OvCallbackWnd.h"

class OvControlWnd : public OvCallbackWnd {
public:
    OV_WND_TYPE(OvControlWnd, OvCallbackWnd)
    OvControlWnd() = default;
    ~OvControlWnd() override;

    // Creates the control in parent (destroying it first when it was created).
    bool Create(OvCompositeWnd* parent, const RECT& rect, DWORD style = WS_CHILD | WS_VISIBLE);
    const RECT& GetRect() const { return rect_; }
    void SetTabStop(bool on) { tabStop_ = on; }
    // The system window that draws this control (the nearest system ancestor).
    HWND GetHostHandle() const;
    // The control's identifier for accessibility events (unique in the process).
    LONG AccId() const { return accId_; }

    // OvWnd.
    bool IsCreated() const override { return state_ == kCreated; }
    HWND GetHandle() const override { return nullptr; }
    DWORD GetThreadId() const override { return thread_; }
    DWORD GetProcessId() const override { return GetCurrentProcessId(); }
    bool Destroy() override;
    bool IsMaximized() const override { return false; }
    bool IsMinimized() const override { return false; }
    void Enable(bool enable) override;
    bool IsEnabled(bool allAncestors = false) const override;
    void Show(bool show) override;
    bool IsVisible(bool allAncestors = false, bool topLevelShown = false) const override;
    void SetText(const wchar_t* text) override;
    OvString GetText() const override { return text_; }
    DWORD GetStyle() const override { return style_; }
    void SetStyle(DWORD style) override { style_ = style; }
    DWORD GetExStyle() const override { return 0; }
    void SetExStyle(DWORD) override {}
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
    void SetParent(OvWnd* parent) override { parent_ = parent; }
    HWND GetLastActivePopup() const override;
    bool SetFocus() override;
    bool HasFocus() const override;
    bool HasCapture() const override;
    bool SetCapture() override;
    bool ReleaseCapture() override;
    void BringToFront(bool force = false) override;
    bool SetTimer(UINT id, UINT interval) override;
    bool KillTimer(UINT id) override;
    bool IsTabStop() const override { return tabStop_; }
    bool HitTest(int x, int y, UINT flags) const override;

protected:
    OvCompositeWnd* ParentComposite() const;
    // Tells accessibility clients about a change of this control (EVENT_OBJECT_...).
    void NotifyAccessibility(DWORD event) const;

    RECT rect_ = {0, 0, 0, 0};
    bool enabled_ = true;
    DWORD style_ = WS_CHILD | WS_VISIBLE;
    DWORD thread_ = 0;
    bool tabStop_ = false;
    OvString text_;

private:
    LONG accId_ = 0;
};
