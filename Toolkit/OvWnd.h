#pragma once
// The toolkit's window: the event interface plus the window operations that system windows
// (OvBasicWnd) and windowless controls (OvControlWnd) give each in their own way.

#include "Core/Runtime/OvToolsInterface.h"
#include "Core/Text/OvString.h"
#include "Toolkit/OvWndEvents.h"
#include "Toolkit/OvWndPtr.h"

#include <cwchar>

class IOvWndDeleteProbe;
class OvPaintContext;

// Type identity: the class's own name, and is-kind-of through its bases.
#define OV_WND_TYPE(Class, Base)                                              \
    const wchar_t* TypeName() const override { return L## #Class; }          \
    bool IsKindOf(const wchar_t* name) const override                        \
    {                                                                         \
        return std::wcscmp(name, L## #Class) == 0 || Base::IsKindOf(name);    \
    }

class OvWnd : public OvWndEvents, public IOvToolkitWindow {
public:
    // Life-cycle states.
    enum State { kNotCreated = 0, kCreating, kCreated, kDestroying, kDestroyed, kWrapper, kAttached };
    // Availability flags of hit tests and visibility checks.
    enum HitFlags : UINT { kHitVisible = 0x1, kHitEnabled = 0x2 };
    // Timer identifiers of the toolkit.
    enum ToolkitTimer : UINT {
        kMouseLeaveTimer = 5000,
        kTransitionTimer = 5001,
        kDeferredRedrawTimer = 5002,
        kAutoRepeatTimer = 5005,
        kBringToFrontTimer = 5006,
        kDeferredUpdateTimer = 5007,
    };

    ~OvWnd() override = default;

    // Identity and state.
    virtual bool IsCreated() const = 0;
    virtual HWND GetHandle() const = 0;
    virtual int GetState() const = 0;
    virtual DWORD GetThreadId() const = 0;
    virtual DWORD GetProcessId() const = 0;
    virtual const wchar_t* TypeName() const { return L"OvWnd"; }
    virtual bool IsKindOf(const wchar_t* name) const { return std::wcscmp(name, L"OvWnd") == 0; }

    // Life.
    virtual bool Destroy() = 0;
    virtual bool OnCreate() { return true; }
    virtual void OnDestroy() {}

    // Show state.
    virtual bool IsMaximized() const = 0;
    virtual bool IsMinimized() const = 0;
    virtual void Enable(bool enable) = 0;
    virtual bool IsEnabled(bool allAncestors = false) const = 0;
    virtual void Show(bool show) = 0;
    virtual bool IsVisible(bool allAncestors = false, bool topLevelShown = false) const = 0;

    // Text.
    virtual void SetText(const wchar_t* text) = 0;
    virtual OvString GetText() const = 0;

    // Style; messages.
    virtual DWORD GetStyle() const = 0;
    virtual void SetStyle(DWORD style) = 0;
    virtual DWORD GetExStyle() const = 0;
    virtual void SetExStyle(DWORD style) = 0;
    virtual LRESULT SendMessage(UINT message, WPARAM first = 0, LPARAM second = 0) = 0;
    virtual bool PostMessage(UINT message, WPARAM first = 0, LPARAM second = 0) = 0;

    // Geometry: the window rectangle in screen coordinates, the client rectangle in client
    // coordinates, conversions, and moving within the parent's client coordinates.
    virtual RECT GetWindowRect() const = 0;
    virtual RECT GetClientRect() const = 0;
    virtual void ClientToScreen(POINT& point) const = 0;
    virtual void ScreenToClient(POINT& point) const = 0;
    virtual void ClientToParent(POINT& point) const = 0;
    virtual void ParentToClient(POINT& point) const = 0;
    virtual bool Move(const RECT& rect, HRGN clip = nullptr) = 0;

    // Drawing.
    virtual void Invalidate(const RECT* rect = nullptr) = 0;
    virtual void Update() = 0;
    // Draws the window at its own size; the context's origin is its top-left corner.
    virtual void Paint(OvPaintContext&) {}

    // Tree.
    virtual OvWnd* GetParent() const = 0;
    virtual void SetParent(OvWnd* parent) = 0;
    virtual bool IsAncestorOf(const OvWnd* window) const = 0;
    virtual OvWnd* GetTopLevel() const = 0;
    virtual HWND GetLastActivePopup() const = 0;

    // Focus and capture.
    virtual bool SetFocus() = 0;
    virtual bool HasFocus() const = 0;
    virtual bool HasCapture() const = 0;
    virtual bool SetCapture() = 0;
    virtual bool ReleaseCapture() = 0;
    virtual void BringToFront(bool force = false) = 0;

    // Timers.
    virtual bool SetTimer(UINT id, UINT interval) = 0;
    virtual bool KillTimer(UINT id) = 0;
    virtual void OnTimer(UINT) {}

    // Delete probes.
    virtual void AddDeleteProbe(IOvWndDeleteProbe* probe) = 0;
    virtual void RemoveDeleteProbe(IOvWndDeleteProbe* probe) = 0;

    // Keyboard.
    virtual bool WantsKey(UINT /*key*/, UINT /*message*/) { return false; }
    virtual bool IsTabStop() const = 0;

    // Hit testing: the point in the parent's client coordinates (a system window: screen).
    virtual bool HitTest(int x, int y, UINT flags) const = 0;
    virtual int ItemFromPoint(int /*x*/, int /*y*/) const { return 0; }
    virtual bool IsRepeatedClick(int x, int y, int button, bool withTime) const = 0;

    // Routing of input, used by the composite parents and the system window procedure.
    virtual void DispatchMouse(const OvMouseEvent& event) = 0;
    virtual void DispatchKey(UINT message, UINT key, UINT flags) = 0;
    virtual void DispatchTimer(UINT id) = 0;
    // Focus notifications from the focus registry's changes.
    virtual void OnFocusChanged(bool /*gained*/) {}

    // Accessibility: what a screen reader is told about the window.
    virtual long AccRole() const;
    virtual OvString AccName() const { return GetText(); }
    virtual OvString AccValue() const { return OvString(); }
    virtual long AccState() const;
    virtual OvString AccDefaultAction() const { return OvString(); }
    virtual bool AccDoDefaultAction() { return false; }

    // IOvToolkitWindow: only system windows take messages; windowless controls take none.
    LRESULT HandleWindowMessage(HWND, UINT, WPARAM, LPARAM) override { return 0; }
    bool PreTranslateMessage(MSG&) override { return false; }
};
