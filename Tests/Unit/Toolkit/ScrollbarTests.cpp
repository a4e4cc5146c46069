// The skinned scroll bar in a real popup, driven by mouse messages: arrows step at once and
// repeat while held, the track pages toward the pointer, the handle follows a drag, Shift+press
// jumps, the wheel steps by the system's lines; steps are ignored as the rules say; the owner is
// told; the look comes from the skin or falls back; the pair layout with the stump; and the
// accessible role and value.

#include "Tests/Support/BuildPaths.h"
#include "Tests/Support/Canvas.h"
#include "Tests/Unit/Toolkit/ToolkitWindows.h"
#include "Toolkit/OvAccessible.h"
#include "Toolkit/OvScrollbar.h"
#include "Toolkit/OvScrollbarStumpWnd.h"

#include <oleacc.h>

namespace {

using OvScrollRules::Geometry;

// A popup holding a vertical bar of length 232 at (280, 10): arrows of 16, track 200; with the
// range 0..99 and page 10 the handle is 20 long and 90 positions lie on 180 pixels.
class ScrollbarTest : public ToolkitWindowTest {
protected:
    std::string ExtraDescription() override
    {
        return ToolkitWindowTest::ExtraDescription() + "1=#708090\n3=#A0A8B8\n";
    }
    void SetUp() override
    {
        ToolkitWindowTest::SetUp();
        if (HasFatalFailure()) return;
        LoadSkin(L"Standard View");
        popup_.onCreate = [this](TestPopup& p) {
            owner_ = p.AddButton(L"Owner", RECT{10, 10, 90, 40});
            bar_ = new OvScrollbar(true, owner_);
            bar_->Create(&p, RECT{280, 10, 296, 242});
            p.AddChild(bar_);
            bar_->SetScrollInfo(0, 99, 10, 0);
            bar_->OnEvent(OvScrollbar::kScrollEvent, [this](OvCallbackEvent& e) {
                codes_.push_back(static_cast<int>(e.first));
                positions_.push_back(static_cast<int>(e.second));
            });
        };
        ASSERT_TRUE(popup_.CreatePopup(nullptr, 320, 300, true, true));
        PumpThroughServices();
    }
    void TearDown() override
    {
        popup_.Destroy();
        ToolkitWindowTest::TearDown();
    }
    void LoadSkin(const wchar_t* name)
    {
        ASSERT_TRUE(GetToolsInterface(false)->GetSkin()->LoadSkin(BuildFile(OV_SKINS_FOLDER) + L"\\" + name));
    }
    // Mouse messages at a point along the bar (x in its middle).
    // The real pointer is put there too: taking the capture makes the system report where it is.
    void Send(UINT message, int along, UINT keys = 0)
    {
        POINT at = {288, 10 + along};
        ClientToScreen(popup_.GetHandle(), &at);
        MoveCursor(at);
        SendMessageW(popup_.GetHandle(), message, keys, MAKELPARAM(288, 10 + along));
    }
    // Moves the real pointer and handles the moves the system reports for it.
    static void MoveCursor(POINT at)
    {
        SetCursorPos(at.x, at.y);
        PumpServicesUntil([&] {
            POINT now = {};
            GetCursorPos(&now);
            return now.x == at.x && now.y == at.y;
        }, 1000);
        PumpThroughServices();
    }
    void Press(int along, UINT keys = 0) { Send(WM_LBUTTONDOWN, along, MK_LBUTTON | keys); }
    void Release(int along) { Send(WM_LBUTTONUP, along); }
    void Wheel(int delta)
    {
        POINT at = {288, 100};
        ClientToScreen(popup_.GetHandle(), &at);
        MoveCursor(at);
        SendMessageW(popup_.GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(at.x, at.y));
    }
    static void PumpFor(DWORD ms)
    {
        const DWORD start = GetTickCount();
        PumpServicesUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
    }

    TestPopup popup_;
    TestButtonCtrl* owner_ = nullptr;
    OvScrollbar* bar_ = nullptr;
    std::vector<int> codes_;
    std::vector<int> positions_;
};

TEST_F(ScrollbarTest, AnArrowStepsAtOnceAgainAfter350MsAndThenEvery25MsUntilTheRelease)
{
    bar_->SetLineSize(2);
    Press(224);   // the down arrow
    EXPECT_EQ(bar_->GetPosition(), 2);
    EXPECT_EQ(bar_->PressedPart(), OvScrollRules::kSecondArrow);
    PumpFor(250);
    EXPECT_EQ(bar_->GetPosition(), 2) << "no repeat before 350 ms";
    PumpFor(450);   // 700 ms after the press: about 15 repeats at 25 ms
    const int held = bar_->GetPosition();
    EXPECT_GE(held, 2 + 2 * 5);
    EXPECT_LE(held, 2 + 2 * 16);
    Release(224);
    EXPECT_EQ(codes_.back(), SB_ENDSCROLL);
    PumpFor(200);
    EXPECT_EQ(bar_->GetPosition(), held) << "the release stops the repeat";
    for (size_t i = 0; i + 1 < codes_.size(); ++i) EXPECT_EQ(codes_[i], SB_LINEDOWN);

    codes_.clear();
    Press(3);   // the up arrow
    Release(3);
    EXPECT_EQ(bar_->GetPosition(), held - 2);
    EXPECT_EQ(codes_, (std::vector<int>{SB_LINEUP, SB_ENDSCROLL}));
}

TEST_F(ScrollbarTest, TheTrackPagesTowardThePointerAndStopsThere)
{
    Press(200);
    Release(200);
    EXPECT_EQ(bar_->GetPosition(), 10);
    EXPECT_EQ(codes_, (std::vector<int>{SB_PAGEDOWN, SB_ENDSCROLL}));
    // Held below the handle: pages every 50 ms after 500 ms, and the handle's end stops at the pointer.
    bar_->SetPosition(0);
    Press(150);
    EXPECT_EQ(bar_->GetPosition(), 10);
    PumpFor(300);
    EXPECT_EQ(bar_->GetPosition(), 10);
    PumpFor(900);
    const Geometry g = bar_->GetGeometry();
    EXPECT_EQ(bar_->GetPosition(), 57);
    EXPECT_EQ(g.handleStart + g.handleLength, 150);
    Release(150);
    // Above the handle: a page back.
    Press(20);
    Release(20);
    EXPECT_EQ(bar_->GetPosition(), 47);
}

TEST_F(ScrollbarTest, TheHandleFollowsADragAndShiftPressJumpsToThePointer)
{
    Press(20);   // on the handle (16..36), 4 pixels into it
    EXPECT_EQ(bar_->PressedPart(), OvScrollRules::kHandle);
    Send(WM_MOUSEMOVE, 120, MK_LBUTTON);   // handle start 116
    EXPECT_EQ(bar_->GetPosition(), 50);
    Send(WM_MOUSEMOVE, 400, MK_LBUTTON);   // far beyond the end, outside the bar: still captured
    EXPECT_EQ(bar_->GetPosition(), 90);
    Send(WM_MOUSEMOVE, -100, MK_LBUTTON);
    EXPECT_EQ(bar_->GetPosition(), 0);
    Release(-100);
    EXPECT_EQ(codes_.back(), SB_ENDSCROLL);
    EXPECT_EQ(codes_.front(), SB_THUMBTRACK);
    EXPECT_EQ(bar_->PressedPart(), 0);

    codes_.clear();
    Press(150, MK_SHIFT);   // handle centred on 150: start 140
    EXPECT_EQ(bar_->GetPosition(), 62);
    EXPECT_EQ(bar_->PressedPart(), OvScrollRules::kHandle);
    Send(WM_MOUSEMOVE, 160, MK_LBUTTON);
    EXPECT_EQ(bar_->GetPosition(), 67);
    Release(160);
    EXPECT_EQ(codes_, (std::vector<int>{SB_THUMBTRACK, SB_THUMBTRACK, SB_ENDSCROLL}));
}

TEST_F(ScrollbarTest, TheWheelStepsByTheSystemsLinesTimesTheLineSize)
{
    UINT lines = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    ASSERT_GT(lines, 0u);
    ASSERT_LT(lines, 20u);
    bar_->SetLineSize(2);
    Wheel(-WHEEL_DELTA);   // toward the user: forward
    EXPECT_EQ(bar_->GetPosition(), static_cast<int>(2 * lines));
    Wheel(WHEEL_DELTA / 2);   // half a notch back: nothing yet
    EXPECT_EQ(bar_->GetPosition(), static_cast<int>(2 * lines));
    Wheel(WHEEL_DELTA / 2);
    EXPECT_EQ(bar_->GetPosition(), 0);
    EXPECT_EQ(codes_, (std::vector<int>{SB_LINEDOWN, SB_LINEUP}));
}

TEST_F(ScrollbarTest, StepsAreIgnoredWithoutOwnerWithADisabledOwnerAndWhenNothingCanMove)
{
    const struct {
        const char* name;
        std::function<void()> arrange;
        bool visible;
    } cases[] = {
        {"NoOwner", [this] { bar_->SetOwner(nullptr); }, true},
        {"DisabledOwner", [this] { owner_->Enable(false); }, true},
        {"EverythingFitsModeTwo", [this] { bar_->SetMode(2); bar_->SetScrollInfo(0, 9, 10, 0); }, true},
        {"EverythingFitsModeOne", [this] { bar_->SetScrollInfo(0, 9, 10, 0); }, false},
        {"NeverShown", [this] { bar_->SetMode(3); }, false},
    };
    for (const auto& c : cases) {
        bar_->SetOwner(owner_);
        owner_->Enable(true);
        bar_->SetMode(1);
        bar_->SetScrollInfo(0, 99, 10, 0);
        codes_.clear();
        c.arrange();
        EXPECT_EQ(bar_->IsVisible(), c.visible) << c.name;
        Press(224);
        Release(224);
        Press(200);
        Release(200);
        Wheel(-WHEEL_DELTA);
        EXPECT_TRUE(bar_->HandleKey(VK_END) == false) << c.name;
        EXPECT_EQ(bar_->GetPosition(), 0) << c.name;
        for (int code : codes_) EXPECT_EQ(code, SB_ENDSCROLL) << c.name;
    }
}

TEST_F(ScrollbarTest, ModeOneShowsTheBarOnlyWhileItCanScrollAndTellsItsListeners)
{
    std::vector<int> shown;
    bar_->OnEvent(OvScrollbar::kVisibilityEvent, [&](OvCallbackEvent& e) { shown.push_back(static_cast<int>(e.first)); });
    EXPECT_TRUE(bar_->IsVisible());
    bar_->SetPage(100);
    EXPECT_FALSE(bar_->IsVisible());
    bar_->SetPage(99);   // one position to spare
    EXPECT_TRUE(bar_->IsVisible());
    bar_->Move(RECT{280, 10, 296, 42});   // no room beyond the two arrows
    EXPECT_FALSE(bar_->IsVisible());
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 0}));
}

TEST_F(ScrollbarTest, KeysForwardedByTheOwnerStepLinesAndPagesAndJumpToTheEnds)
{
    EXPECT_TRUE(bar_->HandleKey(VK_DOWN));
    EXPECT_EQ(bar_->GetPosition(), 1);
    EXPECT_TRUE(bar_->HandleKey(VK_NEXT));
    EXPECT_EQ(bar_->GetPosition(), 11);
    EXPECT_TRUE(bar_->HandleKey(VK_END));
    EXPECT_EQ(bar_->GetPosition(), 90);
    EXPECT_FALSE(bar_->HandleKey(VK_DOWN));   // already at the end
    EXPECT_FALSE(bar_->HandleKey(VK_RIGHT));  // not along a vertical bar
    EXPECT_TRUE(bar_->HandleKey(VK_PRIOR));
    EXPECT_EQ(bar_->GetPosition(), 80);
    EXPECT_TRUE(bar_->HandleKey(VK_HOME));
    EXPECT_EQ(bar_->GetPosition(), 0);
    EXPECT_EQ(codes_, (std::vector<int>{SB_LINEDOWN, SB_PAGEDOWN, SB_BOTTOM, SB_PAGEUP, SB_TOP}));
}

// The pixels of the bar drawn alone into a canvas.
struct BarPicture {
    Canvas canvas{16, 232, RGB(255, 0, 255)};
    explicit BarPicture(OvScrollbar& bar)
    {
        OvPaintContext context(canvas.Dc(), RECT{0, 0, 16, 232}, SIZE{16, 232});
        bar.Paint(context);
    }
};

TEST_F(ScrollbarTest, TheSkinDrawsBackgroundHandleArrowsAndGlyphs)
{
    IOvSkinService* skin = GetToolsInterface(false)->GetSkin();
    bar_->SetPosition(50);   // handle at 116..136
    BarPicture drawn(*bar_);
    Canvas expected(16, 232, RGB(255, 0, 255));
    skin->FindElement(L"Scrollbar", L"VerticalBackground")->Draw(expected.Dc(), RECT{0, 0, 16, 232}, 0, 255, true);
    skin->FindElement(L"Scrollbar", L"VerticalHandle")->Draw(expected.Dc(), RECT{0, 116, 16, 136}, 0, 255, true);
    for (const wchar_t* name : {L"VerticalUpArrow", L"VerticalUpArrowGlyph"})
        skin->FindElement(L"Scrollbar", name)->Draw(expected.Dc(), RECT{0, 0, 16, 16}, 0, 255, true);
    for (const wchar_t* name : {L"VerticalDownArrow", L"VerticalDownArrowGlyph"})
        skin->FindElement(L"Scrollbar", name)->Draw(expected.Dc(), RECT{0, 216, 16, 232}, 0, 255, true);
    int differing = 0;
    for (int y = 0; y < 232; ++y)
        for (int x = 0; x < 16; ++x) differing += drawn.canvas.At(x, y) != expected.At(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_NE(drawn.canvas.At(8, 126), drawn.canvas.At(8, 60)) << "the handle stands out from the track";
    EXPECT_NE(drawn.canvas.At(8, 8), drawn.canvas.At(8, 60)) << "the arrow glyph is drawn";

    // The pressed handle uses its pressed frame.
    Press(120);
    BarPicture pressed(*bar_);
    Canvas pressedHandle(16, 20, RGB(255, 0, 255));
    skin->FindElement(L"Scrollbar", L"VerticalBackground")->Draw(pressedHandle.Dc(), RECT{0, -116, 16, 116}, 0, 255, true);
    skin->FindElement(L"Scrollbar", L"VerticalHandle")->Draw(pressedHandle.Dc(), RECT{0, 0, 16, 20}, 2, 255, true);
    EXPECT_EQ(pressed.canvas.At(8, 126), pressedHandle.At(8, 10));
    EXPECT_NE(pressed.canvas.At(8, 126), drawn.canvas.At(8, 126));
    Release(120);
}

TEST_F(ScrollbarTest, WithoutSkinElementsAPlainRaisedHandleOnALighterFillAndNoArrows)
{
    LoadSkin(L"Sparse");
    EXPECT_EQ(bar_->Thickness(), 16);
    bar_->SetPosition(50);   // handle at 116..136
    BarPicture drawn(*bar_);
    const COLORREF track = RGB(0xAC, 0xBC, 0xCC);   // colour 1 (#708090) raised by 60
    EXPECT_EQ(drawn.canvas.At(8, 60), track);
    EXPECT_EQ(drawn.canvas.At(8, 8), track) << "arrows are drawn only from the skin";
    EXPECT_EQ(drawn.canvas.At(8, 224), track);
    EXPECT_EQ(drawn.canvas.At(8, 126), RGB(0x70, 0x80, 0x90));   // handle face: colour 1
    EXPECT_EQ(drawn.canvas.At(0, 126), RGB(0xD8, 0xDC, 0xE4));   // raised edge: colour 2 top left
    EXPECT_EQ(drawn.canvas.At(8, 116), RGB(0xD8, 0xDC, 0xE4));
    EXPECT_EQ(drawn.canvas.At(15, 126), RGB(0xA0, 0xA8, 0xB8));  // colour 3 bottom right
    EXPECT_EQ(drawn.canvas.At(8, 135), RGB(0xA0, 0xA8, 0xB8));
    Press(120);
    BarPicture pressed(*bar_);
    EXPECT_EQ(pressed.canvas.At(0, 126), RGB(0xA0, 0xA8, 0xB8)) << "the edge is swapped while pressed";
    EXPECT_EQ(pressed.canvas.At(15, 126), RGB(0xD8, 0xDC, 0xE4));
    Release(120);

    bar_->SetEnlarge(true, false);
    EXPECT_EQ(bar_->Thickness(), 16);
    bar_->SetEnlarge(true, true);
    EXPECT_EQ(bar_->Thickness(), 32);
}

TEST_F(ScrollbarTest, APairLeavesTheContentAreaAndFillsTheCornerWithTheStump)
{
    auto* horizontal = new OvScrollbar(false, owner_);
    horizontal->Create(&popup_, RECT{0, 0, 0, 0});
    popup_.AddChild(horizontal);
    auto* stump = new OvScrollbarStumpWnd;
    stump->Create(&popup_, RECT{0, 0, 0, 0});
    popup_.AddChild(stump);
    const RECT client = {10, 50, 210, 150};   // 200 x 100
    const struct {
        const char* name;
        int rows, columns;   // page of 100 rows and 200 columns
        bool vertical, horizontal;
        RECT content;
    } cases[] = {
        {"AllFits", 100, 200, false, false, {10, 50, 210, 150}},
        {"TallContent", 300, 150, true, false, {10, 50, 194, 150}},
        {"WideContent", 80, 500, false, true, {10, 50, 210, 134}},
        // Fits in height until the horizontal bar takes 16 rows.
        {"WideContentPushesTheVerticalBarIn", 90, 500, true, true, {10, 50, 194, 134}},
        {"Both", 300, 500, true, true, {10, 50, 194, 134}},
    };
    for (const auto& c : cases) {
        bar_->SetScrollInfo(0, c.rows - 1, 0, 0);
        horizontal->SetScrollInfo(0, c.columns - 1, 0, 0);
        // The owner's pages follow the content area, and the layout runs again until it settles.
        RECT content = client;
        for (int pass = 0; pass < 3; ++pass) {
            bar_->SetPage(content.bottom - content.top);
            horizontal->SetPage(content.right - content.left);
            content = OvScrollbar::LayoutPair(client, bar_, horizontal, stump);
        }
        EXPECT_TRUE(EqualRect(&content, &c.content)) << c.name << ": " << content.left << "," << content.top << ","
                                                     << content.right << "," << content.bottom;
        EXPECT_EQ(bar_->IsVisible(), c.vertical) << c.name;
        EXPECT_EQ(horizontal->IsVisible(), c.horizontal) << c.name;
        EXPECT_EQ(stump->IsVisible(), c.vertical && c.horizontal) << c.name;
        if (c.vertical) {
            const RECT r = bar_->GetRect();
            const RECT expected = {194, 50, 210, content.bottom};
            EXPECT_TRUE(EqualRect(&r, &expected)) << c.name;
        }
        if (c.vertical && c.horizontal) {
            const RECT r = stump->GetRect();
            const RECT expected = {194, 134, 210, 150};
            EXPECT_TRUE(EqualRect(&r, &expected)) << c.name;
        }
    }
    // The stump without its skin element: colour 1.
    LoadSkin(L"Sparse");
    Canvas canvas(16, 16, RGB(255, 0, 255));
    OvPaintContext context(canvas.Dc(), RECT{0, 0, 16, 16}, SIZE{16, 16});
    stump->Paint(context);
    EXPECT_EQ(canvas.At(8, 8), RGB(0x70, 0x80, 0x90));
}

TEST_F(ScrollbarTest, ScreenReadersSeeAScrollBarWhoseValueIsThePosition)
{
    bar_->SetPosition(42);
    OvAccessible* accessible = popup_.Accessible();
    ASSERT_NE(accessible, nullptr);
    VARIANT child;
    child.vt = VT_I4;
    child.lVal = popup_.IndexOfChild(bar_) + 1;
    VARIANT role;
    ASSERT_EQ(accessible->get_accRole(child, &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_SCROLLBAR);
    BSTR value = nullptr;
    ASSERT_EQ(accessible->get_accValue(child, &value), S_OK);
    EXPECT_STREQ(value, L"42");
    SysFreeString(value);
    BSTR name = nullptr;
    ASSERT_EQ(accessible->get_accName(child, &name), S_OK);
    EXPECT_STREQ(name, L"Vertical");
    SysFreeString(name);
    VARIANT state;
    bar_->SetScrollInfo(0, 9, 10, 0);
    bar_->SetMode(2);
    ASSERT_EQ(accessible->get_accState(child, &state), S_OK);
    EXPECT_TRUE(state.lVal & STATE_SYSTEM_UNAVAILABLE) << "nothing to scroll";
}

}  // namespace
