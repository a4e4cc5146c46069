// The tooltip: its size and place rules as tables, and the real window with an owner under the
// pointer: the default and the owner's delay, texts asked on a worker thread, hiding when the
// pointer leaves and after the display time, an abandoned worker, and what screen readers read.

#include "Tests/Unit/Toolkit/ToolkitWindows.h"
#include "Toolkit/OvAccessible.h"
#include "Toolkit/OvControlTooltip.h"
#include "Toolkit/OvTooltipWnd.h"

#include <oleacc.h>

#include <atomic>

namespace {

// The first two expectations are the product of the arguments (7×80=560, 11×80=880), and 0 as the
// second argument gives 1280. The heights fit four fifths of the screen height less 12 for margins
// and less the second argument: 1024 gives 819−12−12=795, 768 gives 614−12−8=594, and 10 would go
// below zero so is held at 0.
TEST(TooltipRules, WidthAndHeightLimits)
{
    EXPECT_EQ(OvTooltipWnd::MaxTextWidth(7, 80), 560);
    EXPECT_EQ(OvTooltipWnd::MaxTextWidth(11, 80), 880);   // a larger font (150 %)
    EXPECT_EQ(OvTooltipWnd::MaxTextWidth(7, 0), 1280);
    EXPECT_EQ(OvTooltipWnd::MaxHeight(1024, 12), 795);    // 819 less margins and 12
    EXPECT_EQ(OvTooltipWnd::MaxHeight(768, 8), 594);
    EXPECT_EQ(OvTooltipWnd::MaxHeight(10, 12), 0);
}

TEST(TooltipRules, PlacedBelowThePointerAndKeptOnTheWorkArea)
{
    const RECT work = {0, 0, 1280, 1000};
    // Traced with the offset 20 and a 200×40 tooltip: the pointer at (100,100) gives (100,120); at
    // x 1200 the right edge would reach 1400, so x becomes 1280−200=1080; at y 980 the bottom
    // would pass 1000, so it goes above the tool, 970−40=930; (−50,5) gives x held at 0 and y
    // 5+20=25.
    const struct {
        const char* name;
        POINT pointer;
        SIZE size;
        RECT tool;
        POINT expected;
    } cases[] = {
        {"BelowThePointer", {100, 100}, {200, 40}, {80, 90, 300, 120}, {100, 120}},
        {"MovedLeftAtTheRightEdge", {1200, 100}, {200, 40}, {1100, 90, 1280, 120}, {1080, 120}},
        {"AboveTheToolAtTheBottom", {100, 980}, {200, 40}, {80, 970, 300, 995}, {100, 930}},
        {"NeverOffTheLeftOrTop", {-50, 5}, {200, 40}, {-60, 0, 30, 10}, {0, 25}},
    };
    for (const auto& c : cases) {
        // The 20 is the distance below the pointer, as each expected y shows.
        const POINT place = OvTooltipWnd::DefaultPlace(c.pointer, 20, c.size, c.tool, work);
        EXPECT_EQ(place.x, c.expected.x) << c.name;
        EXPECT_EQ(place.y, c.expected.y) << c.name;
    }
}

// An owner with one tool on the screen at (100, 100)-(300, 140).
class TestOwner : public ITooltipGetInfo {
public:
    RECT tool = {100, 100, 300, 140};
    OvString title;
    OvString body = L"The whole text of the tool";
    // kTexts has GetTexts' answers used as they are; kAskOnWorker has the tooltip call
    // GetTextsOnWorker instead.
    int answer = kTexts;
    int delay = 0;
    DWORD workerSleep = 0;
    // Both are atomic because the worker thread writes them while the test thread reads them.
    std::atomic<DWORD> workerThread{0};
    std::atomic<int> workerCalls{0};

    // The tool rectangle is given even when the point is outside; the return value says whether
    // the point is on the tool.
    bool GetToolRect(POINT point, RECT& out) override
    {
        out = tool;
        return PtInRect(&tool, point) != FALSE;
    }
    int GetTexts(const RECT&, OvString& t, OvString& b) override
    {
        t = title;
        b = body;
        return answer;
    }
    bool GetTextsOnWorker(const RECT& r, OvString& t, OvString& b) override
    {
        workerThread = GetCurrentThreadId();
        ++workerCalls;
        if (workerSleep) Sleep(workerSleep);
        t = title;
        // A tool whose left edge is 500 adds " (second tool)", so a test can see which request's
        // answer is on show.
        b = OvString(L"Fetched: ") + body + (r.left == 500 ? L" (second tool)" : L"");
        return true;
    }
    // 0 leaves the tooltip's own delay, which the first TEST_F expects to be 750 ms.
    int GetShowDelay(const RECT&) override { return delay; }
};

class Tooltip : public ToolkitWindowTest {
protected:
    void SetUp() override
    {
        ToolkitWindowTest::SetUp();
        if (HasFatalFailure()) return;
        tooltip_ = std::make_unique<OvTooltipWnd>(&owner_, nullptr);
    }
    void TearDown() override
    {
        // The tooltip goes before the base TearDown, so its window is gone before OLE and the
        // libraries are shut down.
        tooltip_.reset();
        ToolkitWindowTest::TearDown();
    }
    // The real pointer is put on the point (the tooltip reads it back), then the move relayed.
    void PointAt(int x, int y)
    {
        MoveCursor(x, y);
        tooltip_->Track(POINT{x, y});
    }
    static void MoveCursor(int x, int y)
    {
        SetCursorPos(x, y);
        // Pumps for up to a second until the system reports the new position, because the tooltip
        // reads the pointer back after Track.
        PumpServicesUntil([&] {
            POINT now = {};
            GetCursorPos(&now);
            return now.x == x && now.y == y;
        }, 1000);
    }
    // Milliseconds until the tooltip is shown (or -1 within the limit).
    int MsUntilShown(DWORD limit = 3000)
    {
        const DWORD start = GetTickCount();
        // -1 only when it is not shown within the limit.
        if (!PumpServicesUntil([&] { return tooltip_->IsShown(); }, limit)) return -1;
        return static_cast<int>(GetTickCount() - start);
    }
    // The handle is checked first since it is null until the window exists.
    bool WindowVisible() const { return tooltip_->GetHandle() && IsWindowVisible(tooltip_->GetHandle()); }

    TestOwner owner_;
    std::unique_ptr<OvTooltipWnd> tooltip_;
};

TEST_F(Tooltip, WithoutADelayOfTheOwnersItShows750MsAfterThePointerComesOverTheTool)
{
    PointAt(150, 120);
    EXPECT_EQ(tooltip_->ShowDelay(), 750);
    const int shownAfter = MsUntilShown();
    // The range around 750 leaves room for timer and pumping slack.
    EXPECT_GE(shownAfter, 650);
    EXPECT_LE(shownAfter, 1500);
    EXPECT_TRUE(WindowVisible());
    EXPECT_EQ(tooltip_->Body(), OvString(L"The whole text of the tool"));
    wchar_t className[64] = {};
    GetClassNameW(tooltip_->GetHandle(), className, 64);
    EXPECT_STREQ(className, L"Orvane Tooltip Class");
    const LONG exStyle = GetWindowLongW(tooltip_->GetHandle(), GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(exStyle & WS_EX_TRANSPARENT);
    // The tooltip must not take the foreground from the test.
    EXPECT_NE(GetForegroundWindow(), tooltip_->GetHandle()) << "never activated";
    // Below the pointer, wide enough for the text.
    RECT shown;
    GetWindowRect(tooltip_->GetHandle(), &shown);
    EXPECT_GT(shown.top, 120);
    const SIZE text = GetImageTextDrawing()->Measure(nullptr, L"The whole text of the tool", 0, 0);
    EXPECT_GE(shown.right - shown.left, text.cx);
    // Moving within the tool changes nothing.
    PointAt(160, 125);
    EXPECT_TRUE(tooltip_->IsShown());
}

TEST_F(Tooltip, TheOwnersDelayWinsAndLinesBreakAtNewLines)
{
    owner_.delay = 150;
    owner_.body = L"first line\nsecond line\nthird line";
    PointAt(150, 120);
    const int shownAfter = MsUntilShown();
    EXPECT_GE(shownAfter, 100);
    EXPECT_LE(shownAfter, 600);
    RECT shown;
    GetWindowRect(tooltip_->GetHandle(), &shown);
    const int line = GetImageFonts()->GetLineHeight();
    // Three lines need at least three line heights; fewer than four plus 20 pixels shows no extra
    // line was added.
    EXPECT_GE(shown.bottom - shown.top, 3 * line);
    EXPECT_LT(shown.bottom - shown.top, 4 * line + 20);
}

TEST_F(Tooltip, TextsAskedOnAWorkerThreadAreShownOnTheUserInterfaceThread)
{
    owner_.answer = ITooltipGetInfo::kAskOnWorker;
    owner_.delay = 50;
    PointAt(150, 120);
    ASSERT_GE(MsUntilShown(), 0);
    // A non-zero id proves GetTextsOnWorker ran, and a different id proves it was not on this
    // thread.
    EXPECT_NE(owner_.workerThread.load(), 0u);
    EXPECT_NE(owner_.workerThread.load(), GetCurrentThreadId());
    EXPECT_EQ(tooltip_->Body(), OvString(L"Fetched: The whole text of the tool"));
    RECT shown;
    GetWindowRect(tooltip_->GetHandle(), &shown);
    EXPECT_GT(shown.right - shown.left, 50) << "measured on the worker";
}

TEST_F(Tooltip, AWorkerOfAToolThatWasLeftIsAbandoned)
{
    owner_.answer = ITooltipGetInfo::kAskOnWorker;
    owner_.delay = 50;
    // The 400 ms sleep keeps the first answer on its way while the pointer moves on.
    owner_.workerSleep = 400;
    PointAt(150, 120);
    // Once the call count is 1 the first worker has started.
    PumpServicesUntil([&] { return owner_.workerCalls.load() == 1; }, 2000);
    // The pointer moves to another tool while the first answer is on its way.
    owner_.tool = {500, 100, 700, 140};
    owner_.workerSleep = 0;
    PointAt(550, 120);
    const int shown = MsUntilShown();
    POINT cursor = {};
    GetCursorPos(&cursor);
    // On failure the message shows the tooltip's state and the pointer, for tracking down a timing
    // problem.
    ASSERT_GE(shown, 0) << "tool " << tooltip_->HasTool() << " workers " << tooltip_->WorkerCount() << " calls "
                        << owner_.workerCalls.load() << " cursor " << cursor.x << "," << cursor.y;
    EXPECT_EQ(tooltip_->Body(), OvString(L"Fetched: The whole text of the tool (second tool)"));
    // The first thread's answer arrives later and is dropped.
    const DWORD start = GetTickCount();
    // Pumping 600 ms outlasts the first worker's 400 ms sleep, so its answer has arrived before
    // the check.
    PumpServicesUntil([&] { return GetTickCount() - start > 600; }, 2000);
    EXPECT_EQ(tooltip_->Body(), OvString(L"Fetched: The whole text of the tool (second tool)"));
    // Two calls, one for each tool: the first tool is not asked again.
    EXPECT_EQ(owner_.workerCalls.load(), 2);
}

TEST_F(Tooltip, HiddenAtTheFirstCheckAfterThePointerLeftAndAfterTheDisplayTime)
{
    owner_.delay = 50;
    PointAt(150, 120);
    ASSERT_GE(MsUntilShown(), 0);
    // MoveCursor alone relays nothing to Track, so only the tooltip's own periodic check can
    // notice the pointer has left.
    MoveCursor(400, 400);   // no move is relayed: the 100 ms check notices
    const DWORD start = GetTickCount();
    ASSERT_TRUE(PumpServicesUntil([&] { return !tooltip_->IsShown(); }, 2000));
    // 400 ms leaves room for one check interval plus pumping delays.
    EXPECT_LE(GetTickCount() - start, 400u);
    EXPECT_FALSE(WindowVisible());
    EXPECT_FALSE(tooltip_->HasTool());

    EXPECT_EQ(tooltip_->DisplayTime(), 30000);
    // The default of 30000 ms would outlast the test, so 300 is set; hiding after at least 250
    // allows for timer slack.
    tooltip_->SetDisplayTime(300);
    PointAt(150, 120);
    ASSERT_GE(MsUntilShown(), 0);
    const DWORD shown = GetTickCount();
    ASSERT_TRUE(PumpServicesUntil([&] { return !tooltip_->IsShown(); }, 2000));
    EXPECT_GE(GetTickCount() - shown, 250u);
    // Not again while the pointer stays on the tool; again after it has left and come back.
    PointAt(151, 121);
    const DWORD wait = GetTickCount();
    // After 300 ms it still must not be shown, because the pointer never left the tool.
    PumpServicesUntil([&] { return GetTickCount() - wait > 300; }, 1000);
    EXPECT_FALSE(tooltip_->IsShown());
    MoveCursor(400, 400);
    // The tool must be dropped before returning, else the tooltip still counts as shown for this
    // tool.
    PumpServicesUntil([&] { return !tooltip_->HasTool(); }, 1000);
    PointAt(150, 120);
    EXPECT_GE(MsUntilShown(), 0);
}

TEST_F(Tooltip, ScreenReadersReadATooltipWithItsText)
{
    owner_.delay = 50;
    owner_.title = L"Size";
    owner_.body = L"12 MB";
    PointAt(150, 120);
    ASSERT_GE(MsUntilShown(), 0);
    OvAccessible* accessible = tooltip_->Accessible();
    ASSERT_NE(accessible, nullptr);
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role;
    ASSERT_EQ(accessible->get_accRole(self, &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_TOOLTIP);
    BSTR name = nullptr;
    ASSERT_EQ(accessible->get_accName(self, &name), S_OK);
    // The accessible name is the title and body joined by a newline, the same as the window text
    // read below.
    EXPECT_STREQ(name, L"Size\n12 MB");
    SysFreeString(name);
    wchar_t text[64] = {};
    GetWindowTextW(tooltip_->GetHandle(), text, 64);
    EXPECT_STREQ(text, L"Size\n12 MB");
}

// A control's tooltip: the control is the tool; text given or fetched on a worker.
TEST_F(Tooltip, AControlsTooltipCoversTheControlWithAGivenOrFetchedText)
{
    TestPopup popup;
    TestButtonCtrl* button = nullptr;
    // The button is made in onCreate, so it exists once CreatePopup returns.
    popup.onCreate = [&](TestPopup& p) { button = p.AddButton(L"Cut text", RECT{20, 20, 120, 50}); };
    ASSERT_TRUE(popup.CreatePopup(nullptr, 320, 200, true, true));
    PumpThroughServices();
    OvControlTooltip tip(button);
    tip.SetText(L"Cut text that goes on and on");
    tip.SetDelay(100);
    const RECT onScreen = button->GetWindowRect();
    MoveCursor(onScreen.left + 10, onScreen.top + 10);
    tip.OnMouseMove();
    ASSERT_TRUE(PumpServicesUntil([&] { return tip.Window() && tip.Window()->IsShown(); }, 3000));
    EXPECT_EQ(tip.Window()->Body(), OvString(L"Cut text that goes on and on"));
    // The tool rectangle is the button's rectangle in screen coordinates.
    EXPECT_TRUE(EqualRect(&tip.Window()->ToolRect(), &onScreen));

    tip.Cancel();
    // Cancel hides at once, with no pumping.
    EXPECT_FALSE(tip.Window()->IsShown());
    const DWORD ui = GetCurrentThreadId();
    std::atomic<DWORD> fetchedOn{0};
    // The fetch runs on another thread, so the id it records is atomic and compared with the UI
    // thread's.
    tip.SetFetch([&fetchedOn] {
        fetchedOn = GetCurrentThreadId();
        return OvString(L"Fetched text");
    });
    tip.OnMouseMove();
    ASSERT_TRUE(PumpServicesUntil([&] { return tip.Window()->IsShown(); }, 3000));
    EXPECT_EQ(tip.Window()->Body(), OvString(L"Fetched text"));
    EXPECT_NE(fetchedOn.load(), ui);
    tip.SetActive(false);
    // Turning the tooltip off hides it at once.
    EXPECT_FALSE(tip.Window()->IsShown());
    popup.Destroy();
}

}  // namespace
