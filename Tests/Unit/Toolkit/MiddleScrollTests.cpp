// Middle-button scrolling with a real marker window: offsets that follow the pointer's distance
// on every tick, and the ends of the mode (a button press caught by the hook, a lost capture).

#include "Tests/Unit/Toolkit/ToolkitWindows.h"
#include "Toolkit/CMiddleScrollHelper.h"
#include "Toolkit/OvScrollRules.h"

namespace {

struct RecordingOwner : IMiddleScrollOwner {
    std::vector<POINT> offsets;
    int ended = 0;
    void MiddleScroll(int horizontal, int vertical) override { offsets.push_back({horizontal, vertical}); }
    void MiddleScrollEnded() override { ++ended; }
};

class MiddleScroll : public ToolkitWindowTest {
protected:
    void PumpFor(DWORD ms)
    {
        const DWORD start = GetTickCount();
        PumpServicesUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
    }
    RecordingOwner owner_;
};

TEST_F(MiddleScroll, EveryTickHandsTheOwnerOffsetsThatFollowThePointersDistance)
{
    CMiddleScrollHelper helper(&owner_, false, true);
    const POINT origin = {400, 300};
    SetCursorPos(origin.x, origin.y);
    ASSERT_TRUE(helper.Start(origin, 20));
    EXPECT_TRUE(helper.IsActive());
    wchar_t className[64] = {};
    GetClassNameW(helper.GetHandle(), className, 64);
    EXPECT_STREQ(className, L"Orvane Middle Scroll Window Class");
    EXPECT_TRUE(IsWindowVisible(helper.GetHandle()));
    EXPECT_EQ(GetCapture(), helper.GetHandle());
    RECT marker;
    GetWindowRect(helper.GetHandle(), &marker);
    EXPECT_EQ((marker.left + marker.right) / 2, origin.x);
    EXPECT_EQ((marker.top + marker.bottom) / 2, origin.y);

    PumpFor(120);
    EXPECT_TRUE(owner_.offsets.empty()) << "nothing within the dead zone";
    SetCursorPos(origin.x + 70, origin.y + 40);   // horizontal scrolling is off for this owner
    PumpFor(200);
    ASSERT_GE(owner_.offsets.size(), 3u);
    const int expected = OvScrollRules::MiddleScrollOffset(40, helper.DeadZone(), helper.StepDistance());
    EXPECT_EQ(expected, 6);
    for (const POINT& p : owner_.offsets) {
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.y, expected);
    }
    owner_.offsets.clear();
    SetCursorPos(origin.x, origin.y - 100);
    PumpFor(100);
    ASSERT_FALSE(owner_.offsets.empty());
    EXPECT_EQ(owner_.offsets.back().y, -16);   // 92 beyond the zone, 6 a unit
    helper.End();
    EXPECT_EQ(owner_.ended, 1);
    EXPECT_FALSE(IsWindowVisible(helper.GetHandle()));
    owner_.offsets.clear();
    PumpFor(100);
    EXPECT_TRUE(owner_.offsets.empty());
}

// (The hooks that end the mode on a key or a click see only real input: the end-to-end test
// clicks.)
TEST_F(MiddleScroll, ALostCaptureEndsTheModeAndTheModeStartsAgain)
{
    CMiddleScrollHelper helper(&owner_, true, true);
    SetCursorPos(400, 300);
    ASSERT_TRUE(helper.Start(POINT{400, 300}, 20));
    HWND other = CreateWindowExW(0, L"STATIC", L"Other", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    SetCapture(other);
    PumpThroughServices();
    EXPECT_FALSE(helper.IsActive());
    EXPECT_EQ(owner_.ended, 1);
    EXPECT_FALSE(IsWindowVisible(helper.GetHandle()));
    ReleaseCapture();
    DestroyWindow(other);

    ASSERT_TRUE(helper.Start(POINT{300, 200}, 20));
    EXPECT_TRUE(helper.IsActive());
    EXPECT_EQ(GetCapture(), helper.GetHandle());
    SetCursorPos(300 + 20, 200);
    PumpFor(100);
    ASSERT_FALSE(owner_.offsets.empty());
    EXPECT_EQ(owner_.offsets.back().x, 2);
    EXPECT_EQ(owner_.offsets.back().y, 0);
    helper.End();
    EXPECT_EQ(owner_.ended, 2);
}

}  // namespace
