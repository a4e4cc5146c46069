// The toolkit's pure rules, as tables: click counting, navigation steps, child timer
// identifiers, popup sizes and placement, callback matching and label alignment.

#include "Toolkit/OvWndRules.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace OvWndRules;

namespace {

// One row of the click table: the previous sequence, the new press point, its button and whether
// the time limit applies. It also holds the milliseconds since the last press, the allowed
// distance, the system double-click time and the expected answer.
struct ClickCase {
    const char* name;
    ClickSequence sequence;
    POINT at;
    int button;
    bool withTime;
    DWORD sinceLast;
    int maxDistance;   // 8 pixels scaled for the screen
    UINT systemTime;
    bool repeated;
};

// Distance is measured straight-line and inclusively: 8 across counts and 9 does not; (5, 6) is
// √61 ≈ 7.8 and counts, (6, 6) is √72 ≈ 8.5 and does not. A system time of 10 behaves as 50, so 50
// ms counts and 51 does not. A system time of 9000 behaves as 5000. Without the time test even
// 99999 ms counts.
const ClickCase kClickCases[] = {
    {"EightAwayCounts", {1, 1, {100, 100}}, {108, 100}, 1, true, 10, 8, 500, true},
    {"NineAwayDoesNot", {1, 1, {100, 100}}, {109, 100}, 1, true, 10, 8, 500, false},
    {"DiagonalWithinEight", {1, 1, {100, 100}}, {105, 106}, 1, true, 10, 8, 500, true},   // 7.8
    {"DiagonalBeyondEight", {1, 1, {100, 100}}, {106, 106}, 1, true, 10, 8, 500, false},  // 8.5
    {"AtDoubleScaleTwelveCounts", {1, 1, {0, 0}}, {0, 12}, 1, true, 10, 16, 500, true},
    {"AtDoubleScaleSeventeenDoesNot", {1, 1, {0, 0}}, {0, 17}, 1, true, 10, 16, 500, false},
    {"SixtyApartAtSevenTimesScale", {1, 1, {0, 0}}, {60, 0}, 1, true, 10, 56, 500, false},
    {"OtherButton", {1, 1, {100, 100}}, {100, 100}, 3, true, 10, 8, 500, false},
    {"NoSequence", {0, 1, {100, 100}}, {100, 100}, 1, true, 10, 8, 500, false},
    {"TooLate", {1, 1, {100, 100}}, {100, 100}, 1, true, 501, 8, 500, false},
    {"TooLateIgnoredWithoutTimeTest", {2, 1, {100, 100}}, {100, 100}, 1, false, 99999, 8, 500, true},
    {"SystemTimeBelowFiftyCountsAsFifty", {1, 1, {0, 0}}, {0, 0}, 1, true, 50, 8, 10, true},
    {"SystemTimeBelowFiftyAfterFiftyOne", {1, 1, {0, 0}}, {0, 0}, 1, true, 51, 8, 10, false},
    {"SystemTimeAboveFiveThousandCapped", {1, 1, {0, 0}}, {0, 0}, 1, true, 5001, 8, 9000, false},
    {"FiveThousandStillCounts", {1, 1, {0, 0}}, {0, 0}, 1, true, 5000, 8, 9000, true},
};

// PrintTo lets gtest name a failing row by its name instead of dumping its bytes.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class ClickRule : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickRule, RepeatedClick)
{
    const ClickCase& c = GetParam();
    EXPECT_EQ(IsRepeatedClick(c.sequence, c.at, c.button, c.withTime, c.sinceLast, c.maxDistance, c.systemTime),
              c.repeated);
}

// Each row's name becomes the test's suffix. gtest requires these names to be unique and made only
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ClickRule, ::testing::ValuesIn(kClickCases),
                         [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// Both ends are clamped: 0 and 49 become 50, and 5001 and the largest UINT become 5000. Values
// inside the range are unchanged.
TEST(ClickRule, DoubleClickTimeClampedTo50And5000)
{
    const struct {
        UINT system, clamped;
    } cases[] = {{0, 50}, {49, 50}, {50, 50}, {500, 500}, {5000, 5000}, {5001, 5000}, {0xFFFFFFFF, 5000}};
    for (const auto& c : cases) EXPECT_EQ(ClampDoubleClickTime(c.system), c.clamped) << c.system;
}

// One navigation row: the key, its modifiers, whether Tab and arrow navigation are on, the focused
// index and stop count, the expected key kind and the index that must get the focus.
struct NavigationCase {
    const char* name;
    UINT key;
    bool shift, ctrl, tabOn, arrowsOn;
    int current, length;
    NavigationKey kind;
    int next;   // the index that gets the focus (when different from current the key is taken)
};

// Stepping wraps at both ends: forward from 3 of 4 gives 0, backward from 0 gives 3. With no focus
// (-1), forward gives 0 but backward gives 2, which is -1 - 1 + 4; the table fixes that result.
// With one stop both directions give 0. Ctrl, switched-off navigation and Up give kNone.
const NavigationCase kNavigationCases[] = {
    {"TabFromLastToFirst", VK_TAB, false, false, true, true, 3, 4, NavigationKey::kTab, 0},
    {"ShiftTabFromFirstToLast", VK_TAB, true, false, true, true, 0, 4, NavigationKey::kTab, 3},
    {"TabInTheMiddle", VK_TAB, false, false, true, true, 1, 4, NavigationKey::kTab, 2},
    {"TabWithoutFocusToFirst", VK_TAB, false, false, true, true, -1, 4, NavigationKey::kTab, 0},
    {"ShiftTabWithoutFocusFromMinusOne", VK_TAB, true, false, true, true, -1, 4, NavigationKey::kTab, 2},
    {"RightLikeTab", VK_RIGHT, false, false, true, true, 3, 4, NavigationKey::kArrow, 0},
    {"LeftLikeShiftTab", VK_LEFT, false, false, true, true, 0, 4, NavigationKey::kArrow, 3},
    {"SingleStopKeepsFocus", VK_TAB, false, false, true, true, 0, 1, NavigationKey::kTab, 0},
    {"SingleStopShiftTabKeepsFocus", VK_TAB, true, false, true, true, 0, 1, NavigationKey::kTab, 0},
    {"CtrlTabIsNotNavigation", VK_TAB, false, true, true, true, 0, 4, NavigationKey::kNone, 0},
    {"TabNavigationOff", VK_TAB, false, false, false, true, 0, 4, NavigationKey::kNone, 0},
    {"ArrowNavigationOff", VK_RIGHT, false, false, true, false, 0, 4, NavigationKey::kNone, 0},
    {"UpIsNotNavigation", VK_UP, false, false, true, true, 0, 4, NavigationKey::kNone, 0},
};

void PrintTo(const NavigationCase& c, std::ostream* os) { *os << c.name; }

class NavigationRule : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(NavigationRule, KindAndStep)
{
    const NavigationCase& c = GetParam();
    // ASSERT stops rows whose kind is wrong, since a step for the wrong kind would mislead. Rows
    // with kNone end here and never use next.
    ASSERT_EQ(NavigationKeyOf(c.key, c.ctrl, c.tabOn, c.arrowsOn), c.kind);
    if (c.kind == NavigationKey::kNone) return;
    EXPECT_EQ(StepIndex(c.current, NavigationStep(c.key, c.shift), c.length), c.next);
}

INSTANTIATE_TEST_SUITE_P(Table, NavigationRule, ::testing::ValuesIn(kNavigationCases),
                         [](const ::testing::TestParamInfo<NavigationCase>& info) {
                             return std::string(info.param.name);
                         });

// Identifiers are handed out upward from 6000. Once all 1000 from 6000 to 6999 are taken, 0 means
// no identifier is available.
TEST(ChildTimerRule, LowestFreeIdentifierAndTheThousandFirstDropped)
{
    std::vector<UINT> used;
    for (int i = 0; i < 1000; ++i) {
        const UINT id = LowestFreeChildTimer(used);
        ASSERT_EQ(id, 6000u + i);
        used.push_back(id);
    }
    EXPECT_EQ(LowestFreeChildTimer(used), 0u);   // the 1001st is dropped
    // Freed identifiers come back lowest first.
    used.erase(std::find(used.begin(), used.end(), 6500u));
    used.erase(std::find(used.begin(), used.end(), 6007u));
    // With both 6007 and 6500 free, the lowest is returned. Once 6007 is taken again, the next
    // free one is 6500.
    EXPECT_EQ(LowestFreeChildTimer(used), 6007u);
    used.push_back(6007);
    EXPECT_EQ(LowestFreeChildTimer(used), 6500u);
    // Identifiers outside the range do not occupy it.
    EXPECT_EQ(LowestFreeChildTimer({5000, 7000, 6001}), 6000u);
}

// The table shows the order of choice. The requested size wins when both sides are at least 1.
// Otherwise the preferred size is used when both its sides are at least 1. Otherwise the default
// passed as the last two arguments is used.
TEST(PopupSizeRule, Table)
{
    const struct {
        SIZE requested, preferred, expected;
    } cases[] = {
        {{0, 0}, {0, 0}, {480, 270}},        // 0 x 0 without a preferred size: 320 x 180 scaled (x1.5)
        {{0, 0}, {500, 400}, {500, 400}},    // the preferred size
        {{0, 0}, {500, 0}, {480, 270}},      // a preferred size with a side below 1
        {{600, 0}, {500, 400}, {480, 270}},  // one side given: not both 0, still below 1
        {{640, 480}, {500, 400}, {640, 480}},
        {{-5, 100}, {0, 0}, {480, 270}},
    };
    for (const auto& c : cases) {
        const SIZE size = PopupSize(c.requested, c.preferred, 480, 270);
        EXPECT_EQ(size.cx, c.expected.cx) << c.requested.cx << "x" << c.requested.cy;
        EXPECT_EQ(size.cy, c.expected.cy) << c.requested.cx << "x" << c.requested.cy;
    }
}

// One placement row: the rectangle to fit, the monitor rectangles in order and the rectangle
// expected back.
struct FitCase {
    const char* name;
    RECT rect;
    std::vector<RECT> monitors;
    RECT expected;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitRule : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitRule, FitOnMonitors)
{
    const FitCase& c = GetParam();
    const RECT fitted = FitOnMonitors(c.rect, c.monitors);
    EXPECT_EQ(fitted.left, c.expected.left);
    EXPECT_EQ(fitted.top, c.expected.top);
    EXPECT_EQ(fitted.right, c.expected.right);
    EXPECT_EQ(fitted.bottom, c.expected.bottom);
}

// Two monitors side by side: 1024 x 768 at the origin and 1920 x 1080 to its right. Their bounding
// box is (0, 0) to (2944, 1080).
const RECT kLeft = {0, 0, 1024, 768};
const RECT kRight = {1024, 0, 2944, 1080};

// A 400 x 300 rectangle whose centre lies on no monitor is centred on the first listed one: (1024
// - 400) / 2 = 312 and (768 - 300) / 2 = 234, or with kRight first 1024 + 760 = 1784 and 390.
// Overflow moves the rectangle without resizing it: bottom 900 moves up 132, right 1150 moves left
// 126, bottom 1200 moves up 120. An oversized rectangle keeps its size with its top-left at (0,
// 0).
INSTANTIATE_TEST_SUITE_P(
    Table, FitRule,
    ::testing::Values(
        FitCase{"InsideStays", {100, 100, 400, 300}, {kLeft}, {100, 100, 400, 300}},
        FitCase{"CentreOffEveryMonitorCentredOnFirst", {5000, 5000, 5400, 5300}, {kLeft, kRight}, {312, 234, 712, 534}},
        FitCase{"CentreOffEveryMonitorNegative", {-900, -900, -500, -600}, {kRight, kLeft}, {1784, 390, 2184, 690}},
        FitCase{"BottomBelowMovedUp", {100, 600, 400, 900}, {kLeft}, {100, 468, 400, 768}},
        FitCase{"TopAboveMovedDown", {100, -50, 400, 250}, {kLeft}, {100, 0, 400, 300}},
        FitCase{"RightBeyondMovedLeft", {850, 100, 1150, 300}, {kLeft}, {724, 100, 1024, 300}},
        FitCase{"SpansTwoMonitorsInsideTheBox", {900, 100, 1300, 300}, {kLeft, kRight}, {900, 100, 1300, 300}},
        FitCase{"LargerThanTheBoxKeepsTopLeftInside", {-100, -100, 1500, 1000}, {kLeft}, {0, 0, 1600, 1100}},
        FitCase{"TallerOnSecondMonitorBottomAligned", {2000, 900, 2300, 1200}, {kLeft, kRight}, {2000, 780, 2300, 1080}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// A record's first field is its kind: kind 0 compares only the code, kind 1 only the source. When
// firing, a present target must also be usable. A query matches without asking the target.
TEST(CallbackRule, Matching)
{
    int sourceA = 0, sourceB = 0;
    const struct {
        CallbackKey record;
        int code;
        const void* source;
        bool query, hasTarget, targetUsable, matches;
    } cases[] = {
        {{0, 70, nullptr}, 70, &sourceA, false, false, false, true},     // by code
        {{0, 70, nullptr}, 71, &sourceA, false, false, false, false},    // other code
        {{1, 0, &sourceA}, 99, &sourceA, false, false, false, true},     // by source, any code
        {{1, 0, &sourceA}, 70, &sourceB, false, false, false, false},    // other source
        {{0, 70, &sourceB}, 70, &sourceA, false, false, false, true},    // kind 0 ignores the source
        {{1, 70, &sourceB}, 70, &sourceA, false, false, false, false},   // kind 1 ignores the code
        {{0, 70, nullptr}, 70, &sourceA, false, true, false, false},     // fire: disabled target
        {{0, 70, nullptr}, 70, &sourceA, false, true, true, true},       // fire: usable target
        {{0, 70, nullptr}, 70, &sourceA, true, true, false, true},       // query: target not asked
    };
    // The index is streamed because the rows have no names, so a failure still points to its row.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(CallbackMatches(c.record, c.code, c.source, c.query, c.hasTarget, c.targetUsable), c.matches)
            << "case " << i;
    }
}

TEST(LabelRule, GroupsTakeTheirWidestWidth)
{
    // kind 0 joins the current group, kind 1 starts a new one, others are left alone.
    const std::vector<LabelWidth> labels = {{0, 40}, {0, 70}, {2, 15}, {1, 30}, {0, 55}, {1, 20}};
    // 40 and 70 form one group and both become 70; the kind 2 width of 15 is kept. 30 starts a
    // group with 55, so both become 55, and 20 stands alone. Empty input gives an empty result.
    EXPECT_EQ(AlignLabelWidths(labels), (std::vector<int>{70, 70, 15, 55, 55, 20}));
    EXPECT_TRUE(AlignLabelWidths({}).empty());
}

}  // namespace
