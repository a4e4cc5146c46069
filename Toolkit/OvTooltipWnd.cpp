/*
 * Shows a hover tip for whatever tool rectangle the owner reports under the pointer. Track
 * compares the reported rectangle with the remembered one; a new tool resets the state and starts
 * the show timer. When that timer fires with the cursor still inside, AskOwner either gets the
 * texts at once or starts a CTooltipGetInfoThread, whose result comes back through OnWorkerResult
 * and the posted commands handled in OnCommand. ShowTexts measures, places and shows the popup and
 * starts the check and hide timers, which HideTip stops again. Workers stay in workers_ until
 * reaped; current_ and generation_ mark the only one whose result still counts.
 */
#include "Toolkit/OvTooltipWnd.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Toolkit/OvMonitor.h"
#include "Toolkit/OvPopupWnd.h"
#include "Toolkit/OvScrollRules.h"

#include <oleacc.h>

#include <algorithm>

namespace {

// Reads the numbered colour from the product info when there is one, else returns the given system
// colour.
COLORREF ProductColour(int number, COLORREF fallback)
{
    OvProductInfo* product = GetProductInfo();
    return product ? product->GetColour(number) : fallback;
}

// Drops the newline when either part is empty; gives both the window text and the accessible name.
OvString Combined(const OvString& title, const OvString& body)
{
    if (title.IsEmpty()) return body;
    if (body.IsEmpty()) return title;
    return title + L"\n" + body;
}

}  // namespace

OvTooltipWnd::OvTooltipWnd(ITooltipGetInfo* owner, OvWnd* ownerWindow) : owner_(owner), ownerWindow_(ownerWindow) {}

OvTooltipWnd::~OvTooltipWnd()
{
    // Clearing current_ first lets the waiting reap below free every worker, since ReapWorkers
    // never frees current_.
    AbandonWorker();
    ReapWorkers(true);
    if (GetHandle()) Destroy();
}

// Example: letter width 7 and 80 characters give 560 pixels; a letter width of 0 counts as 1; a
// count of 0 or less gives 1280.
int OvTooltipWnd::MaxTextWidth(int letterWidth, int characters)
{
    return characters > 0 ? std::max(1, letterWidth) * characters : 1280;
}

// Example: a monitor 1080 high with margins 12 gives 1080*4/5 = 864, minus 12, minus 12 = 840;
// tiny monitors clamp to 0.
int OvTooltipWnd::MaxHeight(int monitorHeight, int margins)
{
    return std::max(0, monitorHeight * 4 / 5 - margins - 12);
}

// Example: pointer (100, 1000), cursor height 21, tip 200x60, work area bottom 1040: 1021+60
// passes 1040, so y becomes min(tool.top, 1000) - 60, above the tool. The left and top clamps come
// last, so they win over the right-edge shift when the tip is wider than the work area.
POINT OvTooltipWnd::DefaultPlace(POINT pointer, int cursorHeight, SIZE size, const RECT& tool, const RECT& workArea)
{
    POINT place = {pointer.x, pointer.y + cursorHeight};
    if (place.y + size.cy > workArea.bottom) place.y = std::min(tool.top, pointer.y) - size.cy;
    if (place.x + size.cx > workArea.right) place.x = workArea.right - size.cx;
    place.x = std::max(place.x, workArea.left);
    place.y = std::max(place.y, workArea.top);
    return place;
}

COLORREF OvTooltipWnd::BackgroundColour()
{
    return OvScrollRules::ShadeColour(ProductColour(1, GetSysColor(COLOR_INFOBK)), 30);
}

COLORREF OvTooltipWnd::BorderColour()
{
    return OvScrollRules::ShadeColour(ProductColour(1, GetSysColor(COLOR_INFOBK)), -30);
}

COLORREF OvTooltipWnd::TextColour()
{
    return ProductColour(0, GetSysColor(COLOR_INFOTEXT));
}

bool OvTooltipWnd::IsTooltipWindow(HWND window)
{
    wchar_t name[64] = {};
    // A null window or a failed class lookup gives false.
    return window && GetClassNameW(window, name, 64) && lstrcmpW(name, OvPopupWnd::kTooltipClass) == 0;
}

int OvTooltipWnd::Margin() const
{
    return Scale(6);
}

// Made on first use, owned by the owner window's top-level window when there is one. Failure is
// logged and makes the callers show nothing.
bool OvTooltipWnd::EnsureCreated()
{
    if (GetHandle()) return true;
    HWND owner = nullptr;
    if (OvWnd* window = ownerWindow_.Get()) {
        OvWnd* top = window->GetTopLevel();
        owner = top ? top->GetHandle() : nullptr;
    }
    const bool made = Create(WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST | WS_EX_NOACTIVATE,
                             OvPopupWnd::kTooltipClass, L"", WS_POPUP, RECT{0, 0, 0, 0}, nullptr, 0, true, owner);
    if (!made) OvLogReport(L"OvTooltipWnd::Create", L"The tooltip window could not be made (error %d)", GetLastError());
    return made;
}

void OvTooltipWnd::Track(POINT point)
{
    if (!owner_) return;
    RECT tool = {0, 0, 0, 0};
    // A tool counts only if the owner reports one and the point really lies in it.
    const bool found = owner_->GetToolRect(point, tool) && PtInRect(&tool, point);
    // Moves inside the same tool return here, so they neither restart the delay nor hide a shown
    // tip.
    if (found && hasTool_ && EqualRect(&tool, &tool_)) return;   // still the same tool
    HideTip();
    AbandonWorker();
    KillTimer(kShowTimer);
    hasTool_ = found;
    if (!found) return;
    tool_ = tool;
    StartShowDelay();
}

void OvTooltipWnd::Cancel()
{
    HideTip();
    AbandonWorker();
    KillTimer(kShowTimer);
    hasTool_ = false;
}

void OvTooltipWnd::StartShowDelay()
{
    // Assumes owner_ is set (Track returns early without it). A reported delay of 0 or less falls
    // back to 750 ms.
    if (!EnsureCreated()) return;
    const int delay = owner_->GetShowDelay(tool_);
    delay_ = delay > 0 ? delay : kDefaultDelay;
    SetTimer(kShowTimer, static_cast<UINT>(delay_));
}

void OvTooltipWnd::DispatchTimer(UINT id)
{
    switch (id) {
    case kShowTimer: {
        KillTimer(kShowTimer);
        POINT cursor = {};
        // The cursor is read again when the timer fires: if it left the tool without a Track in
        // between, the tool is dropped and nothing is asked.
        GetCursorPos(&cursor);
        if (hasTool_ && PtInRect(&tool_, cursor)) AskOwner();
        else hasTool_ = false;
        return;
    }
    case kCheckTimer: {
        POINT cursor = {};
        GetCursorPos(&cursor);
        if (!PtInRect(&tool_, cursor)) {
            HideTip();
            hasTool_ = false;
        }
        // While a tip is shown, finished workers are also freed every 100 ms here.
        ReapWorkers(false);
        return;
    }
    case kHideTimer:
        // Shown long enough: hidden, and shown again only after the pointer has left the tool
        // (timer 3 keeps watching for that).
        KillTimer(kHideTimer);
        if (shown_) {
            shown_ = false;
            ShowWindow(GetHandle(), SW_HIDE);
            visible_ = false;
        }
        return;
    default:
        OvDrawWnd::DispatchTimer(id);
    }
}

void OvTooltipWnd::AskOwner()
{
    OvString title, body;
    // kTexts shows at once, kAskOnWorker starts a thread, and any other answer shows nothing.
    const int answer = owner_->GetTexts(tool_, title, body);
    if (answer == ITooltipGetInfo::kTexts) {
        ShowTexts(title, body, Measure(title, body));
        return;
    }
    if (answer != ITooltipGetInfo::kAskOnWorker) return;
    AbandonWorker();
    ReapWorkers(false);
    // Each request gets a new generation, so a result from an older thread is recognised and
    // ignored.
    const unsigned generation = ++generation_;
    auto thread = std::make_unique<CTooltipGetInfoThread>(
        owner_, tool_, generation, [this](const OvString& t, const OvString& b) { return Measure(t, b); },
        [this](CTooltipGetInfoThread& done) { OnWorkerResult(done); }, GetHandle());
    // A thread that fails to start is freed when the unique_ptr goes out of scope; it is never
    // recorded.
    if (!thread->Start()) {
        OvLogReport(L"OvTooltipWnd::AskOwner", L"The tooltip's text thread could not be started");
        return;
    }
    current_ = thread.get();
    workers_.push_back(std::move(thread));
}

void OvTooltipWnd::OnWorkerResult(CTooltipGetInfoThread& thread)
{
    // Only the latest request's thread counts; a result arriving after Track or Cancel has moved
    // on is dropped.
    if (&thread != current_ || thread.Generation() != generation_) return;   // abandoned
    current_ = nullptr;
    // Stopping and freeing the thread waits for a later turn: this call comes from inside it.
    PostMessage(kPostedCommandMessage, CTooltipGetInfoThread::kDeliverCommand + 1, 0);
    const CTooltipGetInfoThread::Result& result = thread.GetResult();
    POINT cursor = {};
    GetCursorPos(&cursor);
    // Shown only if the tool is still current and the cursor is still inside it.
    if (result.found && hasTool_ && PtInRect(&tool_, cursor)) ShowTexts(result.title, result.body, result.size);
}

bool OvTooltipWnd::OnCommand(WPARAM command, LPARAM argument)
{
    // The argument carries a generation; the matching worker, if any is still kept, is told to
    // deliver on this window's thread.
    if (command == CTooltipGetInfoThread::kDeliverCommand) {
        for (auto& worker : workers_)
            if (worker->Generation() == static_cast<unsigned>(argument)) {
                worker->Deliver();
                break;
            }
        return true;
    }
    // Posted by OnWorkerResult: the finished thread is freed here, outside its own callback.
    if (command == CTooltipGetInfoThread::kDeliverCommand + 1) {
        ReapWorkers(false);
        return true;
    }
    return OvDrawWnd::OnCommand(command, argument);
}

void OvTooltipWnd::AbandonWorker()
{
    if (current_) current_->RequestStop(true);
    current_ = nullptr;
}

// With wait, every worker but the current one is freed, blocking until each stops; without it,
// only those no longer running.
void OvTooltipWnd::ReapWorkers(bool wait)
{
    for (auto it = workers_.begin(); it != workers_.end();) {
        CTooltipGetInfoThread* worker = it->get();
        if (worker != current_ && (wait || !worker->IsRunning())) {
            it->reset();   // stops (waits for) the thread
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns 0x0 without the text drawing service. The title is measured bold with markup, the body
// without markup, both wrapped at the width limit; when both exist, 2 scaled pixels separate them,
// matching Paint.
SIZE OvTooltipWnd::Measure(const OvString& title, const OvString& body) const
{
    IOvTextDrawing* drawing = GetImageTextDrawing();
    if (!drawing) return {0, 0};
    const int letter = drawing->Measure(nullptr, L"A", 0, IOvTextDrawing::kSingleLine).cx;
    const int maxWidth = MaxTextWidth(letter, characters_);
    SIZE size = {0, 0};
    if (!title.IsEmpty()) {
        const SIZE t = drawing->Measure(nullptr, OvString(L"<b>") + title + L"</b>", maxWidth, 0);
        size.cx = std::max(size.cx, t.cx);
        size.cy += t.cy;
    }
    if (!body.IsEmpty()) {
        const SIZE b = drawing->Measure(nullptr, body, maxWidth, IOvTextDrawing::kNoMarkup);
        size.cx = std::max(size.cx, b.cx);
        size.cy += b.cy + (title.IsEmpty() ? 0 : Scale(2));
    }
    return size;
}

void OvTooltipWnd::ShowTexts(const OvString& title, const OvString& body, SIZE text)
{
    if (title.IsEmpty() && body.IsEmpty()) return;
    // The owner can still veto the tip here, after the texts have arrived.
    if (!owner_->ShouldShow(tool_, title, body) || !EnsureCreated()) return;
    title_ = title;
    body_ = body;
    // The monitor that holds the tool gives the height limit and the room.
    const POINT centre = {(tool_.left + tool_.right) / 2, (tool_.top + tool_.bottom) / 2};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromPoint(centre, MONITOR_DEFAULTTONEAREST), &monitor)) {
        // Without monitor information, the primary screen stands in for both the monitor and its
        // work area.
        monitor.rcMonitor = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        monitor.rcWork = monitor.rcMonitor;
    }
    const int margin = Margin();
    const int maxHeight = MaxHeight(monitor.rcMonitor.bottom - monitor.rcMonitor.top, 2 * margin);
    // The height is clamped, the width is not. Example: text 300x900, margin 6, limit 840: window
    // 312x852.
    const SIZE size = {text.cx + 2 * margin, std::min<int>(text.cy, maxHeight) + 2 * margin};
    POINT place = {};
    if (!owner_->GetPlacement(tool_, size, place)) {
        POINT cursor = {};
        GetCursorPos(&cursor);
        // Without an owner placement, the tip goes two thirds of a cursor height below the
        // pointer.
        place = DefaultPlace(cursor, GetSystemMetrics(SM_CYCURSOR) * 2 / 3, size, tool_, monitor.rcWork);
    }
    SetText(Combined(title_, body_));
    SetWindowPos(GetHandle(), HWND_TOPMOST, place.x, place.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(GetHandle(), nullptr, FALSE);
    shown_ = true;
    visible_ = true;
    // Both timers restart on every showing; HideTip kills them.
    SetTimer(kCheckTimer, kCheckInterval);
    SetTimer(kHideTimer, static_cast<UINT>(displayTime_));
}

void OvTooltipWnd::HideTip()
{
    if (!GetHandle()) return;
    // The timers are stopped even when nothing is shown, so a stale hide or check cannot fire
    // later.
    KillTimer(kCheckTimer);
    KillTimer(kHideTimer);
    if (!shown_) return;
    shown_ = false;
    ShowWindow(GetHandle(), SW_HIDE);
    visible_ = false;
}

bool OvTooltipWnd::OnNcHitTest(int, int, LRESULT& result)
{
    // HTTRANSPARENT lets mouse input fall through to the window below the tip.
    result = HTTRANSPARENT;
    return true;
}

void OvTooltipWnd::Paint(OvPaintContext& context)
{
    HDC dc = context.Dc();
    const RECT bounds = context.Bounds();
    // The brush is deleted right after the fill; the frame and texts need the drawing service and
    // are skipped without it.
    HBRUSH brush = CreateSolidBrush(BackgroundColour());
    FillRect(dc, &bounds, brush);
    DeleteObject(brush);
    IOvTextDrawing* drawing = GetImageTextDrawing();
    if (!drawing) return;
    drawing->DrawFrame(dc, bounds, BorderColour(), BorderColour());
    const int margin = Margin();
    RECT box = {bounds.left + margin, bounds.top + margin, bounds.right - margin, bounds.bottom - margin};
    if (!title_.IsEmpty()) {
        const OvString bold = OvString(L"<b>") + title_ + L"</b>";
        drawing->Draw(dc, bold, box, TextColour(), 0);
        // Moves the body below the wrapped title plus the same 2-pixel gap Measure used, so the
        // drawn layout fits the measured size.
        box.top += drawing->Measure(nullptr, bold, box.right - box.left, 0).cy + Scale(2);
    }
    if (!body_.IsEmpty()) drawing->Draw(dc, body_, box, TextColour(), IOvTextDrawing::kNoMarkup);
}

long OvTooltipWnd::AccRole() const
{
    return ROLE_SYSTEM_TOOLTIP;
}

OvString OvTooltipWnd::AccName() const
{
    return Combined(title_, body_);
}
