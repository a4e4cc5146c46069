/*
 * Runs middle-button scrolling. Start shows a round topmost marker at the press point, takes the
 * mouse capture, installs this thread's keyboard and mouse hooks and starts a repeating timer.
 * Each tick reads the pointer, updates the cursor shape and hands the owner any nonzero offsets.
 * The hooks and a lost capture lead to End, which undoes those steps and tells the owner last. The
 * thread-local activeHelper is how the static hook procedures find the running helper, so one
 * helper per thread holds the hooks at a time.
 */
#include "Toolkit/CMiddleScrollHelper.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Toolkit/OvPopupWnd.h"
#include "Toolkit/OvScrollRules.h"
#include "Toolkit/OvWndDeleteProbe.h"

#include <oleacc.h>

#include <cstdlib>

namespace {
// The helper of this thread whose hooks are installed.
thread_local CMiddleScrollHelper* activeHelper = nullptr;
}  // namespace

CMiddleScrollHelper::CMiddleScrollHelper(IMiddleScrollOwner* owner, bool horizontal, bool vertical)
    : owner_(owner), horizontal_(horizontal), vertical_(vertical)
{
}

// owner_ is cleared first so that an End reached while the helper is torn down makes no call back
// into the owner.
CMiddleScrollHelper::~CMiddleScrollHelper()
{
    owner_ = nullptr;
    RemoveHooks();
    if (GetHandle()) Destroy();
}

bool CMiddleScrollHelper::Start(POINT screenPoint, UINT interval)
{
    // A second Start while the mode runs succeeds without moving the origin.
    if (active_) return true;
    origin_ = screenPoint;
    dragged_ = false;
    // The marker is centred on the press point. For example, a size of 28 at x 100 gives left 86
    // and right 114.
    const int size = Scale(28);
    const RECT rect = {screenPoint.x - size / 2, screenPoint.y - size / 2, screenPoint.x - size / 2 + size,
                       screenPoint.y - size / 2 + size};
    // The marker window is created on the first Start and reused afterwards; End only hides it.
    if (!GetHandle() && !Create(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, OvPopupWnd::kMiddleScrollClass,
                                L"", WS_POPUP, rect, nullptr, 0, true)) {
        OvLogReport(L"CMiddleScrollHelper::Start", L"The marker window could not be made (error %d)", GetLastError());
        return false;
    }
    // The region is one pixel larger because the ellipse region's right and bottom edges are
    // exclusive. After SetWindowRgn the system owns the region, so it is not deleted here.
    SetWindowRgn(GetHandle(), CreateEllipticRgn(0, 0, size + 1, size + 1), FALSE);
    SetWindowPos(GetHandle(), HWND_TOPMOST, rect.left, rect.top, size, size, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    active_ = true;
    ending_ = false;
    // Set before the hooks are installed so the first hook call already finds this helper.
    activeHelper = this;
    // Hooks bound to the current thread id with no module see only this thread's input.
    keyboardHook_ = SetWindowsHookExW(WH_KEYBOARD, KeyboardHook, nullptr, GetCurrentThreadId());
    mouseHook_ = SetWindowsHookExW(WH_MOUSE, MouseHook, nullptr, GetCurrentThreadId());
    ::SetCapture(GetHandle());
    UpdateCursor(screenPoint);
    // An interval of 0 falls back to 20 ms.
    SetTimer(kScrollTimer, interval > 0 ? interval : 20);
    return true;
}

void CMiddleScrollHelper::RemoveHooks()
{
    if (keyboardHook_) UnhookWindowsHookEx(keyboardHook_);
    if (mouseHook_) UnhookWindowsHookEx(mouseHook_);
    keyboardHook_ = nullptr;
    mouseHook_ = nullptr;
    // activeHelper is cleared only when it names this helper, so removing hooks never drops
    // another helper's registration.
    if (activeHelper == this) activeHelper = nullptr;
}

void CMiddleScrollHelper::End()
{
    // ending_ stops re-entry: ReleaseCapture below causes a capture change whose OnCaptureChanged
    // calls End while active_ is still true.
    if (!active_ || ending_) return;
    ending_ = true;
    KillTimer(kScrollTimer);
    RemoveHooks();
    if (GetCapture() == GetHandle()) ::ReleaseCapture();
    ShowWindow(GetHandle(), SW_HIDE);
    // active_ goes false only after the teardown. The owner is told last because it may delete the
    // helper once this call returns.
    active_ = false;
    ending_ = false;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    if (owner_) owner_->MiddleScrollEnded();
}

POINT CMiddleScrollHelper::OffsetsAt(POINT screenPoint) const
{
    POINT offsets = {0, 0};
    // Each axis is computed on its own from the signed distance to the origin; an axis the owner
    // cannot scroll stays 0.
    if (horizontal_) offsets.x = OvScrollRules::MiddleScrollOffset(screenPoint.x - origin_.x, DeadZone(), StepDistance());
    if (vertical_) offsets.y = OvScrollRules::MiddleScrollOffset(screenPoint.y - origin_.y, DeadZone(), StepDistance());
    return offsets;
}

void CMiddleScrollHelper::UpdateCursor(POINT screenPoint)
{
    const POINT offsets = OffsetsAt(screenPoint);
    // Both axes moving picks a diagonal: same signs, such as (2,3), give NWSE and mixed signs,
    // such as (2,-3), give NESW. Inside the dead zone a helper with a single direction shows that
    // axis; otherwise it shows the four-way cursor.
    const wchar_t* cursor = IDC_SIZEALL;
    if (offsets.x && offsets.y)
        cursor = (offsets.x > 0) == (offsets.y > 0) ? IDC_SIZENWSE : IDC_SIZENESW;
    else if (offsets.x)
        cursor = IDC_SIZEWE;
    else if (offsets.y)
        cursor = IDC_SIZENS;
    else if (horizontal_ != vertical_)
        cursor = horizontal_ ? IDC_SIZEWE : IDC_SIZENS;
    SetCursor(LoadCursorW(nullptr, cursor));
}

void CMiddleScrollHelper::DispatchTimer(UINT id)
{
    if (id != kScrollTimer) {
        OvSystemWnd::DispatchTimer(id);
        return;
    }
    // A tick that arrives after the mode ended stops the timer.
    if (!active_) {
        KillTimer(id);
        return;
    }
    POINT cursor = {};
    GetCursorPos(&cursor);
    UpdateCursor(cursor);
    const POINT offsets = OffsetsAt(cursor);
    // The owner is called only when at least one offset is nonzero.
    if ((offsets.x || offsets.y) && owner_) owner_->MiddleScroll(offsets.x, offsets.y);
}

bool CMiddleScrollHelper::OnMouseMove(const OvMouseEvent&)
{
    POINT cursor = {};
    GetCursorPos(&cursor);
    // dragged_ becomes true once the pointer leaves the dead zone on either axis and stays true
    // until the next Start; it decides whether the middle release ends the mode.
    if (std::abs(cursor.x - origin_.x) > DeadZone() || std::abs(cursor.y - origin_.y) > DeadZone()) dragged_ = true;
    UpdateCursor(cursor);
    return true;
}

bool CMiddleScrollHelper::OnCaptureChanged(HWND newCapture)
{
    // Any other window taking the capture ends the mode.
    if (active_ && newCapture != GetHandle()) End();
    return false;
}

bool CMiddleScrollHelper::OnNcHitTest(int, int, LRESULT& result)
{
    // The whole marker counts as client area.
    result = HTCLIENT;
    return true;
}

LRESULT CALLBACK CMiddleScrollHelper::KeyboardHook(int code, WPARAM first, LPARAM second)
{
    CMiddleScrollHelper* helper = activeHelper;
    if (code == HC_ACTION && helper && helper->active_) {
        // Bit 31 of the key data is 0 for a key press, so key releases pass through. Only a press
        // ends the mode.
        const bool down = (second & 0x80000000) == 0;
        if (down) {
            helper->End();
            return 1;   // the key that ends the mode does nothing else
        }
    }
    return CallNextHookEx(nullptr, code, first, second);
}

// Any button press or wheel turn ends the mode and is swallowed. A middle release without a drag
// passes through, so a plain click leaves the mode running until the next input.
LRESULT CALLBACK CMiddleScrollHelper::MouseHook(int code, WPARAM first, LPARAM second)
{
    CMiddleScrollHelper* helper = activeHelper;
    if (code == HC_ACTION && helper && helper->active_) {
        switch (first) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
        case WM_NCMBUTTONDOWN:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            helper->End();
            return 1;
        case WM_MBUTTONUP:
            // Press, drag and release: the release ends it; a click without a drag keeps it.
            if (helper->dragged_) {
                helper->End();
                return 1;
            }
            break;
        default:
            break;
        }
    }
    return CallNextHookEx(nullptr, code, first, second);
}

// Draws with the product's colours when product info exists and with system colours otherwise.
// Every brush and pen is created for this paint and deleted at its end.
void CMiddleScrollHelper::Paint(OvPaintContext& context)
{
    HDC dc = context.Dc();
    const RECT bounds = context.Bounds();
    OvProductInfo* product = GetProductInfo();
    const COLORREF face = product ? product->GetColour(1) : GetSysColor(COLOR_WINDOW);
    const COLORREF edge = product ? product->GetColour(3) : GetSysColor(COLOR_BTNSHADOW);
    const COLORREF mark = product ? product->GetColour(34) : GetSysColor(COLOR_WINDOWTEXT);
    HBRUSH back = CreateSolidBrush(face);
    HPEN ring = CreatePen(PS_SOLID, 1, edge);
    HGDIOBJ oldBrush = SelectObject(dc, back);
    HGDIOBJ oldPen = SelectObject(dc, ring);
    Ellipse(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    // The icon: a dot and a triangle for every direction the owner scrolls in.
    HBRUSH markBrush = CreateSolidBrush(mark);
    HPEN markPen = CreatePen(PS_SOLID, 1, mark);
    SelectObject(dc, markBrush);
    SelectObject(dc, markPen);
    const int cx = (bounds.left + bounds.right) / 2;
    const int cy = (bounds.top + bounds.bottom) / 2;
    const int dot = Scale(2);
    Ellipse(dc, cx - dot, cy - dot, cx + dot + 1, cy + dot + 1);
    // If Scale leaves values unchanged, a 28-pixel marker gives outer 11, inner 6 and half 4. The
    // upper triangle then has its tip at (cx, cy-11) and its base from (cx-4, cy-6) to (cx+4,
    // cy-6).
    const int outer = (bounds.right - bounds.left) / 2 - Scale(3);
    const int inner = outer - Scale(5);
    const int half = Scale(4);
    const auto triangle = [&](POINT a, POINT b, POINT c) {
        POINT points[3] = {a, b, c};
        Polygon(dc, points, 3);
    };
    if (vertical_) {
        triangle({cx, cy - outer}, {cx - half, cy - inner}, {cx + half, cy - inner});
        triangle({cx, cy + outer}, {cx - half, cy + inner}, {cx + half, cy + inner});
    }
    if (horizontal_) {
        triangle({cx - outer, cy}, {cx - inner, cy - half}, {cx - inner, cy + half});
        triangle({cx + outer, cy}, {cx + inner, cy - half}, {cx + inner, cy + half});
    }
    // The original brush and pen are selected back before the created ones are deleted, since
    // objects still selected in a DC must not be deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(back);
    DeleteObject(ring);
    DeleteObject(markBrush);
    DeleteObject(markPen);
}

long CMiddleScrollHelper::AccRole() const
{
    return ROLE_SYSTEM_INDICATOR;
}
