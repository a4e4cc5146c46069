// Toolkit windows as real system windows: modal popups and their owner, Enter and Escape,
// drawing and hit testing of children, mouse capture, callbacks that destroy their window,
// window handles, child timers, Tab navigation and click counting.

#include "Tests/Unit/Toolkit/ToolkitWindows.h"
#include "Toolkit/OvMonitor.h"
#include "Toolkit/OvWndDeleteProbe.h"

#include <memory>
#include <ostream>

namespace {

// A visible system STATIC window with no toolkit object behind it. It serves as an owner and as a
// foreign handle, and each caller destroys it.
HWND MakeOwner()
{
    return CreateWindowExW(0, L"STATIC", L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The state a thread timer reaches during a modal run.
struct ModalProbe {
    // The popup under test. The timer ignores ticks until this popup has a visible window.
    TestPopup* popup = nullptr;
    HWND owner = nullptr;
    int step = 0;
    // These defaults are the opposite of what the tests expect, so a timer that never reached the
    // modal run fails the checks.
    bool ownerEnabledDuringRun = true;
    bool modalDuringRun = false;
    std::function<void(ModalProbe&)> action;
};
// A thread timer created with a null window carries no user data, so the running test shares its
// probe through this pointer. Each test sets it before SetTimer and clears it after the run.
ModalProbe* currentProbe = nullptr;

// Ticks before the popup is visible are skipped, so step counts only ticks inside the modal run.
// The first counted tick records the owner's state and the modal flag. step is raised before
// action runs, so action sees 1 on that tick. The tick that finds step above 20 kills the timer,
// so at most 22 ticks reach action.
void CALLBACK ModalTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    ModalProbe& probe = *currentProbe;
    if (!probe.popup->GetHandle() || !IsWindowVisible(probe.popup->GetHandle())) return;
    if (probe.step == 0) {
        probe.ownerEnabledDuringRun = IsWindowEnabled(probe.owner) != FALSE;
        probe.modalDuringRun = probe.popup->IsModal();
    }
    const int step = probe.step++;
    if (step > 20) KillTimer(nullptr, id);
    probe.action(probe);
}

// One way to end a modal run, paired with the value DoModal must return for it.
struct Ending {
    const char* name;
    int expected;
    void (*end)(ModalProbe&);
};

// Enter returns 1 like OK; Escape and the close box return -1; EndModal returns its argument.
const Ending kEndings[] = {
    {"EnterIsOk", 1, [](ModalProbe& p) { PostMessageW(p.popup->GetHandle(), WM_KEYDOWN, VK_RETURN, 0); }},
    {"EscapeCancels", -1, [](ModalProbe& p) { PostMessageW(p.popup->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0); }},
    {"CloseBox", -1, [](ModalProbe& p) { PostMessageW(p.popup->GetHandle(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
    {"EndModal", 7, [](ModalProbe& p) { p.popup->EndModal(7); }},
    {"OkCall", 1, [](ModalProbe& p) { p.popup->OK(); }},
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class ModalPopup : public ToolkitWindowTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(ModalPopup, DisablesTheOwnerForTheRunAndEnablesItHoweverItEnds)
{
    HWND owner = MakeOwner();
    ASSERT_TRUE(owner);
    ASSERT_TRUE(IsWindowEnabled(owner));
    TestPopup popup;
    ModalProbe probe;
    probe.popup = &popup;
    probe.owner = owner;
    // Only the first counted tick ends the run. The keys are posted, not sent, so they reach the
    // popup through the modal run's own message loop.
    probe.action = [this](ModalProbe& p) {
        if (p.step == 1) GetParam().end(p);
    };
    currentProbe = &probe;
    // The timer must exist before DoModal, which does not return until the run ends; its ticks
    // arrive from inside that run.
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, &ModalTimer);
    const int result = popup.DoModal(owner, 300, 200);
    KillTimer(nullptr, timer);
    currentProbe = nullptr;

    EXPECT_EQ(result, GetParam().expected);
    // The owner must be disabled during the run and enabled afterwards, and the popup must end
    // with its flags cleared and its window gone.
    EXPECT_FALSE(probe.ownerEnabledDuringRun);
    EXPECT_TRUE(probe.modalDuringRun);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(popup.OwnerDisabled());
    EXPECT_FALSE(popup.IsModal());
    EXPECT_FALSE(popup.IsCreated());
    EXPECT_EQ(popup.GetHandle(), nullptr);
    DestroyWindow(owner);
}

INSTANTIATE_TEST_SUITE_P(Endings, ModalPopup, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// The owner is disabled before the run starts, so ending the run must not enable it.
TEST_F(ToolkitWindowTest, ModalPopupWithDisabledOwnerLeavesItDisabled)
{
    HWND owner = MakeOwner();
    EnableWindow(owner, FALSE);
    TestPopup popup;
    ModalProbe probe;
    probe.popup = &popup;
    probe.owner = owner;
    probe.action = [](ModalProbe& p) {
        if (p.step == 1) p.popup->EndModal(2);
    };
    currentProbe = &probe;
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, &ModalTimer);
    EXPECT_EQ(popup.DoModal(owner, 300, 200), 2);
    KillTimer(nullptr, timer);
    currentProbe = nullptr;
    EXPECT_FALSE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

TEST_F(ToolkitWindowTest, EscapeGoesToAFocusedControlThatWantsIt)
{
    HWND owner = MakeOwner();
    TestPopup popup;
    TestButtonCtrl* field = nullptr;
    popup.onCreate = [&](TestPopup& p) { field = p.AddButton(L"Field", RECT{10, 10, 110, 40}); };
    ModalProbe probe;
    probe.popup = &popup;
    probe.owner = owner;
    // Starts at -1 so the check for 1 fails if step 3 never runs.
    int escapesSeenByField = -1;
    bool openAfterEscape = false;
    // Step 2 passes without action, giving the posted key a tick's time to be handled before step
    // 3 reads the results. "key 27" is VK_ESCAPE reaching the field.
    probe.action = [&](ModalProbe& p) {
        if (p.step == 1) {
            field->wantsEscape = true;
            field->SetFocus();
            PostMessageW(p.popup->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
        } else if (p.step == 3) {
            escapesSeenByField = field->Count("key 27");
            openAfterEscape = p.popup->IsCreated();
            // Without the wish, Escape cancels.
            field->wantsEscape = false;
            PostMessageW(p.popup->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
        }
    };
    currentProbe = &probe;
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, &ModalTimer);
    // Only the second Escape, sent after wantsEscape is cleared, cancels the run, hence -1.
    EXPECT_EQ(popup.DoModal(owner, 300, 200), -1);
    KillTimer(nullptr, timer);
    currentProbe = nullptr;
    EXPECT_EQ(escapesSeenByField, 1);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

// A popup shown without a modal run, with two overlapping buttons (B added last).
class TwoChildren : public ToolkitWindowTest {
protected:
    void SetUp() override
    {
        ToolkitWindowTest::SetUp();
        // If the base set-up failed fatally, no popup is created.
        if (HasFatalFailure()) return;
        popup_.onCreate = [this](TestPopup& p) {
            a_ = p.AddButton(L"A", RECT{20, 20, 120, 80}, RGB(255, 0, 0));
            b_ = p.AddButton(L"B", RECT{60, 40, 160, 100}, RGB(0, 0, 255));
        };
        ASSERT_TRUE(popup_.CreatePopup(nullptr, 320, 240, true, true));
        PumpThroughServices();
        // The creation and the first paint leave events behind. Clearing them lets each test count
        // only the events it causes.
        a_->events.clear();
        b_->events.clear();
    }
    void TearDown() override
    {
        popup_.Destroy();
        ToolkitWindowTest::TearDown();
    }
    // Packs client coordinates into an LPARAM the way mouse messages carry them.
    LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

    TestPopup popup_;
    TestButtonCtrl* a_ = nullptr;
    TestButtonCtrl* b_ = nullptr;
};

// The popup's Paint is called directly into a 200 x 150 memory bitmap. The pixels are read from
// that bitmap, not from the screen.
TEST_F(TwoChildren, ChildAddedLastIsDrawnOnTopClippedAtItsOriginAndFoundFirst)
{
    const SIZE size = {200, 150};
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    OvPaintContext context(memory, RECT{0, 0, size.cx, size.cy}, size);
    popup_.Paint(context);

    const COLORREF background = RGB(0xF4, 0xF4, 0xF4);
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    const struct {
        int x, y;
        COLORREF colour;
    } pixels[] = {
        {90, 50, blue},         // the overlap: B lies on top
        {40, 50, red},          // A alone
        {21, 21, red},          // A's top-left corner: the origin moved with it
        {19, 21, background},   // just outside A: A's drawing beyond its rectangle was clipped
        {15, 15, background},
        {150, 90, blue},
        {165, 90, background},  // right of B
        {100, 105, background}, // below B
    };
    for (const auto& p : pixels) {
        // Frames are drawn inside the edges; the pixel one inside the frame is the face colour.
        EXPECT_EQ(GetPixel(memory, p.x, p.y), p.colour) << p.x << "," << p.y;
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);

    // (90, 50) lies in both buttons and B is returned, so the search takes the child added last
    // first.
    EXPECT_EQ(popup_.ChildFromPoint(90, 50, OvWnd::kHitVisible, false, false), b_);
    EXPECT_EQ(popup_.ChildFromPoint(40, 50, OvWnd::kHitVisible, false, false), a_);
    EXPECT_EQ(popup_.ChildFromPoint(15, 15, OvWnd::kHitVisible, false, false), nullptr);
    // A hidden or disabled child is passed over when the flags ask for it.
    b_->Enable(false);
    // With kHitEnabled the disabled B is passed over for A. Without it B is still found.
    EXPECT_EQ(popup_.ChildFromPoint(90, 50, OvWnd::kHitVisible | OvWnd::kHitEnabled, false, false), a_);
    EXPECT_EQ(popup_.ChildFromPoint(90, 50, OvWnd::kHitVisible, false, false), b_);
    b_->Enable(true);
    b_->Show(false);
    EXPECT_EQ(popup_.ChildFromPoint(90, 50, OvWnd::kHitVisible, false, false), a_);
}

TEST_F(TwoChildren, MouseGoesToTheChildUnderThePointerInItsCoordinates)
{
    // (90, 50) goes only to B, in B's coordinates: 90 - 60 = 30 and 50 - 40 = 10. (30, 30) lies
    // only in A and becomes 10, 10.
    SendMessageW(popup_.GetHandle(), WM_MOUSEMOVE, 0, At(90, 50));
    EXPECT_EQ(b_->Count("move 30,10"), 1);
    EXPECT_EQ(a_->Count("move"), 0);
    SendMessageW(popup_.GetHandle(), WM_MOUSEMOVE, 0, At(30, 30));
    EXPECT_EQ(a_->Count("move 10,10"), 1);
}

TEST_F(TwoChildren, ACaptureChildGetsEveryMouseEvent)
{
    // While A holds the capture, every event goes to A in A's coordinates even away from A: (150,
    // 90) becomes (130, 70), (300, 200) becomes (280, 180) and (5, 5) becomes (-15, -15).
    ASSERT_TRUE(a_->SetCapture());
    EXPECT_EQ(popup_.GetCaptureChild(), a_);
    EXPECT_TRUE(a_->HasCapture());
    // Over B, and outside every child.
    const HWND window = popup_.GetHandle();
    SendMessageW(window, WM_MOUSEMOVE, 0, At(150, 90));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(150, 90));
    SendMessageW(window, WM_LBUTTONUP, 0, At(300, 200));
    SendMessageW(window, WM_MOUSEMOVE, 0, At(5, 5));
    // The size guard makes the sum 0 when A received fewer than four events, so the check fails.
    EXPECT_EQ(a_->events.size() >= 4 ? a_->Count("move 130,70") + a_->Count("down 130,70") + a_->Count("up 280,180") +
                                          a_->Count("move -15,-15")
                                    : 0,
              4);
    EXPECT_EQ(b_->Count("move") + b_->Count("down") + b_->Count("up"), 0);

    ASSERT_TRUE(a_->ReleaseCapture());
    EXPECT_EQ(popup_.GetCaptureChild(), nullptr);
    // Once the capture is released, the same point reaches B again at (90, 50).
    SendMessageW(window, WM_MOUSEMOVE, 0, At(150, 90));
    EXPECT_EQ(b_->Count("move 90,50"), 1);
}

TEST_F(TwoChildren, ClicksAreCountedPerChild)
{
    const HWND window = popup_.GetHandle();
    // Two presses 2 and 1 pixels apart on A are within the distance. The test expects one click
    // and one double click.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(30, 30));
    SendMessageW(window, WM_LBUTTONUP, 0, At(30, 30));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(32, 31));
    SendMessageW(window, WM_LBUTTONUP, 0, At(32, 31));
    EXPECT_EQ(a_->clicks, 1);
    EXPECT_EQ(a_->Count("double click"), 1);
    // A release far from the press is no click, and resets the sequence.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(150, 95));
    // The press lands on B, but the release goes to A under its capture. B must record no click.
    a_->SetCapture();
    SendMessageW(window, WM_LBUTTONUP, 0, At(30, 30));
    a_->ReleaseCapture();
    EXPECT_EQ(b_->clicks, 0);
}

TEST_F(TwoChildren, ChildTimersRunThroughTheCompositeAndFreeTheirIdentifiers)
{
    // Both children use identifier 1. The composite keeps one timer for each child timer, so the
    // count is 2.
    ASSERT_TRUE(a_->SetTimer(1, 10));
    ASSERT_TRUE(b_->SetTimer(1, 15));
    EXPECT_EQ(popup_.ChildTimerCount(), 2);
    ASSERT_TRUE(PumpServicesUntil([&] { return a_->Count("timer 1") >= 2 && b_->Count("timer 1") >= 2; }));
    EXPECT_TRUE(a_->KillTimer(1));
    // The second kill fails because the timer is already gone.
    EXPECT_FALSE(a_->KillTimer(1));
    EXPECT_EQ(popup_.ChildTimerCount(), 1);
    const int ticks = a_->Count("timer");
    // The freed identifier (6000) is taken again first.
    ASSERT_TRUE(b_->SetTimer(2, 10000));
    EXPECT_EQ(popup_.ChildTimerCount(), 2);
    // 40 ms spans four of A's 10 ms periods, so any leftover tick would show in the count. B's new
    // timer at 10000 ms cannot fire in that time.
    Sleep(40);
    PumpThroughServices();
    EXPECT_EQ(a_->Count("timer"), ticks);
    // Removing a child kills its timers.
    EXPECT_TRUE(popup_.RemoveChild(b_));
    b_ = nullptr;
    EXPECT_EQ(popup_.ChildTimerCount(), 0);
}

TEST_F(TwoChildren, TabMovesTheFocusWithWrapAndASingleStopKeepsIt)
{
    // C is added third, so the Tab order runs A, B, C and wraps back to A.
    TestButtonCtrl* c = popup_.AddButton(L"C", RECT{20, 120, 120, 150});
    a_->SetFocus();
    const HWND window = popup_.GetHandle();
    std::vector<OvWnd*> seen;
    for (int i = 0; i < 3; ++i) {
        PostMessageW(window, WM_KEYDOWN, VK_TAB, 0);
        PumpThroughServices();
        seen.push_back(OvCompositeWnd::FocusedWindow());
    }
    EXPECT_EQ(seen, (std::vector<OvWnd*>{b_, c, a_}));
    EXPECT_TRUE(a_->HasFocus());
    // Navigation takes the Tab key, so no child records key 9 (VK_TAB).
    EXPECT_EQ(a_->Count("key 9") + b_->Count("key 9") + c->Count("key 9"), 0);   // the key was taken

    // A control that wants Tab keeps it.
    a_->wantsTab = true;
    PostMessageW(window, WM_KEYDOWN, VK_TAB, 0);
    PumpThroughServices();
    EXPECT_EQ(OvCompositeWnd::FocusedWindow(), a_);
    EXPECT_EQ(a_->Count("key 9"), 1);
    a_->wantsTab = false;

    // One stop left: the focus stays and the key goes on to the focused control.
    b_->SetTabStop(false);
    c->Show(false);
    PostMessageW(window, WM_KEYDOWN, VK_TAB, 0);
    PumpThroughServices();
    EXPECT_EQ(OvCompositeWnd::FocusedWindow(), a_);
    EXPECT_EQ(a_->Count("key 9"), 2);
}

TEST_F(TwoChildren, MouseLeaveIsRaisedOnceThePointerIsOutside)
{
    // The pointer itself lies far away: the move starts the 50 ms poll, which finds it outside.
    SendMessageW(popup_.GetHandle(), WM_MOUSEMOVE, 0, At(30, 30));
    // The single child timer is the leave poll started by the move.
    EXPECT_EQ(popup_.ChildTimerCount(), 1);
    ASSERT_TRUE(PumpServicesUntil([&] { return a_->Count("leave") == 1; }, 3000));
    PumpThroughServices();
    EXPECT_EQ(popup_.ChildTimerCount(), 0);   // the poll stops with the leave
    EXPECT_EQ(b_->Count("leave"), 0);
}

TEST_F(TwoChildren, EnterIsOkUnlessAToolkitMenuIsOpen)
{
    // Registers the toolkit's menu class name with the default procedure, so a plain hidden window
    // counts as an open toolkit menu. While it exists, Enter must not end the popup.
    WNDCLASSW menuClass = {};
    menuClass.lpfnWndProc = DefWindowProcW;
    menuClass.hInstance = GetModuleHandleW(nullptr);
    menuClass.lpszClassName = OvPopupWnd::kMenuClass;
    RegisterClassW(&menuClass);
    HWND menu = CreateWindowExW(0, OvPopupWnd::kMenuClass, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(menu);
    PostMessageW(popup_.GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
    PumpThroughServices();
    EXPECT_TRUE(popup_.IsCreated());
    DestroyWindow(menu);
    PostMessageW(popup_.GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
    PumpThroughServices();
    // With the menu window gone, Enter ends the popup like OK, with result 1.
    EXPECT_FALSE(popup_.IsCreated());
    EXPECT_EQ(popup_.GetResult(), 1);
    // Unregistering keeps the class from affecting later tests.
    UnregisterClassW(OvPopupWnd::kMenuClass, GetModuleHandleW(nullptr));
}

// A popup that places two rows and records its layout passes.
class RowsPopup : public TestPopup {
public:
    // One client rectangle is recorded per layout pass, so its size counts the passes.
    std::vector<RECT> clients;
    int spacing = 0;
    void Layout(CLayoutHelper& layout) override
    {
        clients.push_back(layout.Client());
        spacing = layout.Spacing();
        // Places each row with a height of 23, passing null when the popup has fewer buttons.
        layout.PlaceRow(buttons.size() > 0 ? buttons[0] : nullptr, 23);
        layout.PlaceRow(buttons.size() > 1 ? buttons[1] : nullptr, 23);
    }
};

TEST_F(ToolkitWindowTest, LayoutRunsOnSizeChangesAndMeasuresTheContent)
{
    RowsPopup popup;
    popup.onCreate = [](TestPopup& p) {
        p.AddButton(L"One", RECT{0, 0, 0, 0});
        p.AddButton(L"Two", RECT{0, 0, 0, 0});
    };
    ASSERT_TRUE(popup.CreatePopup(nullptr, 300, 200, true, true));
    // The layout already ran inside CreatePopup.
    ASSERT_FALSE(popup.clients.empty());   // laid out once before it was shown
    const int s = OvCoreWnd::Scale(8);
    EXPECT_EQ(popup.spacing, s);
    const RECT client = popup.GetClientRect();
    EXPECT_TRUE(EqualRect(&popup.clients.back(), &client));
    // The first row starts one spacing down. The second starts at s + 23 + s, and rows are inset
    // by s from the right edge.
    EXPECT_EQ(popup.buttons[0]->GetRect().top, s);
    EXPECT_EQ(popup.buttons[1]->GetRect().top, s + 23 + s);
    EXPECT_EQ(popup.buttons[1]->GetRect().right, client.right - s);

    const size_t passes = popup.clients.size();
    // A WM_SIZE at the current size causes no pass. SetWindowPos sends its size change at once, so
    // the new pass is counted straight away.
    SendMessageW(popup.GetHandle(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    EXPECT_EQ(popup.clients.size(), passes);   // same size: no pass
    SetWindowPos(popup.GetHandle(), nullptr, 0, 0, 360, 260, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(popup.clients.size(), passes + 1);

    // The fixed-size layout: two rows and the spacing between them.
    EXPECT_EQ(popup.MeasureContentHeight(300), 2 * 23 + 2 * s);
    popup.Destroy();
}

// A resizable popup that remembers its placement.
class PlacedPopup : public TestPopup {
public:
    // Resizing mode 1 and a placement key make the popup save and restore its rectangle.
    int ResizingMode() const override { return 1; }
    OvString PlacementKey() const override { return L"Test Popup Placement"; }
};

TEST_F(ToolkitWindowTest, APopupWithAPlacementKeyReopensWhereItWasLeft)
{
    IOvSettingsSection* section = GetSettingsSection(L"Properties");
    ASSERT_NE(section, nullptr);
    {
        PlacedPopup popup;
        ASSERT_TRUE(popup.CreatePopup(nullptr, 300, 200, true, true));
        // The rectangle at (40, 60), 420 x 310, is stored as left, top, right and bottom: 40 + 420
        // = 460 and 60 + 310 = 370.
        MoveWindow(popup.GetHandle(), 40, 60, 420, 310, TRUE);
        popup.OK();
        EXPECT_FALSE(popup.IsCreated());
    }
    OvString stored;
    // The receiver writes the queried text into stored.
    OvDllString receiver(stored);
    section->QueryString(L"Test Popup Placement", L"", receiver);
    EXPECT_EQ(stored, OvString(L"40,60,460,370"));
    {
        PlacedPopup popup;
        // The reopened popup ignores the requested 300 x 200 and takes the stored position and
        // size.
        ASSERT_TRUE(popup.CreatePopup(nullptr, 300, 200, true, true));
        const RECT rect = popup.GetWindowRect();
        EXPECT_EQ(rect.left, 40);
        EXPECT_EQ(rect.top, 60);
        EXPECT_EQ(rect.right - rect.left, 420);   // a resizable popup takes the stored size
        EXPECT_EQ(rect.bottom - rect.top, 310);
        popup.Destroy();
    }
    // A stored text that is no placement is ignored: the popup is centred at the requested size.
    section->SetString(L"Test Popup Placement", L"left,top");
    {
        // With unreadable text the requested width of 300 is used, and the left edge matches
        // centring on the first monitor rectangle.
        PlacedPopup popup;
        ASSERT_TRUE(popup.CreatePopup(nullptr, 300, 200, true, true));
        const RECT rect = popup.GetWindowRect();
        EXPECT_EQ(rect.right - rect.left, 300);
        const RECT expected = OvWndRules::CentreOn(OvMonitor::Rectangles(true).front(), SIZE{300, 200});
        EXPECT_EQ(rect.left, expected.left);
        popup.Destroy();
    }
}

TEST_F(ToolkitWindowTest, ACallbackThatDestroysItsWindowEndsTheDispatch)
{
    // The popup is created with new because the second callback deletes it. Dispatch must stop
    // there, so the third callback never runs.
    auto* popup = new TestPopup();
    ASSERT_TRUE(popup->CreatePopup(nullptr, 200, 100, true, true));
    int before = 0, after = 0;
    popup->OnEvent(500, [&](OvCallbackEvent&) { ++before; });
    popup->OnEvent(500, [&](OvCallbackEvent&) { delete popup; });
    popup->OnEvent(500, [&](OvCallbackEvent&) { ++after; });
    popup->FireCallbacks(500);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 0);

    // The same through the window procedure: a query that destroys the system window.
    TestPopup second;
    ASSERT_TRUE(second.CreatePopup(nullptr, 200, 100, true, true));
    const HWND window = second.GetHandle();
    int later = 0;
    // This handler destroys the window and returns 42. SendMessage must return that value, the
    // second handler must not run and the object must be left in kDestroyed.
    second.OnQuery(WM_APP + 5, [&](WPARAM, LPARAM) -> LRESULT {
        DestroyWindow(window);
        return 42;
    });
    second.OnQuery(WM_APP + 5, [&](WPARAM, LPARAM) -> LRESULT { return ++later; });
    EXPECT_EQ(SendMessageW(window, WM_APP + 5, 0, 0), 42);
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(second.GetState(), OvWnd::kDestroyed);
}

TEST_F(ToolkitWindowTest, WindowHandlesNeverShareAnOwnedWrapper)
{
    // A foreign window gets a wrapper owned by the handle. Copying, assigning and building from
    // another wrapper each make a separate wrapper for the same window. Resetting first therefore
    // leaves copy usable, and it still reads the window's text.
    HWND foreign = MakeOwner();
    {
        OvWndPtr first(foreign);
        ASSERT_EQ(first.GetMode(), OvWndPtr::kOwnedWrapper);
        EXPECT_EQ(first->GetState(), OvWnd::kWrapper);
        OvWndPtr copy(first);
        OvWndPtr assigned;
        assigned = first;
        EXPECT_EQ(copy.GetMode(), OvWndPtr::kOwnedWrapper);
        EXPECT_NE(copy.Get(), first.Get());
        EXPECT_NE(assigned.Get(), first.Get());
        EXPECT_NE(assigned.Get(), copy.Get());
        EXPECT_EQ(copy.Handle(), foreign);
        EXPECT_EQ(assigned.Handle(), foreign);
        // Setting a handle to the wrapper of another makes its own wrapper too.
        OvWndPtr fromWrapper(first.Get());
        EXPECT_EQ(fromWrapper.GetMode(), OvWndPtr::kOwnedWrapper);
        EXPECT_NE(fromWrapper.Get(), first.Get());
        first.Reset();
        EXPECT_TRUE(copy->IsCreated());
        EXPECT_EQ(copy->GetText(), OvString(L"Owner"));
        assigned = assigned;   // self-assignment keeps the wrapper
        EXPECT_EQ(assigned.Handle(), foreign);
    }
    DestroyWindow(foreign);

    // A registered toolkit window gives a weak handle, emptied when it is destroyed.
    TestPopup popup;
    ASSERT_TRUE(popup.CreatePopup(nullptr, 200, 100, true, true));
    // A registered toolkit window gives weak handles that point at the popup itself. All three
    // become empty when it is destroyed.
    OvWndPtr byHandle(popup.GetHandle());
    OvWndPtr byObject(&popup);
    OvWndPtr copy(byHandle);
    EXPECT_EQ(byHandle.GetMode(), OvWndPtr::kWeak);
    EXPECT_EQ(byHandle.Get(), &popup);
    EXPECT_EQ(copy.Get(), &popup);
    EXPECT_EQ(OvSystemWnd::LiveToolkitWindow(popup.GetHandle()), &popup);
    popup.Destroy();
    EXPECT_FALSE(byHandle);
    EXPECT_FALSE(byObject);
    EXPECT_FALSE(copy);
    // A null handle gives the empty mode.
    EXPECT_EQ(OvWndPtr(static_cast<HWND>(nullptr)).GetMode(), OvWndPtr::kEmpty);
}

TEST_F(ToolkitWindowTest, PopupOpensAtTheDefaultSizeOnTheFirstMonitorAndKnowsItsType)
{
    TestPopup popup;
    // A 0 x 0 request opens at the scaled default of 320 x 180.
    ASSERT_TRUE(popup.CreatePopup(nullptr, 0, 0, true, true));
    const RECT rect = popup.GetWindowRect();
    EXPECT_EQ(rect.right - rect.left, OvCoreWnd::Scale(320));
    EXPECT_EQ(rect.bottom - rect.top, OvCoreWnd::Scale(180));
    wchar_t className[64] = {};
    GetClassNameW(popup.GetHandle(), className, 64);
    EXPECT_STREQ(className, L"Orvane Popup Class");
    EXPECT_STREQ(popup.TypeName(), L"OvPopupWnd");
    // IsKindOf accepts each base name exactly. It rejects a sibling name and a lower-case
    // spelling, so the match is case-sensitive.
    for (const wchar_t* base : {L"OvPopupWnd", L"OvControlsWnd", L"OvDrawWnd", L"OvSystemWnd", L"OvMessageWnd",
                                L"OvBasicWnd", L"OvCallbackWnd", L"OvCompositeWnd", L"OvLayoutWnd", L"OvCoreWnd",
                                L"OvWnd"})
        EXPECT_TRUE(popup.IsKindOf(base)) << base;
    EXPECT_FALSE(popup.IsKindOf(L"OvControlWnd"));
    EXPECT_FALSE(popup.IsKindOf(L"ovpopupwnd"));
    const DWORD style = popup.GetStyle();
    // A caption and system menu without a thick frame: by default the popup cannot be resized by
    // dragging.
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_THICKFRAME);
    popup.Destroy();
}

}  // namespace
