/*
 * Gives a toolkit object its own system window and feeds that window's messages back into the
 * object. Create installs a hook on the current thread under a recursive lock, so the new handle
 * is attached to this object before its creation messages arrive. HandleWindowMessage answers the
 * identity message and client-area accessibility requests, offers each message to callbacks, then
 * Route looks it up in a fixed table that unpacks its parameters into a handler call; unhandled
 * messages go to DefaultProcessing. WM_NCDESTROY always ends with the object forgotten and marked
 * destroyed, and delete probes around outward calls let a handler delete the object, after which
 * only saved locals are used.
 */
#include "Toolkit/OvSystemWnd.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Toolkit/OvAccessible.h"
#include "Toolkit/OvControlWnd.h"
#include "Toolkit/OvGraphicalApp.h"
#include "Toolkit/OvWndDeleteProbe.h"

#include <oleacc.h>
#include <windowsx.h>

#include <mutex>

namespace {

// The object whose system window is being created, attached by the creation hook.
std::recursive_mutex& CreationLock()
{
    // Recursive because CreateWindowExW sends WM_CREATE synchronously, and a handler there may
    // create child windows, re-entering Create on the same thread while the lock is held.
    static std::recursive_mutex lock;
    return lock;
}
OvSystemWnd* pendingWindow = nullptr;
// The hook installed by the innermost running Create; each Create saves the outer pair and
// restores it afterwards.
HHOOK creationHook = nullptr;

LRESULT CALLBACK CreationHook(int code, WPARAM first, LPARAM second)
{
    // HCBT_CREATEWND arrives before the new window receives its creation messages, with its handle
    // in first. Clearing pendingWindow first means only the first window created under this Create
    // is attached; a window created later under the same hook is left alone unless its own Create
    // set pendingWindow again.
    if (code == HCBT_CREATEWND && pendingWindow) {
        OvSystemWnd* window = pendingWindow;
        pendingWindow = nullptr;
        window->AttachCreated(reinterpret_cast<HWND>(first));
    }
    return CallNextHookEx(nullptr, code, first, second);
}

OvMouseEvent MouseEvent(UINT message, WPARAM first, LPARAM second, HWND window)
{
    OvMouseEvent event;
    event.message = message;
    event.keys = GET_KEYSTATE_WPARAM(first);
    // GET_X_LPARAM keeps the sign, so positions left of or above the client area, seen while the
    // mouse is captured, come out negative.
    event.x = GET_X_LPARAM(second);
    event.y = GET_Y_LPARAM(second);
    if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) {
        // Wheel positions come in screen coordinates.
        POINT point = {event.x, event.y};
        ScreenToClient(window, &point);
        event.x = point.x;
        event.y = point.y;
        event.wheelDelta = GET_WHEEL_DELTA_WPARAM(first);
    }
    if (message == WM_XBUTTONDOWN || message == WM_XBUTTONUP) event.xButton = GET_XBUTTON_WPARAM(first);
    return event;
}

// The message table: each system message and the event it becomes. A handler returns true when
// the message was handled (with its result in r); otherwise the default processing follows.
using W = OvSystemWnd&;
using Handler = bool (*)(W w, WPARAM a, LPARAM b, LRESULT& r);
struct MessageEntry {
    UINT message;
    Handler handle;
};

// Mouse messages are always reported as handled, so none reaches the default procedure.
bool Mouse(W w, UINT message, WPARAM a, LPARAM b)
{
    w.DispatchMouse(MouseEvent(message, a, b, w.GetHandle()));
    return true;
}

// Entries that set r to TRUE before calling use it only when the handler returns true; the
// X-button entries always do, through Mouse. WM_CREATE turns a failed OnCreateMessage into -1,
// which makes CreateWindowExW fail and destroy the window. WM_SHOWWINDOW updates the visible flag
// before its handler runs, and keys and timers are always handled.
const MessageEntry kMessageTable[] = {
    {WM_CREATE, [](W w, WPARAM, LPARAM b, LRESULT& r) { r = w.OnCreateMessage(reinterpret_cast<CREATESTRUCTW*>(b)) ? 0 : -1; return true; }},
    {WM_DESTROY, [](W w, WPARAM, LPARAM, LRESULT&) { return w.OnDestroyMessage(); }},
    {WM_NCDESTROY, [](W w, WPARAM, LPARAM, LRESULT&) { return w.OnNcDestroy(); }},
    {WM_SIZE, [](W w, WPARAM a, LPARAM b, LRESULT&) { return w.OnSize(static_cast<UINT>(a), LOWORD(b), HIWORD(b)); }},
    {WM_SIZING, [](W w, WPARAM a, LPARAM b, LRESULT& r) { r = TRUE; return w.OnSizing(static_cast<UINT>(a), reinterpret_cast<RECT*>(b)); }},
    {WM_MOVING, [](W w, WPARAM a, LPARAM b, LRESULT& r) { r = TRUE; return w.OnMoving(static_cast<UINT>(a), reinterpret_cast<RECT*>(b)); }},
    {WM_WINDOWPOSCHANGING, [](W w, WPARAM, LPARAM b, LRESULT&) { return w.OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(b)); }},
    {WM_WINDOWPOSCHANGED, [](W w, WPARAM, LPARAM b, LRESULT&) { return w.OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(b)); }},
    {WM_GETMINMAXINFO, [](W w, WPARAM, LPARAM b, LRESULT&) { return w.OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(b)); }},
    {WM_NCCALCSIZE, [](W w, WPARAM a, LPARAM b, LRESULT& r) { return w.OnNcCalcSize(a != 0, b, r); }},
    {WM_NCHITTEST, [](W w, WPARAM, LPARAM b, LRESULT& r) { return w.OnNcHitTest(GET_X_LPARAM(b), GET_Y_LPARAM(b), r); }},
    {WM_NCACTIVATE, [](W w, WPARAM a, LPARAM, LRESULT& r) { return w.OnNcActivate(a != 0, r); }},
    {WM_NCMOUSEMOVE, [](W w, WPARAM a, LPARAM b, LRESULT&) { return w.OnNcMouseMove(static_cast<UINT>(a), GET_X_LPARAM(b), GET_Y_LPARAM(b)); }},
    {WM_ACTIVATE, [](W w, WPARAM a, LPARAM b, LRESULT&) { return w.OnActivate(LOWORD(a), OvWndPtr(reinterpret_cast<HWND>(b))); }},
    {WM_ACTIVATEAPP, [](W w, WPARAM a, LPARAM b, LRESULT&) { return w.OnActivateApp(a != 0, static_cast<DWORD>(b)); }},
    {WM_SETFOCUS, [](W w, WPARAM a, LPARAM, LRESULT&) { return w.OnSetFocusMessage(reinterpret_cast<HWND>(a)); }},
    {WM_KILLFOCUS, [](W w, WPARAM a, LPARAM, LRESULT&) { return w.OnKillFocusMessage(reinterpret_cast<HWND>(a)); }},
    {WM_ENABLE, [](W w, WPARAM a, LPARAM, LRESULT&) { return w.OnEnable(a != 0); }},
    {WM_SHOWWINDOW, [](W w, WPARAM a, LPARAM b, LRESULT&) { w.SetVisibleFlag(a != 0); return w.OnShowWindow(a != 0, static_cast<UINT>(b)); }},
    {WM_PAINT, [](W w, WPARAM, LPARAM, LRESULT&) { return w.OnPaintMessage(); }},
    {WM_CLOSE, [](W w, WPARAM, LPARAM, LRESULT&) { return w.OnClose(); }},
    {WM_QUERYENDSESSION, [](W w, WPARAM, LPARAM, LRESULT& r) { return w.OnQueryEndSession(r); }},
    {WM_ENDSESSION, [](W w, WPARAM a, LPARAM, LRESULT&) { return w.OnEndSession(a != 0); }},
    {WM_SYSCOLORCHANGE, [](W w, WPARAM, LPARAM, LRESULT&) { return w.OnSysColorChange(); }},
    {WM_DISPLAYCHANGE, [](W w, WPARAM a, LPARAM b, LRESULT&) { return w.OnDisplayChange(static_cast<int>(a), LOWORD(b), HIWORD(b)); }},
    {WM_GETFONT, [](W w, WPARAM, LPARAM, LRESULT& r) { return w.OnGetFont(r); }},
    {WM_GETDLGCODE, [](W w, WPARAM, LPARAM b, LRESULT& r) { return w.OnGetDlgCode(reinterpret_cast<MSG*>(b), r); }},
    {WM_NOTIFY, [](W w, WPARAM, LPARAM b, LRESULT& r) { return w.OnNotify(reinterpret_cast<NMHDR*>(b), r); }},
    {WM_CONTEXTMENU, [](W w, WPARAM a, LPARAM b, LRESULT&) { return w.OnContextMenu(reinterpret_cast<HWND>(a), GET_X_LPARAM(b), GET_Y_LPARAM(b)); }},
    {WM_KEYDOWN, [](W w, WPARAM a, LPARAM b, LRESULT&) { w.DispatchKey(WM_KEYDOWN, static_cast<UINT>(a), static_cast<UINT>(b)); return true; }},
    {WM_KEYUP, [](W w, WPARAM a, LPARAM b, LRESULT&) { w.DispatchKey(WM_KEYUP, static_cast<UINT>(a), static_cast<UINT>(b)); return true; }},
    {WM_CHAR, [](W w, WPARAM a, LPARAM b, LRESULT&) { w.DispatchKey(WM_CHAR, static_cast<UINT>(a), static_cast<UINT>(b)); return true; }},
    {WM_COMMAND, [](W w, WPARAM a, LPARAM b, LRESULT&) { return w.OnCommandMessage(LOWORD(a), HIWORD(a), reinterpret_cast<HWND>(b)); }},
    {WM_SYSCOMMAND, [](W w, WPARAM a, LPARAM b, LRESULT&) { return w.OnSysCommand(static_cast<UINT>(a), GET_X_LPARAM(b), GET_Y_LPARAM(b)); }},
    {WM_TIMER, [](W w, WPARAM a, LPARAM, LRESULT&) { w.DispatchTimer(static_cast<UINT>(a)); return true; }},
    {WM_HSCROLL, [](W w, WPARAM a, LPARAM b, LRESULT&) { return w.OnHScroll(LOWORD(a), static_cast<short>(HIWORD(a)), reinterpret_cast<HWND>(b)); }},
    {WM_VSCROLL, [](W w, WPARAM a, LPARAM b, LRESULT&) { return w.OnVScroll(LOWORD(a), static_cast<short>(HIWORD(a)), reinterpret_cast<HWND>(b)); }},
    {WM_MOUSEMOVE, [](W w, WPARAM a, LPARAM b, LRESULT&) { return Mouse(w, WM_MOUSEMOVE, a, b); }},
    {WM_LBUTTONDOWN, [](W w, WPARAM a, LPARAM b, LRESULT&) { return Mouse(w, WM_LBUTTONDOWN, a, b); }},
    {WM_LBUTTONUP, [](W w, WPARAM a, LPARAM b, LRESULT&) { return Mouse(w, WM_LBUTTONUP, a, b); }},
    {WM_LBUTTONDBLCLK, [](W w, WPARAM a, LPARAM b, LRESULT&) { return Mouse(w, WM_LBUTTONDBLCLK, a, b); }},
    {WM_RBUTTONDOWN, [](W w, WPARAM a, LPARAM b, LRESULT&) { return Mouse(w, WM_RBUTTONDOWN, a, b); }},
    {WM_RBUTTONUP, [](W w, WPARAM a, LPARAM b, LRESULT&) { return Mouse(w, WM_RBUTTONUP, a, b); }},
    {WM_MBUTTONDOWN, [](W w, WPARAM a, LPARAM b, LRESULT&) { return Mouse(w, WM_MBUTTONDOWN, a, b); }},
    {WM_MBUTTONUP, [](W w, WPARAM a, LPARAM b, LRESULT&) { return Mouse(w, WM_MBUTTONUP, a, b); }},
    {WM_XBUTTONDOWN, [](W w, WPARAM a, LPARAM b, LRESULT& r) { r = TRUE; return Mouse(w, WM_XBUTTONDOWN, a, b); }},
    {WM_XBUTTONUP, [](W w, WPARAM a, LPARAM b, LRESULT& r) { r = TRUE; return Mouse(w, WM_XBUTTONUP, a, b); }},
    {WM_MOUSEWHEEL, [](W w, WPARAM a, LPARAM b, LRESULT&) { return Mouse(w, WM_MOUSEWHEEL, a, b); }},
    {WM_MOUSEHWHEEL, [](W w, WPARAM a, LPARAM b, LRESULT&) { return Mouse(w, WM_MOUSEHWHEEL, a, b); }},
    {WM_CAPTURECHANGED, [](W w, WPARAM, LPARAM b, LRESULT&) { return w.OnCaptureChanged(reinterpret_cast<HWND>(b)); }},
    {WM_GESTURE, [](W w, WPARAM a, LPARAM b, LRESULT& r) { return w.OnGesture(a, b, r); }},
    {WM_TOUCH, [](W w, WPARAM a, LPARAM b, LRESULT&) { return w.OnTouch(LOWORD(a), reinterpret_cast<HANDLE>(b)); }},
    {0x02CB /* WM_TABLET_FLICK */, [](W w, WPARAM a, LPARAM b, LRESULT& r) { return w.OnTabletFlick(a, b, r); }},
    {WM_DRAWCLIPBOARD, [](W w, WPARAM, LPARAM, LRESULT&) { return w.OnDrawClipboard(); }},
    {WM_CHANGECBCHAIN, [](W w, WPARAM a, LPARAM b, LRESULT&) { return w.OnChangeCbChain(reinterpret_cast<HWND>(a), reinterpret_cast<HWND>(b)); }},
    {WM_POWERBROADCAST, [](W w, WPARAM a, LPARAM b, LRESULT& r) { r = TRUE; return w.OnPowerBroadcast(static_cast<UINT>(a), b, r); }},
    {WM_DEVICECHANGE, [](W w, WPARAM a, LPARAM b, LRESULT& r) { r = TRUE; return w.OnDeviceChange(static_cast<UINT>(a), b, r); }},
    {WM_HOTKEY, [](W w, WPARAM a, LPARAM b, LRESULT&) { return w.OnHotKey(static_cast<int>(a), LOWORD(b), HIWORD(b)); }},
    {WM_APPCOMMAND, [](W w, WPARAM a, LPARAM b, LRESULT& r) { r = TRUE; return w.OnAppCommand(reinterpret_cast<HWND>(a), GET_APPCOMMAND_LPARAM(b), GET_DEVICE_LPARAM(b), GET_KEYSTATE_LPARAM(b)); }},
    {OvSystemWnd::kPostedCommandMessage, [](W w, WPARAM a, LPARAM b, LRESULT&) { w.OnCommand(a, b); return true; }},
};

// A linear scan from the top, so the first entry for a message wins and each lookup costs up to
// the table's length.
const MessageEntry* FindEntry(UINT message)
{
    for (const MessageEntry& entry : kMessageTable)
        if (entry.message == message) return &entry;
    return nullptr;
}

}  // namespace

OvSystemWnd::~OvSystemWnd()
{
    // IsWindow skips a handle the system has already destroyed; the accessible object is cut off
    // from this window before this window's reference to it is released.
    if (handle_ && IsWindow(handle_)) DestroyWindow(handle_);
    if (accessible_) {
        accessible_->Disconnect();
        accessible_->Release();
    }
}

bool OvSystemWnd::Create(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style,
                         const RECT& rect, OvWnd* parent, UINT id, bool registerClass, HWND owner)
{
    // An object holds one live window at a time; a second Create fails rather than replacing it.
    if (handle_ && IsWindow(handle_)) return false;
    IOvWindowServices* services = GetWindowServices();
    if (!services) {
        OvLogWrite(L"OvSystemWnd::Create", L"No window services: the tools library is not loaded");
        return false;
    }
    // The caller's thread and process are recorded because CreateWindowExW makes the window belong
    // to the calling thread.
    thread_ = GetCurrentThreadId();
    process_ = GetCurrentProcessId();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    OvString windowClass(className);
    if (registerClass) {
        WNDCLASSEXW existing = {};
        existing.cbSize = sizeof existing;
        // The class is registered only when this module does not have it yet, so later windows of
        // the same name reuse the first registration and its window procedure.
        if (!GetClassInfoExW(instance, className, &existing)) {
            WNDCLASSEXW wc = {};
            wc.cbSize = sizeof wc;
            wc.style = 0;
            wc.lpfnWndProc = services->GetWindowProcedure();
            wc.hInstance = instance;
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            wc.lpszClassName = className;
            if (RegisterClassExW(&wc)) {
                OvGraphicalApp::RecordWindowClass(className);
            } else {
                OvLogReport(L"OvSystemWnd::Create", L"Cannot register the window class %s (error %d); using STATIC",
                            className, static_cast<int64_t>(GetLastError()));
                windowClass = L"STATIC";
            }
        }
    }
    parent_ = parent;
    // Set before creation because the window's procedure already runs inside CreateWindowExW.
    state_ = kCreating;
    HWND parentHandle = parent ? parent->GetHandle() : owner;
    HWND created = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(CreationLock());
        OvSystemWnd* outer = pendingWindow;
        HHOOK outerHook = creationHook;
        pendingWindow = this;
        creationHook = SetWindowsHookExW(WH_CBT, &CreationHook, nullptr, GetCurrentThreadId());
        OvWndDeleteProbe probe(this);
        // The id travels in the menu parameter only for child windows; for a top-level window that
        // parameter would be read as a menu handle.
        created = CreateWindowExW(exStyle, windowClass, title, style, rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, parentHandle,
                                  (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr,
                                  instance, nullptr);
        // Only this Create's hook is removed, and the outer Create's pending window and hook are
        // put back so a creation still running further out attaches as before.
        if (creationHook) UnhookWindowsHookEx(creationHook);
        if (pendingWindow == this) pendingWindow = nullptr;
        pendingWindow = outer;
        creationHook = outerHook;
        // If a creation handler deleted this object, no member may be touched, so the call returns
        // at once.
        if (probe.Fired()) return false;
    }
    if (!created) {
        OvLogReport(L"OvSystemWnd::Create", L"CreateWindowEx of class %s failed (error %d)", windowClass.c_str(),
                    static_cast<int64_t>(GetLastError()));
        // A window destroyed during creation, for example after OnCreate failed, has already
        // reached kDestroyed through WM_NCDESTROY and keeps it; otherwise the object returns to
        // kNotCreated and may be created again.
        if (state_ != kDestroyed) state_ = kNotCreated;
        handle_ = nullptr;
        return false;
    }
    visible_ = (style & WS_VISIBLE) != 0;
    // A transparent window is made layered with constant alpha 254; SetLayeredWindowAttributes is
    // looked up at run time and the step is skipped when it is not found.
    if (exStyle & WS_EX_TRANSPARENT) {
        using SetLayered = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
        auto setLayered = reinterpret_cast<SetLayered>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetLayeredWindowAttributes")));
        if (setLayered) {
            SetExStyle(GetExStyle() | WS_EX_LAYERED);
            setLayered(handle_, 0, 254, LWA_ALPHA);
        }
    }
    return true;
}

void OvSystemWnd::AttachCreated(HWND handle)
{
    handle_ = handle;
    // The handle is set even without window services; only the registry entry is skipped then.
    if (IOvWindowServices* services = GetWindowServices()) services->AttachWindow(handle, this);
}

bool OvSystemWnd::Attach(HWND handle)
{
    IOvWindowServices* services = GetWindowServices();
    // Refuses without services, for a null handle, or while this object still holds a live window.
    if (!services || !handle || (handle_ && IsWindow(handle_))) return false;
    handle_ = handle;
    // Thread and process are taken from the window itself, which may belong to another thread than
    // the caller.
    thread_ = GetWindowThreadProcessId(handle, &process_);
    state_ = kAttached;
    return services->AttachWindow(handle, this);
}

OvWnd* OvSystemWnd::LiveToolkitWindow(HWND handle)
{
    if (!handle || !IsWindow(handle)) return nullptr;
    IOvWindowServices* services = GetWindowServices();
    // Two checks: the handle must be in the services' registry, and the window must answer
    // kAnswerObjectMessage with that same object, so an entry whose handle now belongs to a window
    // answering otherwise yields null. SendMessageW waits until the window's thread answers.
    OvWnd* registered = services ? dynamic_cast<OvWnd*>(services->FindWindow(handle)) : nullptr;
    if (!registered) return nullptr;
    const LRESULT answer = ::SendMessageW(handle, kAnswerObjectMessage, 0, 0);
    return answer == reinterpret_cast<LRESULT>(registered) ? registered : nullptr;
}

void OvSystemWnd::SetIcons(HICON large, HICON small)
{
    if (!handle_) return;
    ::SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    ::SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    // The previous large icon is destroyed when it is replaced; the new one is kept until the next
    // call.
    if (largeIcon_ && largeIcon_ != large) DestroyIcon(largeIcon_);
    largeIcon_ = large;
    smallIcon_ = small;
}

OvAccessible* OvSystemWnd::Accessible()
{
    // Made on first request and reused until the destructor releases it.
    if (!accessible_) accessible_ = new OvAccessible(this);
    return accessible_;
}

LRESULT OvSystemWnd::DefaultProcessing(UINT message, WPARAM first, LPARAM second)
{
    IOvWindowServices* services = GetWindowServices();
    // A window whose procedure the services replaced gets its previous procedure; otherwise
    // DefWindowProcW answers, and without a handle the answer is 0.
    if (services && handle_) return services->CallPreviousProcedure(handle_, message, first, second);
    return handle_ ? DefWindowProcW(handle_, message, first, second) : 0;
}

LRESULT OvSystemWnd::HandleWindowMessage(HWND window, UINT message, WPARAM first, LPARAM second)
{
    // Adopts the handle from the first message when the hook attached none.
    if (!handle_) handle_ = window;
    // Cast to OvWnd* so the answer equals the OvWnd pointer the registry yields, which
    // LiveToolkitWindow compares it with.
    if (message == kAnswerObjectMessage) return reinterpret_cast<LRESULT>(static_cast<OvWnd*>(this));
    // Requests arriving before WM_CREATE was handled, or once destruction started, fall through to
    // the normal routing.
    if (message == WM_GETOBJECT && static_cast<LONG>(second) == OBJID_CLIENT && state_ == kCreated)
        return LresultFromObject(IID_IAccessible, first, Accessible());

    OvWndDeleteProbe probe(this);
    LRESULT result = 0;
    // Callbacks see the message first and can consume it with their own result.
    if (QueryCallbacks(static_cast<int>(message), first, second, result)) return result;
    // If a callback deleted this object, DefWindowProcW is called with the window argument, since
    // no member can be used.
    if (probe.Fired()) return DefWindowProcW(window, message, first, second);
    return Route(message, first, second);
}

LRESULT OvSystemWnd::Route(UINT message, WPARAM first, LPARAM second)
{
    // The handle is copied first because a handler may delete this object.
    HWND window = handle_;
    LRESULT result = 0;
    bool handled = false;
    if (const MessageEntry* entry = FindEntry(message)) {
        OvWndDeleteProbe probe(this);
        handled = entry->handle(*this, first, second, result);
        // After a deletion only the handler's own result or DefWindowProcW is used, and the
        // WM_NCDESTROY cleanup below is skipped.
        if (probe.Fired()) return handled ? result : DefWindowProcW(window, message, first, second);
    }
    // Runs whatever the table handler returned: the default procedure first, while the handle is
    // still valid, then the accessible object is cut off, the registry forgets this object and the
    // state becomes kDestroyed, with handle_ cleared so Create may run again.
    if (message == WM_NCDESTROY) {
        const LRESULT own = DefaultProcessing(message, first, second);
        if (accessible_) accessible_->Disconnect();
        if (IOvWindowServices* services = GetWindowServices()) services->ForgetWindow(this);
        handle_ = nullptr;
        SetState(kDestroyed);
        return own;
    }
    return handled ? result : DefaultProcessing(message, first, second);
}

bool OvSystemWnd::OnCreateMessage(CREATESTRUCTW*)
{
    // kCreated is set before OnCreate so accessibility requests during it are served; a failed
    // OnCreate puts the state back to kCreating, and WM_CREATE then returns -1.
    state_ = kCreated;
    instance_ = GetModuleHandleW(nullptr);
    OvWndDeleteProbe probe(this);
    const bool ok = OnCreate();
    if (probe.Fired()) return false;
    if (!ok) state_ = kCreating;
    return ok;
}

bool OvSystemWnd::OnDestroyMessage()
{
    // Returns false so the default procedure still handles WM_DESTROY after OnDestroy.
    state_ = kDestroying;
    OnDestroy();
    return false;
}

bool OvSystemWnd::OnNcDestroy()
{
    // The cleanup for this message is done in Route, after the default procedure.
    return false;
}

bool OvSystemWnd::OnSetFocusMessage(HWND)
{
    // A windowless control inside keeps the focus it had; otherwise the window itself has it.
    IOvWindowServices* services = GetWindowServices();
    if (!services) return false;
    OvWnd* focus = dynamic_cast<OvWnd*>(services->GetFocusWindow());
    // When the registered focus is this window or a windowless control inside it, that control is
    // repainted and announced to accessibility clients with its own id, and the registry stays as
    // it was.
    if (focus == this || (focus && IsAncestorOf(focus))) {
        if (focus != this) {
            focus->Invalidate();
            if (auto* control = dynamic_cast<OvControlWnd*>(focus))
                NotifyWinEvent(EVENT_OBJECT_FOCUS, handle_, OBJID_CLIENT, control->AccId());
        }
        return false;
    }
    // Otherwise this window takes the registry, and the former holder, if any, is told it lost the
    // focus.
    services->SetFocusWindow(this);
    if (focus) focus->OnFocusChanged(false);
    return false;
}

bool OvSystemWnd::OnKillFocusMessage(HWND)
{
    // The window's own focus leaves the registry; a control inside keeps it for the window's return.
    IOvWindowServices* services = GetWindowServices();
    if (services && services->GetFocusWindow() == static_cast<IOvToolkitWindow*>(this)) services->SetFocusWindow(nullptr);
    return false;
}

bool OvSystemWnd::OnGetDlgCode(MSG*, LRESULT&)
{
    return false;
}

bool OvSystemWnd::PreTranslateMessage(MSG& message)
{
    // Only key presses are navigated; GetKeyState is negative while a key is down, and it reflects
    // the state as of this message, not the current hardware state.
    if (message.message != WM_KEYDOWN) return false;
    return Navigate(static_cast<UINT>(message.wParam), GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0);
}
