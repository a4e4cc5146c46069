/*
 * Shows a topmost wait window with a text, a progress line, a progress bar and an optional Cancel
 * button, on its own thread started by the constructor. The thread waits delay_ milliseconds and
 * shows nothing if Destroy comes first; otherwise it runs the window's message loop until Destroy
 * posts the close message. SetProgress and Destroy run on other threads and reach the window only
 * by posted messages. lock_ guards window_, the progress values and the event check. Destroy waits
 * for the thread and then deletes the object, so it must be the last call.
 */
#include "Product/OvTools/WaitMessageWindow.h"

#include "Core/Text/OvStringFormat.h"
#include "Product/OvTools/LogFile.h"

#include <commctrl.h>

namespace {

constexpr UINT kProgressMessage = WM_APP + 1;
constexpr UINT kCloseMessage = WM_APP + 2;
constexpr int kWidth = 420, kHeight = 170;

}  // namespace

WaitMessageWindow::WaitMessageWindow(LogFile& log, const wchar_t* title, const wchar_t* text, int delay, bool cancellable,
                         IOvWaitMessageCallback* callback)
    : log_(log), title_(title ? title : L""), text_(text ? text : L""), delay_(delay < 0 ? 0 : delay),
      cancellable_(cancellable), callback_(callback)
{
    InitializeCriticalSection(&lock_);
    destroyEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The thread starts at once and reads the fields set above. When it cannot start, Destroy
    // skips the wait and no window ever shows.
    thread_ = CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr);
    if (!thread_)
        log_.Log(L"WaitMessageWindow::Create", OvFormat(L"No thread for the wait message (error %d)",
                                                  static_cast<int64_t>(GetLastError())));
}

WaitMessageWindow::~WaitMessageWindow()
{
    // This runs from Destroy after the thread has ended, so nothing still uses the event or the
    // lock.
    if (destroyEvent_) CloseHandle(destroyEvent_);
    DeleteCriticalSection(&lock_);
}

void WaitMessageWindow::Destroy()
{
    EnterCriticalSection(&lock_);
    // Setting the event under the lock pairs with Run's check: either Run sees the event, or
    // window_ is already set and the close message is posted.
    SetEvent(destroyEvent_);
    if (window_) PostMessageW(window_, kCloseMessage, 0, 0);
    LeaveCriticalSection(&lock_);
    if (thread_) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    // The object is gone after this, and delete this requires that it was made with new.
    delete this;
}

void WaitMessageWindow::SetProgress(const wchar_t* text, int percent)
{
    EnterCriticalSection(&lock_);
    progressText_ = text ? text : L"";
    // A negative percent keeps the previous one, and values above 100 become 100: 150 shows 100,
    // while -1 leaves the bar as it was. The text is always replaced.
    if (percent >= 0) percent_ = percent > 100 ? 100 : percent;
    // Before the window exists nothing is posted, and Run shows the stored values when the window
    // opens.
    if (window_) PostMessageW(window_, kProgressMessage, 0, 0);
    LeaveCriticalSection(&lock_);
}

DWORD WINAPI WaitMessageWindow::ThreadMain(void* self)
{
    static_cast<WaitMessageWindow*>(self)->Run();
    return 0;
}

void WaitMessageWindow::Run()
{
    // Destroy within the delay ends the thread with no window: with a delay of 500 and Destroy
    // after 200 ms, nothing is shown.
    if (WaitForSingleObject(destroyEvent_, static_cast<DWORD>(delay_)) == WAIT_OBJECT_0) return;

    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_WAIT);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);   // fails harmlessly when registered before

    // This centres the window on the primary screen.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    // this travels as the creation parameter so that WindowProc can store it at WM_NCCREATE,
    // before the controls are made at WM_CREATE.
    HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_DLGMODALFRAME, kClassName, title_.c_str(),
                                  WS_POPUP | WS_CAPTION, x, y, kWidth, kHeight, nullptr, nullptr, instance, this);
    if (!window) {
        log_.Log(L"WaitMessageWindow::Show",
                 OvFormat(L"The wait message cannot be created (error %d)", static_cast<int64_t>(GetLastError())));
        return;
    }
    EnterCriticalSection(&lock_);
    window_ = window;
    // Destroy may have run after the delay but before window_ was set, when it could post nothing;
    // checking the event under the same lock catches that case.
    const bool destroyed = WaitForSingleObject(destroyEvent_, 0) == WAIT_OBJECT_0;
    LeaveCriticalSection(&lock_);
    if (!destroyed) {
        log_.Log(L"WaitMessageWindow::Show", OvFormat(L"\"%s\": %s", title_.c_str(), text_.c_str()));
        // This shows progress that was stored before the window existed.
        ShowProgress();
        // SW_SHOWNOACTIVATE leaves the focus where it was.
        ShowWindow(window, SW_SHOWNOACTIVATE);
        UpdateWindow(window);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            // The close message is posted to this window, so it is caught here before dispatch and
            // ends the loop.
            if (msg.message == kCloseMessage && msg.hwnd == window) break;
            // IsDialogMessageW gives the window dialog keyboard handling; Esc, for example,
            // arrives as IDCANCEL.
            if (!IsDialogMessageW(window, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
    EnterCriticalSection(&lock_);
    // window_ is cleared before the window goes, so SetProgress and Destroy stop posting to it.
    window_ = nullptr;
    LeaveCriticalSection(&lock_);
    DestroyWindow(window);
}

void WaitMessageWindow::CreateControls(HWND window)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    auto add = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id) {
        HWND control = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, window,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    };
    add(L"STATIC", text_.c_str(), SS_LEFT, 12, 10, kWidth - 30, 20, kTextId);
    // SS_PATHELLIPSIS shortens a long progress text inside the path instead of clipping its end.
    add(L"STATIC", L"", SS_LEFT | SS_PATHELLIPSIS, 12, 34, kWidth - 30, 20, kProgressTextId);
    add(PROGRESS_CLASSW, L"", 0, 12, 58, kWidth - 30, 16, kProgressBarId);
    // Without cancellable_ there is no button, and the IDCANCEL handling below does nothing.
    if (cancellable_) add(L"BUTTON", L"Cancel", WS_TABSTOP | BS_DEFPUSHBUTTON, kWidth - 110, 86, 88, 26, IDCANCEL);
}

void WaitMessageWindow::ShowProgress()
{
    EnterCriticalSection(&lock_);
    // The values are copied under the lock and the controls are updated outside it, so SetProgress
    // never waits on the window.
    const std::wstring text = progressText_;
    const int percent = percent_;
    HWND window = window_;
    LeaveCriticalSection(&lock_);
    if (!window) return;
    SetDlgItemTextW(window, kProgressTextId, text.c_str());
    SendDlgItemMessageW(window, kProgressBarId, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
}

LRESULT CALLBACK WaitMessageWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<WaitMessageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE:
        // Messages before WM_NCCREATE see null user data; from here on, self is stored for the
        // later ones.
        self = static_cast<WaitMessageWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        break;
    case WM_CREATE:
        // WM_CREATE follows WM_NCCREATE, so self is set by then.
        self->CreateControls(window);
        return 0;
    case kProgressMessage:
        if (self) self->ShowProgress();
        return 0;
    case WM_COMMAND:
        // Cancel acts once: the button is disabled and OnCancel runs on the window's thread, not
        // on the thread that created the object.
        if (self && LOWORD(wParam) == IDCANCEL && self->cancellable_ && !self->cancelled_) {
            self->cancelled_ = true;
            EnableWindow(GetDlgItem(window, IDCANCEL), FALSE);
            self->log_.Log(L"WaitMessageWindow::Cancel", OvFormat(L"\"%s\": cancelled by the user", self->title_.c_str()));
            if (self->callback_) self->callback_->OnCancel();
        }
        return 0;
    // A WM_CLOSE never destroys the window itself, and without a Cancel button it does nothing.
    case WM_CLOSE:
        // The close box is the Cancel button's.
        SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
