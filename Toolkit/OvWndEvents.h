#pragma once
// The event interface of every toolkit window: one handler for each system message that
// OvSystemWnd maps (see its message table) and the toolkit's own events. Handlers return true
// when they handled the event; the default handles nothing, so the message goes to the default
// processing. Handlers with a result fill it.

#include <windows.h>

class OvWndPtr;

// A mouse event in the coordinates of the window that receives it.
struct OvMouseEvent {
    UINT message = 0;   // WM_MOUSEMOVE, WM_LBUTTONDOWN, ... WM_MOUSEHWHEEL
    UINT keys = 0;      // the MK_ flags
    int x = 0;
    int y = 0;
    int wheelDelta = 0;
    UINT xButton = 0;   // XBUTTON1 or XBUTTON2 for the X buttons
};

class OvWndEvents {
public:
    virtual ~OvWndEvents() = default;

    // Creation and destruction.
    virtual bool OnCreateMessage(CREATESTRUCTW*) { return true; }   // false fails the creation
    virtual bool OnDestroyMessage() { return false; }
    virtual bool OnNcDestroy() { return false; }
    // Size and position.
    virtual bool OnSize(UINT /*type*/, int /*width*/, int /*height*/) { return false; }
    virtual bool OnSizing(UINT /*edge*/, RECT*) { return false; }
    virtual bool OnMoving(UINT /*edge*/, RECT*) { return false; }
    virtual bool OnWindowPosChanging(WINDOWPOS*) { return false; }
    virtual bool OnWindowPosChanged(WINDOWPOS*) { return false; }
    virtual bool OnGetMinMaxInfo(MINMAXINFO*) { return false; }
    // Non-client area.
    virtual bool OnNcCalcSize(bool /*validRects*/, LPARAM, LRESULT&) { return false; }
    virtual bool OnNcHitTest(int /*screenX*/, int /*screenY*/, LRESULT&) { return false; }
    virtual bool OnNcActivate(bool /*active*/, LRESULT&) { return false; }
    virtual bool OnNcMouseMove(UINT /*hitTest*/, int /*screenX*/, int /*screenY*/) { return false; }
    // Activation, focus, enabling, showing.
    virtual bool OnActivate(UINT /*state*/, const OvWndPtr& /*other*/) { return false; }
    virtual bool OnActivateApp(bool /*active*/, DWORD /*thread*/) { return false; }
    virtual bool OnSetFocusMessage(HWND /*previous*/) { return false; }
    virtual bool OnKillFocusMessage(HWND /*next*/) { return false; }
    virtual bool OnEnable(bool /*enabled*/) { return false; }
    virtual bool OnShowWindow(bool /*shown*/, UINT /*status*/) { return false; }
    // Painting and closing.
    virtual bool OnPaintMessage() { return false; }
    virtual bool OnClose() { return false; }
    virtual bool OnQueryEndSession(LRESULT&) { return false; }
    virtual bool OnEndSession(bool /*ending*/) { return false; }
    // System state.
    virtual bool OnSysColorChange() { return false; }
    virtual bool OnDisplayChange(int /*bitsPerPixel*/, int /*width*/, int /*height*/) { return false; }
    virtual bool OnGetFont(LRESULT&) { return false; }
    virtual bool OnGetDlgCode(MSG*, LRESULT&) { return false; }
    virtual bool OnNotify(NMHDR*, LRESULT&) { return false; }
    virtual bool OnContextMenu(HWND, int /*screenX*/, int /*screenY*/) { return false; }
    // Keys.
    virtual bool OnKeyDown(UINT /*key*/, UINT /*flags*/) { return false; }
    virtual bool OnKeyUp(UINT /*key*/, UINT /*flags*/) { return false; }
    virtual bool OnChar(UINT /*character*/, UINT /*flags*/) { return false; }
    // Commands, timers, scrolling.
    virtual bool OnCommandMessage(UINT /*id*/, UINT /*code*/, HWND /*control*/) { return false; }
    virtual bool OnSysCommand(UINT /*command*/, int /*x*/, int /*y*/) { return false; }
    virtual bool OnHScroll(UINT /*code*/, int /*position*/, HWND /*bar*/) { return false; }
    virtual bool OnVScroll(UINT /*code*/, int /*position*/, HWND /*bar*/) { return false; }
    // Mouse.
    virtual bool OnMouseMove(const OvMouseEvent&) { return false; }
    virtual bool OnLButtonDown(const OvMouseEvent&) { return false; }
    virtual bool OnLButtonUp(const OvMouseEvent&) { return false; }
    virtual bool OnLButtonDblClk(const OvMouseEvent&) { return false; }
    virtual bool OnRButtonDown(const OvMouseEvent&) { return false; }
    virtual bool OnRButtonUp(const OvMouseEvent&) { return false; }
    virtual bool OnMButtonDown(const OvMouseEvent&) { return false; }
    virtual bool OnMButtonUp(const OvMouseEvent&) { return false; }
    virtual bool OnXButtonDown(const OvMouseEvent&) { return false; }
    virtual bool OnXButtonUp(const OvMouseEvent&) { return false; }
    virtual bool OnMouseWheel(const OvMouseEvent&) { return false; }
    virtual bool OnMouseHWheel(const OvMouseEvent&) { return false; }
    virtual bool OnCaptureChanged(HWND /*newCapture*/) { return false; }
    // Touch and pen.
    virtual bool OnGesture(WPARAM, LPARAM, LRESULT&) { return false; }
    virtual bool OnTouch(UINT /*inputs*/, HANDLE /*touchInput*/) { return false; }
    virtual bool OnTabletFlick(WPARAM, LPARAM, LRESULT&) { return false; }
    // Clipboard viewer chain.
    virtual bool OnDrawClipboard() { return false; }
    virtual bool OnChangeCbChain(HWND /*removed*/, HWND /*next*/) { return false; }
    // Power, devices, hot keys, application commands.
    virtual bool OnPowerBroadcast(UINT /*event*/, LPARAM, LRESULT&) { return false; }
    virtual bool OnDeviceChange(UINT /*event*/, LPARAM, LRESULT&) { return false; }
    virtual bool OnHotKey(int /*id*/, UINT /*modifiers*/, UINT /*key*/) { return false; }
    virtual bool OnAppCommand(HWND, UINT /*command*/, UINT /*device*/, UINT /*keys*/) { return false; }

    // The private command message (WM_APP + 1000): a command number and its argument.
    virtual bool OnCommand(WPARAM /*command*/, LPARAM /*argument*/) { return false; }

    // The toolkit's own events.
    virtual void OnLeftClick(int /*x*/, int /*y*/) {}
    virtual void OnLeftDoubleClick(int /*x*/, int /*y*/) {}
    virtual void OnLeftTripleClick(int /*x*/, int /*y*/) {}
    virtual void OnMiddleClick(int /*x*/, int /*y*/) {}
    virtual void OnRightClick(int /*x*/, int /*y*/) {}
    virtual void OnMouseLeave() {}
    virtual void OnSizeChanged(int /*width*/, int /*height*/) {}
};
