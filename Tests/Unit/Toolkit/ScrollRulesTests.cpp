// The scroll bar's rules as tables: thickness, can-scroll, handle size and place, the position
// under a dragged handle, page, line and wheel steps, clamping, the colour shades and the speed
// of middle-button scrolling.

#include "Toolkit/OvScrollRules.h"

#include <gtest/gtest.h>

namespace {

using namespace OvScrollRules;

// A positive element size is used as it is, and otherwise the thickness is 16. The value is
// doubled only when both switches are on. Zero and -1 both fall back to 16.
TEST(ScrollRules, ThicknessFromTheSkinElementOr16DoubledWhenBothEnlargeSwitchesAreOn)
{
    const struct {
        int element;
        bool first, second;
        int expected;
    } cases[] = {
        {0, false, false, 16}, {0, true, false, 16}, {0, false, true, 16}, {0, true, true, 32},
        {20, false, false, 20}, {20, true, true, 40}, {-1, false, false, 16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Thickness(c.element, c.first, c.second), c.expected) << c.element << c.first << c.second;
}

// Scrolling needs three things. The page must be above 0. The span (maximum - minimum + 1) must
// exceed the page: 0..9 with a page of 10 fails and 0..10 passes. The length must exceed the two
// 16-pixel arrows: 32 fails and 33 passes.
TEST(ScrollRules, CanScrollNeedsAPageARangeAtLeastThePageAndRoomForMoreThanTheArrows)
{
    const struct {
        Range range;
        int length;
        bool expected;
    } cases[] = {
        {{0, 99, 10}, 200, true},
        {{0, 99, 0}, 200, false},     // no page
        {{0, 9, 10}, 200, false},     // every row fits
        {{0, 10, 10}, 200, true},     // one position to spare
        {{0, 99, 10}, 32, false},     // exactly the two arrows
        {{0, 99, 10}, 33, true},
        {{5, 5, 1}, 200, false},
        {{-50, 50, 20}, 200, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanScroll(c.range, c.length, 16), c.expected)
            << c.range.minimum << ".." << c.range.maximum << " page " << c.range.page << " length " << c.length;
}

// Mode 1 follows the can-scroll test. Mode 3 refuses even a scrollable range. Mode 2 allows a bar
// only 32 long, and a span equal to the page.
TEST(ScrollRules, StepsAreIgnoredWithoutAPageBelowThePageOrWhenTheModeForbids)
{
    const struct {
        Range range;
        int mode;
        int length;
        bool expected;
    } cases[] = {
        {{0, 99, 10}, 1, 200, true},  {{0, 99, 0}, 1, 200, false},  {{0, 5, 10}, 1, 200, false},
        {{0, 99, 10}, 3, 200, false}, {{0, 99, 10}, 1, 32, false},  {{0, 99, 10}, 2, 32, true},
        {{0, 9, 10}, 2, 200, true},   // range equal to the page: allowed, but nothing moves
    };
    for (const auto& c : cases) EXPECT_EQ(MayStep(c.range, c.mode, c.length, 16), c.expected) << c.mode << " " << c.length;
}

TEST(ScrollRules, PositionsAreClampedToMinimumThroughMaximumLessPagePlusOne)
{
    const struct {
        Range range;
        int position;
        int expected;
    } cases[] = {
        {{0, 999, 10}, 5000, 990}, {{0, 999, 10}, -4, 0},  {{0, 999, 10}, 500, 500},
        {{10, 20, 5}, 0, 10},      {{10, 20, 5}, 17, 16},  {{0, 9, 10}, 3, 0},   // all fits
        {{0, 9, 0}, 20, 9},
    };
    for (const auto& c : cases) EXPECT_EQ(Clamp(c.range, c.position), c.expected) << c.position;
}

// The track is the length less both arrows. The handle is track * page / span, rounded, and at
// least minHandle. Its start is trackStart + (track - handle) * (position - minimum) / (span -
// page). Worked case for TinyPageInTheMiddle: the track is 368 and the handle is 16, which leaves
// 352 over 990 positions. Position 495 then gives 176, so the handle starts at 192.
TEST(ScrollRules, HandleLengthAndPlaceFollowPageAndPosition)
{
    const struct {
        const char* name;
        Range range;
        int position, length, minHandle;
        int handleStart, handleLength;
    } cases[] = {
        // Track 200 (232 less two arrows of 16); half the rows on a page: half the track.
        {"HalfAtStart", {0, 99, 50}, 0, 232, 16, 16, 100},
        {"HalfAtEnd", {0, 99, 50}, 50, 232, 16, 116, 100},
        {"HalfInTheMiddle", {0, 99, 50}, 25, 232, 16, 66, 100},
        {"BeyondTheEndIsClamped", {0, 99, 50}, 80, 232, 16, 116, 100},
        // 1/100 of the track would be 3.68 pixels: never shorter than 16 (or 24 at 150 %).
        {"TinyPageKeepsTheMinimum", {0, 999, 10}, 0, 400, 16, 16, 16},
        {"TinyPageScaledMinimum", {0, 999, 10}, 0, 400, 24, 16, 24},
        {"TinyPageAtTheEnd", {0, 999, 10}, 990, 400, 16, 368, 16},
        {"TinyPageInTheMiddle", {0, 999, 10}, 495, 400, 16, 192, 16},
        {"RoundedLength", {0, 29, 10}, 0, 232, 16, 16, 67},   // 200 x 10 / 30 = 66.7
        {"OffsetMinimum", {100, 199, 50}, 125, 232, 16, 66, 100},
    };
    for (const auto& c : cases) {
        const Geometry g = Layout(c.range, c.position, c.length, 16, c.minHandle);
        EXPECT_EQ(g.trackStart, 16) << c.name;
        EXPECT_EQ(g.trackLength, c.length - 32) << c.name;
        EXPECT_EQ(g.handleStart, c.handleStart) << c.name;
        EXPECT_EQ(g.handleLength, c.handleLength) << c.name;
    }
    // The handle never outgrows a short track.
    const Geometry shortTrack = Layout({0, 99, 90}, 0, 40, 16, 16);
    // A 40-pixel bar leaves an 8-pixel track. The minimum handle of 16 is then cut to 8.
    EXPECT_EQ(shortTrack.handleLength, 8);
}

// 180 free pixels over 90 positions make 2 pixels a position. Offsets round to the nearest
// position, halves upward, so 17 gives 1 and 19 gives 2. Positions are clamped to 0..90.
TEST(ScrollRules, ADraggedHandleGivesThePositionUnderIt)
{
    const Range range = {0, 99, 10};   // track 200, handle 20, free 180, 90 positions
    const Geometry g = Layout(range, 0, 232, 16, 16);
    ASSERT_EQ(g.handleLength, 20);
    const struct {
        int handleStart;
        int expected;
    } cases[] = {{16, 0}, {17, 1}, {116, 50}, {196, 90}, {500, 90}, {-40, 0}, {18, 1}, {19, 2}};
    for (const auto& c : cases) EXPECT_EQ(PositionForHandleAt(range, g, c.handleStart), c.expected) << c.handleStart;
    // Every position's own handle place leads back to it.
    for (int position = 0; position <= 90; ++position) {
        const Geometry at = Layout(range, position, 232, 16, 16);
        EXPECT_EQ(PositionForHandleAt(range, at, at.handleStart), position);
    }
}

// Each case shows how the step ends. A far pointer moves a full page of 10. A near pointer stops
// where the handle's edge reaches it: at position 0 the handle is 16..36, and a pointer at 40
// moves the end to 40, giving position 2. Near the end the step rounds down: position 85 with a
// pointer at 215 would give 89.5, which becomes 89. A pointer at 231 clamps to 90.
TEST(ScrollRules, PagingMovesTowardThePointerAndNeverPassesIt)
{
    const Range range = {0, 99, 10};   // track 200, handle 20, 90 positions over 180 pixels
    const struct {
        const char* name;
        int position, pointer, expected;
    } cases[] = {
        {"FarForwardIsAFullPage", 0, 200, 10},
        {"NearForwardStopsWithTheEndAtThePointer", 0, 40, 2},
        {"OnTheHandleNothing", 0, 30, 0},
        {"FarBackIsAFullPage", 50, 20, 40},
        {"NearBackStopsWithTheStartAtThePointer", 50, 110, 47},
        {"AtTheEndForwardNothing", 90, 215, 90},
        {"NearTheEndStopsBeforeThePointer", 85, 215, 89},
        {"NearTheEndClamped", 85, 231, 90},
    };
    for (const auto& c : cases) {
        const Geometry g = Layout(range, c.position, 232, 16, 16);
        const int next = PageStep(range, g, c.position, c.pointer);
        EXPECT_EQ(next, c.expected) << c.name;
        const Geometry after = Layout(range, next, 232, 16, 16);
        // After paging forward, the handle's end may not pass the pointer, or the old end if it
        // was already past it.
        if (c.pointer >= g.handleStart + g.handleLength) {
            EXPECT_LE(after.handleStart + after.handleLength, std::max(c.pointer, g.handleStart + g.handleLength))
                << c.name;
        }
        if (c.pointer < g.handleStart) {
            EXPECT_GE(after.handleStart, c.pointer) << c.name;
        }
    }
    // Repeated paging toward a pointer ends with the handle at it, not beyond.
    int position = 0;
    for (int i = 0; i < 50; ++i) position = PageStep(range, Layout(range, position, 232, 16, 16), position, 150);
    const Geometry end = Layout(range, position, 232, 16, 16);
    EXPECT_LE(end.handleStart + end.handleLength, 150);
    EXPECT_GE(end.handleStart + end.handleLength, 148);
}

// Position 50 puts the handle at 16 + 180 * 50 / 90 = 116. The arrows cover 0..15 and 216..231,
// and anything outside the bar is kNoPart. When the bar cannot scroll, the handle's pixels count
// as track.
TEST(ScrollRules, PartsAlongTheBar)
{
    const Geometry g = Layout({0, 99, 10}, 50, 232, 16, 16);   // handle 116..136
    const struct {
        int at;
        bool canScroll;
        int expected;
    } cases[] = {
        {0, true, kFirstArrow},   {15, true, kFirstArrow}, {16, true, kTrack},  {116, true, kHandle},
        {135, true, kHandle},     {136, true, kTrack},     {215, true, kTrack}, {216, true, kSecondArrow},
        {231, true, kSecondArrow}, {232, true, kNoPart},   {-1, true, kNoPart}, {120, false, kTrack},
    };
    for (const auto& c : cases) EXPECT_EQ(PartAt(g, 232, 16, c.at, c.canScroll), c.expected) << c.at;
}

// Steps are clamped to 0..90. Even a position near INT_MAX lands on 90 instead of overflowing.
TEST(ScrollRules, LineAndWheelSteps)
{
    const Range range = {0, 99, 10};
    EXPECT_EQ(LineStep(range, 5, 1, +1), 6);
    EXPECT_EQ(LineStep(range, 5, 1, -1), 4);
    EXPECT_EQ(LineStep(range, 0, 1, -1), 0);
    EXPECT_EQ(LineStep(range, 89, 3, +1), 90);
    EXPECT_EQ(LineStep(range, 50, 3 * 4, +1), 62);   // a wheel notch: 3 lines of 4
    EXPECT_EQ(LineStep(range, 2147483600, 100, +1), 90);

    // When the setting is not used the result is 3. Otherwise the setting is passed through, and
    // WHEEL_PAGESCROLL becomes -1.
    EXPECT_EQ(WheelLines(false, 0), 3);
    EXPECT_EQ(WheelLines(true, 5), 5);
    EXPECT_EQ(WheelLines(true, 0), 0);
    EXPECT_EQ(WheelLines(true, WHEEL_PAGESCROLL), -1);
}

// The amount is added to each channel, and the result is clamped to 0..255 separately per channel.
TEST(ScrollRules, ShadesStayInsideTheChannelRange)
{
    EXPECT_EQ(ShadeColour(RGB(250, 10, 128), 30), RGB(255, 40, 158));
    EXPECT_EQ(ShadeColour(RGB(250, 10, 128), -30), RGB(220, 0, 98));
    EXPECT_EQ(ShadeColour(RGB(255, 255, 255), 60), RGB(255, 255, 255));
    EXPECT_EQ(ShadeColour(RGB(0x70, 0x80, 0x90), 60), RGB(0xAC, 0xBC, 0xCC));
}

// A distance within the dead zone gives 0. Beyond it the result is sign * ceil((|distance| -
// deadZone) / step), so 19 gives ceil(9 / 8) = 2 and -30 gives -3. A step of 0 returns the excess
// itself.
TEST(ScrollRules, MiddleButtonSpeedGrowsWithTheDistanceBeyondTheDeadZone)
{
    const struct {
        int distance, deadZone, step, expected;
    } cases[] = {
        {0, 10, 8, 0},   {10, 10, 8, 0},  {-10, 10, 8, 0}, {11, 10, 8, 1},  {18, 10, 8, 1},
        {19, 10, 8, 2},  {-30, 10, 8, -3}, {90, 10, 8, 10}, {90, 15, 12, 7}, {5, 0, 0, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MiddleScrollOffset(c.distance, c.deadZone, c.step), c.expected)
            << c.distance << " " << c.deadZone << " " << c.step;
}

}  // namespace
