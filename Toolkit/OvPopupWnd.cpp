/*
 * Manages popup windows. It picks an owner and a window style, then sizes and places the window
 * from a saved placement or centres it on its owner. It can run a nested modal loop that disables
 * the owner until the window handle is gone. OK, closing and EndModal lead to End, which stores
 * the result, re-enables the owner, returns focus to the window focused at creation, saves the
 * placement and destroys the window. The ownerDisabled_ and disabledOwner_ fields let several
 * paths re-enable the owner exactly once.
 */
#include "Toolkit/OvPopupWnd.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Toolkit/OvMonitor.h"
#include "Toolkit/OvWndDeleteProbe.h"
#include "Toolkit/OvWndRules.h"

#include <oleacc.h>

#include <cstdio>

namespace {

bool MenuOpen()
{
    // FindWindowW searches top-level windows by class, so a window of that class open anywhere
    // counts.
    return FindWindowW(OvPopupWnd::kMenuClass, nullptr) != nullptr;
}

}  // namespace

OvPopupWnd::~OvPopupWnd()
{
    // A popup object deleted during its modal loop still re-enables the owner.
    EnableOwnerAgain();
}

DWORD OvPopupWnd::PopupStyle(int resizingMode, bool systemMenu, bool thinBorder, bool unownedTopLevel)
{
    // Example: owned, not resizing, with a system menu and no thin border gives WS_POPUP,
    // WS_CLIPCHILDREN, WS_CAPTION, WS_SYSMENU and WS_DLGFRAME.
    DWORD style = (unownedTopLevel ? WS_OVERLAPPED | WS_MINIMIZEBOX : WS_POPUP) | WS_CLIPCHILDREN | WS_CAPTION;
    if (systemMenu) style |= WS_SYSMENU;
    if (resizingMode != 0)
        style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
    else if (thinBorder)
        style |= WS_BORDER;
    else
        style |= WS_DLGFRAME;
    return style;
}

HWND OvPopupWnd::GetOwner() const
{
    return handle_ ? GetWindow(handle_, GW_OWNER) : nullptr;
}

int OvPopupWnd::DoModal(HWND owner, int width, int height)
{
    // An already created window is reused; a failed creation returns -1 without running the loop.
    if (!IsCreated() && !CreatePopup(owner, width, height, true)) return -1;
    return RunModal();
}

bool OvPopupWnd::CreatePopup(HWND owner, int width, int height, bool position, bool unownedTopLevel)
{
    creating_ = true;
    IOvWindowServices* services = GetWindowServices();
    previousFocus_ = services ? dynamic_cast<OvWnd*>(services->GetFocusWindow()) : nullptr;
    if (!owner && !unownedTopLevel) {
        HWND focus = GetFocus();
        // Without an owner, the root window of the focused window is used, or else the active
        // window.
        owner = focus ? GetAncestor(focus, GA_ROOT) : GetActiveWindow();
    }
    const DWORD style = PopupStyle(ResizingMode(), HasSystemMenu(), ThinBorder(), unownedTopLevel);
    // Created with an empty rectangle; Position gives it its size and place afterwards.
    const bool created = Create(0, kPopupClass, GetTitle(), style, RECT{0, 0, 0, 0}, nullptr, 0, true,
                                unownedTopLevel ? nullptr : owner);
    if (!created) {
        creating_ = false;
        return false;
    }
    if (position) Position(width, height);
    creating_ = false;
    return true;
}

bool OvPopupWnd::OnCreate()
{
    // The window icon: the product's "Application.ico" at 32 x 32 as the large icon.
    const OvString iconPath = GetLibrariesFolder() + L"Application.ico";
    HICON icon = static_cast<HICON>(LoadImageW(nullptr, iconPath, IMAGE_ICON, 32, 32, LR_LOADFROMFILE));
    SetIcons(icon, nullptr);
    if (IOvFontService* fonts = GetImageFonts()) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(fonts->GetDefaultFont()), 0);
    DWORD style = GetStyle();
    // Resizing mode 4 drops both the border and the thick frame; mode 0 trades the thick frame for
    // a thin border.
    if (ResizingMode() == 4) style &= ~(WS_BORDER | WS_THICKFRAME);
    if (ResizingMode() == 0) style = (style & ~WS_THICKFRAME) | WS_BORDER;
    SetStyle(style);
    // The minimum size is read once here and applied on every WM_GETMINMAXINFO.
    minTrack_ = MinimumSize();
    return true;
}

bool OvPopupWnd::Position(int width, int height)
{
    const SIZE size = OvWndRules::PopupSize(SIZE{width, height}, PreferredSize(), Scale(320), Scale(180));
    // A zero size or a missing window leaves the window where it is and still reports success.
    if (!handle_ || size.cx == 0 || size.cy == 0) return true;
    // While moving_ is set, OnGetMinMaxInfo does not pin the width or height to the current
    // rectangle.
    moving_ = true;
    // The size checked below is the one placed: a restored placement may bring its own.
    SIZE placed = size;
    if (!RestorePlacement(size, placed)) {
        placed = size;
        const RECT rect = OvMonitor::Centre(GetOwner(), size);
        MoveWindow(handle_, rect.left, rect.top, size.cx, size.cy, FALSE);
    }
    const RECT actual = GetWindowRect();
    // If the window ended up a different size, the size is forced without moving or activating it.
    if (actual.right - actual.left != placed.cx || actual.bottom - actual.top != placed.cy) {
        fwprintf(stderr, L"Popup rect created (window rect was bad): coords x,y,x1,y1 %d,%d,%d,%d\n",
                 static_cast<int>(actual.left), static_cast<int>(actual.top), static_cast<int>(actual.right),
                 static_cast<int>(actual.bottom));
        SetWindowPos(handle_, nullptr, 0, 0, placed.cx, placed.cy, SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    moving_ = false;
    // creating_ is cleared for the layout pass and then restored to whatever the caller left.
    const bool wasCreating = creating_;
    creating_ = false;
    // Laid out for the size it is about to be shown at.
    visible_ = ShowCommand() != SW_HIDE;
    RunLayout();
    creating_ = wasCreating;
    ShowWindow(handle_, ShowCommand());
    // A 20 ms timer brings the window to the front after it is shown; DispatchTimer kills it on
    // the first tick.
    SetTimer(kBringToFrontTimer, 20);
    return true;
}

bool OvPopupWnd::RestorePlacement(SIZE size, SIZE& placed)
{
    const OvString key = PlacementKey();
    if (key.IsEmpty()) return false;
    IOvSettingsSection* section = GetSettingsSection(PlacementSection());
    if (!section) return false;
    OvString text;
    OvDllString receiver(text);
    section->QueryString(key, L"", receiver);
    int left = 0, top = 0, right = 0, bottom = 0;
    // The stored text must be four integers forming a non-empty rectangle; anything else makes the
    // caller centre the window instead.
    if (text.IsEmpty() || swscanf(text.c_str(), L"%d,%d,%d,%d", &left, &top, &right, &bottom) != 4 || right <= left ||
        bottom <= top)
        return false;
    const bool resizable = ResizingMode() != 0 && ResizingMode() != 4;
    SIZE use = size;
    // Example: a saved "100,50,700,450" with a requested 500 x 300 and no remembered size gives
    // 100,50 to 600,350, which is then fitted onto the monitors.
    if (RememberSize() && resizable) use = {right - left, bottom - top};
    const RECT fitted = OvMonitor::Fit(RECT{left, top, left + use.cx, top + use.cy});
    placed = use;
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    placement.showCmd = SW_SHOW;
    placement.rcNormalPosition = fitted;
    SetWindowPlacement(handle_, &placement);
    // A hidden window keeps the placement's rectangle for its next showing; it is moved now.
    MoveWindow(handle_, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top, FALSE);
    return true;
}

bool OvPopupWnd::SavePlacement()
{
    const OvString key = PlacementKey();
    // A minimised window saves nothing. Otherwise the normal rectangle is stored, so a maximised
    // window saves its restored size.
    if (key.IsEmpty() || !handle_ || IsIconic(handle_)) return false;
    IOvSettingsSection* section = GetSettingsSection(PlacementSection());
    if (!section) return false;
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(handle_, &placement)) return false;
    const RECT& r = placement.rcNormalPosition;
    return section->SetString(key, OvFormat(L"%d,%d,%d,%d", static_cast<int64_t>(r.left), static_cast<int64_t>(r.top),
                                            static_cast<int64_t>(r.right), static_cast<int64_t>(r.bottom)));
}

int OvPopupWnd::RunModal()
{
    if (!IsCreated()) return -1;
    // The previous modal flag is kept for nested runs and restored at the end.
    const bool savedModal = modal_;
    modal_ = true;
    result_ = -1;
    ownerDisabled_ = false;
    HWND owner = GetOwner();
    // The desktop and an owner that is already disabled are left alone, so only an owner this loop
    // disabled is re-enabled later.
    if (owner && owner != GetDesktopWindow() && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        ownerDisabled_ = true;
        disabledOwner_ = owner;
    }
    IOvWindowServices* services = GetWindowServices();
    // The window ends the loop by going away; the object lives on until its owner deletes it.
    HWND self = handle_;
    bool quit = false;
    while (IsWindow(self) && !quit) {
        MSG message;
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (message.message == WM_QUIT) {
            // WM_QUIT is posted again so the enclosing message loop also sees it.
            PostQuitMessage(static_cast<int>(message.wParam));
            quit = true;
            break;
        }
        if (services) {
            services->DispatchMessage(message);
        } else {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    if (services && !quit) services->PumpPendingMessages();
    // A loop left by WM_QUIT leaves the window; the owner is enabled again anyway.
    EnableOwnerAgain();
    modal_ = savedModal;
    return result_;
}

void OvPopupWnd::EnableOwnerAgain()
{
    // The flag makes only the first call re-enable the owner, and an owner that no longer exists
    // is skipped.
    if (!ownerDisabled_) return;
    ownerDisabled_ = false;
    if (disabledOwner_ && IsWindow(disabledOwner_)) EnableWindow(disabledOwner_, TRUE);
    disabledOwner_ = nullptr;
}

void OvPopupWnd::End(int result)
{
    result_ = result;
    EnableOwnerAgain();
    OvWnd* previous = previousFocus_.Get();
    previousFocus_.Reset();
    // Setting focus can run code that deletes this object; the probe stops End before it touches
    // its members.
    OvWndDeleteProbe probe(this);
    if (previous && previous->IsCreated()) previous->SetFocus();
    if (probe.Fired()) return;
    // The placement is saved while the window still exists, since it is read from the window.
    SavePlacement();
    if (handle_ && IsWindow(handle_)) DestroyWindow(handle_);
}

void OvPopupWnd::OK()
{
    End(1);
}

void OvPopupWnd::EndModal(int result)
{
    // SendMessage runs End through HandleWindowMessage before returning.
    if (handle_) ::SendMessageW(handle_, kEndModalMessage, static_cast<WPARAM>(result), 0);
}

void OvPopupWnd::Close()
{
    // Posted, so the close is handled later from the message queue rather than inside this call.
    if (handle_ && IsWindow(handle_)) ::PostMessageW(handle_, WM_CLOSE, 0, 0);
}

bool OvPopupWnd::OnClose()
{
    // A plain close ends with -1, the same value RunModal returns when nothing set another result.
    End(-1);
    return true;
}

bool OvPopupWnd::OnDestroyMessage()
{
    // However the window goes, the owner is enabled before it (so that it gets the activation).
    EnableOwnerAgain();
    return OvControlsWnd::OnDestroyMessage();
}

LRESULT OvPopupWnd::HandleWindowMessage(HWND window, UINT message, WPARAM first, LPARAM second)
{
    if (message == kEndModalMessage) {
        End(static_cast<int>(first));
        return 0;
    }
    return OvControlsWnd::HandleWindowMessage(window, message, first, second);
}

bool OvPopupWnd::PreTranslateMessage(MSG& message)
{
    if (message.message == WM_KEYDOWN && HandlesEnterEscape()) {
        OvWnd* focus = FocusedWindow();
        // Enter becomes OK unless the focused window wants Enter, the message's target asks for
        // all keys through WM_GETDLGCODE, the popup is disabled or a menu window is open.
        if (message.wParam == VK_RETURN && !(focus && focus->WantsKey(VK_RETURN, WM_KEYDOWN))) {
            const LRESULT code = ::SendMessageW(message.hwnd, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message));
            if (IsEnabled() && !(code & DLGC_WANTALLKEYS) && !MenuOpen()) {
                OK();
                return true;
            }
        } else if (message.wParam == VK_ESCAPE) {
            // Escape becomes Cancel under the same conditions, without the WM_GETDLGCODE check.
            if (IsEnabled() && !(focus && focus->WantsKey(VK_ESCAPE, WM_KEYDOWN)) && !MenuOpen()) {
                Cancel();
                return true;
            }
        }
    }
    return OvControlsWnd::PreTranslateMessage(message);
}

bool OvPopupWnd::OnGetMinMaxInfo(MINMAXINFO* info)
{
    if (minTrack_.cx > 0) info->ptMinTrackSize.x = minTrack_.cx;
    if (minTrack_.cy > 0) info->ptMinTrackSize.y = minTrack_.cy;
    if (!moving_ && handle_) {
        const RECT rect = GetWindowRect();
        // Outside a move, mode 3 pins the height and mode 2 pins the width to the current window
        // rectangle by making the minimum and maximum track sizes equal.
        if (ResizingMode() == 3) info->ptMinTrackSize.y = info->ptMaxTrackSize.y = rect.bottom - rect.top;
        if (ResizingMode() == 2) info->ptMinTrackSize.x = info->ptMaxTrackSize.x = rect.right - rect.left;
    }
    return true;
}

void OvPopupWnd::DispatchTimer(UINT id)
{
    if (id == kBringToFrontTimer) {
        KillTimer(id);
        BringToFront(false);
        return;
    }
    OvControlsWnd::DispatchTimer(id);
}

long OvPopupWnd::AccRole() const
{
    return ROLE_SYSTEM_DIALOG;
}
