/*
 * Keeps a registry that maps system window handles to toolkit windows and routes their messages
 * through one shared window procedure. AttachWindow stores the toolkit window and the procedure it
 * replaces. WindowProcedure looks the handle up, passes the message to the toolkit window, and
 * detaches the handle on WM_NCDESTROY. CallPreviousProcedure forwards to the replaced procedure,
 * or to the default one. The message-loop helpers offer each queued message to the pre-translate
 * hooks of the target and its parents before normal dispatch. One mutex guards the registry and
 * focus state; procedures are swapped outside it. SetInstance must run before attached windows get
 * messages, or they fall through to DefWindowProcW.
 */
#include "Product/OvTools/WindowServices.h"

#include "Core/Text/OvStringFormat.h"
#include "Product/OvTools/LogFile.h"

namespace {
// Read by the static WindowProcedure, which has no object of its own.
WindowServices* instance = nullptr;
}

WindowServices* WindowServices::Instance() { return instance; }
void WindowServices::SetInstance(WindowServices* services) { instance = services; }

int WindowServices::GetDpi()
{
    // Measured once and cached, so later changes to the screen DPI are not seen. A failed device
    // context or a non-positive reading falls back to 96.
    if (dpi_ == 0) {
        HDC screen = GetDC(nullptr);
        dpi_ = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen) ReleaseDC(nullptr, screen);
        if (dpi_ <= 0) dpi_ = 96;
        log_.Log(L"OvWindowServices::GetDpi", OvFormat(L"Screen DPI %d", dpi_));
    }
    return dpi_;
}

int WindowServices::ScalePixels(int value)
{
    // MulDiv rounds instead of truncating. For example, 10 pixels at 144 DPI give 10 * 144 / 96 =
    // 15.
    return MulDiv(value, GetDpi(), 96);
}

bool WindowServices::AttachWindow(HWND handle, IOvToolkitWindow* window)
{
    if (!handle || !window) return false;
    // The current procedure is read before the lock and is compared against our own procedure.
    // This keeps a second attach from recording WindowProcedure as its own predecessor, which
    // would make CallPreviousProcedure call itself.
    WNDPROC current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(handle, GWLP_WNDPROC));
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Attaching a handle that is already registered overwrites its entry.
        Entry& entry = windows_[handle];
        entry.window = window;
        // A class whose procedure is ours already has no previous procedure of its own.
        entry.previous = current == &WindowProcedure ? nullptr : current;
    }
    if (current != &WindowProcedure)
        SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProcedure));
    return true;
}

void WindowServices::DetachWindow(HWND handle)
{
    // The entry is copied out and erased under the lock, but the procedure is restored after the
    // lock is released. Restoring it makes the window send messages, which may re-enter these
    // locked methods.
    Entry entry;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = windows_.find(handle);
        if (it == windows_.end()) return;
        entry = it->second;
        windows_.erase(it);
    }
    // With no recorded predecessor, our procedure stays installed. Messages for the now-unknown
    // handle then go to DefWindowProcW.
    if (entry.previous && IsWindow(handle))
        SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(entry.previous));
}

// Returns a copy of the entry, so callers never hold a reference into the map after the lock is
// gone.
bool WindowServices::Lookup(HWND handle, Entry& entry)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto it = windows_.find(handle);
    if (it == windows_.end()) return false;
    entry = it->second;
    return true;
}

IOvToolkitWindow* WindowServices::FindWindow(HWND handle)
{
    Entry entry;
    return Lookup(handle, entry) ? entry.window : nullptr;
}

LRESULT WindowServices::CallPreviousProcedure(HWND handle, UINT message, WPARAM first, LPARAM second)
{
    Entry entry;
    // Without an entry or a predecessor, the message gets default handling.
    if (Lookup(handle, entry) && entry.previous)
        return CallWindowProcW(entry.previous, handle, message, first, second);
    return DefWindowProcW(handle, message, first, second);
}

void WindowServices::SetFocusWindow(IOvToolkitWindow* window)
{
    std::lock_guard<std::mutex> guard(lock_);
    focus_ = window;
}

IOvToolkitWindow* WindowServices::GetFocusWindow()
{
    std::lock_guard<std::mutex> guard(lock_);
    return focus_;
}

// Only registry entries and the focus are dropped. Each window procedure is left as it is, so
// later messages reach DefWindowProcW through WindowProcedure.
void WindowServices::ForgetWindow(IOvToolkitWindow* window)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (focus_ == window) focus_ = nullptr;
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (it->second.window == window)
            it = windows_.erase(it);
        else
            ++it;
    }
}

bool WindowServices::GetMessage(MSG& message)
{
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    // GetMessageW returns 0 for WM_QUIT and -1 on error; both end the loop here.
    return got > 0;
}

void WindowServices::DispatchMessage(MSG& message)
{
    // Offered to the toolkit windows from the target upwards; the first that takes it ends it.
    for (HWND window = message.hwnd; window; window = GetAncestor(window, GA_PARENT)) {
        // The walk stops below the desktop, so only the target and its ancestors are asked.
        if (window == GetDesktopWindow()) break;
        IOvToolkitWindow* toolkit = FindWindow(window);
        if (toolkit && toolkit->PreTranslateMessage(message)) return;
        // A hook may destroy the target window; once it is gone, nothing is dispatched.
        if (!IsWindow(message.hwnd)) return;
    }
    TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

bool WindowServices::PumpPendingMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // WM_QUIT is posted again so the outer GetMessage loop also sees it and ends with the
            // same exit code.
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        DispatchMessage(message);
    }
    return true;
}

bool WindowServices::OfferDoubleClick(HWND, int, int)
{
    // Double clicks are left to the toolkit's own click counting.
    return false;
}

LRESULT CALLBACK WindowServices::WindowProcedure(HWND handle, UINT message, WPARAM first, LPARAM second)
{
    WindowServices* services = instance;
    Entry entry;
    // Handles without a registered toolkit window get default handling.
    if (!services || !services->Lookup(handle, entry) || !entry.window)
        return DefWindowProcW(handle, message, first, second);
    const LRESULT result = entry.window->HandleWindowMessage(handle, message, first, second);
    // Detaching after the handler has run lets it still see its own entry during WM_NCDESTROY, the
    // last message a window receives.
    if (message == WM_NCDESTROY) services->DetachWindow(handle);
    return result;
}
