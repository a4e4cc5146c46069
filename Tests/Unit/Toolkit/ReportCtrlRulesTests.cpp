// The report control's input-free rules as tables: derived check states and the toggle, the
// type-ahead timing and start row, the row layout, the dimmed colour, the scroll bars' room and
// the focus-leaving test.

#include "Toolkit/OvReportCtrlRules.h"

#include <gtest/gtest.h>

namespace R = OvReportCtrlRules;

namespace {

// Each row lists a row's children and the state derived for it. No children gives kUnchecked.
// Children all in one state give that state. A mix that includes kChecked, such as checked with
// unchecked or checked with grayed, gives kGrayed.
TEST(ReportCtrlRules, DerivedCheckStateFollowsTheChildren)
{
    const struct {
        std::vector<int> children;
        int expected;
    } cases[] = {
        {{}, R::kUnchecked},                                   // no children
        {{R::kChecked, R::kChecked, R::kChecked}, R::kChecked},  // all checked
        {{R::kChecked, R::kUnchecked, R::kChecked}, R::kGrayed}, // one unchecked
        {{R::kUnchecked, R::kUnchecked}, R::kUnchecked},
        {{R::kGrayed, R::kGrayed}, R::kGrayed},
        {{R::kChecked, R::kGrayed}, R::kGrayed},
        {{R::kNoCheck, R::kNoCheck}, R::kNoCheck},
        {{R::kChecked}, R::kChecked},
    };
    for (const auto& c : cases) {
        // Prints the children vector, so a failure names the case that broke.
        SCOPED_TRACE(::testing::PrintToString(c.children));
        EXPECT_EQ(R::DerivedCheckState(c.children), c.expected);
    }
}

// kUnchecked and kGrayed both toggle to kChecked, so a grayed group is ticked rather than cleared.
// kNoCheck yields -1.
TEST(ReportCtrlRules, ToggleChecksUnchecksAndLeavesRowsWithoutABox)
{
    EXPECT_EQ(R::ToggledCheckState(R::kUnchecked), R::kChecked);
    EXPECT_EQ(R::ToggledCheckState(R::kChecked), R::kUnchecked);
    EXPECT_EQ(R::ToggledCheckState(R::kGrayed), R::kChecked);
    EXPECT_EQ(R::ToggledCheckState(R::kNoCheck), -1);
}

// The counter starts at 0 on a keystroke and each tick adds 50. A tick from 1200 gives -1, and -1
// stays -1.
TEST(ReportCtrlRules, TypeAheadCounterRunsOutAfter1250Ms)
{
    const struct {
        int counter;
        int expected;
    } ticks[] = {{0, 50}, {50, 100}, {1150, 1200}, {1200, -1}, {-1, -1}};
    for (const auto& t : ticks) EXPECT_EQ(R::TypeAheadTick(t.counter), t.expected) << t.counter;
    // From a keystroke: 24 ticks keep the text, the 25th (1250 ms) ends it.
    int counter = 0;
    // 24 ticks of 50 from 0 reach 1200, which still keeps the text.
    for (int i = 0; i < 24; ++i) counter = R::TypeAheadTick(counter);
    EXPECT_EQ(counter, 1200);
    EXPECT_FALSE(R::TypeAheadStartsNewText(counter));
    // The 25th tick turns 1200 into -1, which TypeAheadStartsNewText reports as the start of a new
    // text.
    counter = R::TypeAheadTick(counter);
    EXPECT_TRUE(R::TypeAheadStartsNewText(counter));
    // The timer's identifier and its 50 ms period are pinned, because the window tests wait on
    // this timer.
    EXPECT_EQ(R::kTypeAheadTimer, 3004u);
    EXPECT_EQ(R::kTypeAheadPeriod, 50u);
}

// Printable characters are accepted, including space and a non-ASCII letter. Any character typed
// with Ctrl is refused, and so are the control characters CR, Esc and backspace.
TEST(ReportCtrlRules, TypeAheadAcceptsPrintableCharactersWithoutCtrl)
{
    EXPECT_TRUE(R::TypeAheadAccepts(L'a', false));
    EXPECT_TRUE(R::TypeAheadAccepts(L' ', false));
    EXPECT_TRUE(R::TypeAheadAccepts(L'\x00E9', false));
    EXPECT_FALSE(R::TypeAheadAccepts(L'a', true));
    EXPECT_FALSE(R::TypeAheadAccepts(L'\r', false));
    EXPECT_FALSE(R::TypeAheadAccepts(L'\x1B', false));
    EXPECT_FALSE(R::TypeAheadAccepts(L'\b', false));
}

// TypeAheadStart takes the focus row, the text length and the row count. Without a focus row it
// starts at 0. A single character starts at (focus + 1) % rows, so 4 of 5 wraps to 0. A longer
// text starts at the focus row itself. With no rows it returns -1.
TEST(ReportCtrlRules, TypeAheadStartsAfterTheFocusRowForOneCharacter)
{
    const struct {
        int focus, length, rows, expected;
    } cases[] = {
        {-1, 1, 5, 0},   // no focus row: from the top
        {2, 1, 5, 3},    // one character: the row after the focus row
        {4, 1, 5, 0},    // ... wrapping round
        {2, 3, 5, 2},    // a longer text: the focus row itself
        {0, 1, 0, -1},   // no rows
    };
    for (const auto& c : cases)
        EXPECT_EQ(R::TypeAheadStart(c.focus, c.length, c.rows), c.expected) << c.focus << " " << c.length;
}

// Shapes are read, going by the case names, as level, expand button, aligned, box and image. Each
// level indents 16. Worked case, level 2 expandable: the button sits at 32..48 and the box at
// 48..64. The box is centred in the 20-pixel row at 102..118. After the 4-pixel gap the text
// starts at 68. Without a box the text follows the button with no gap.
TEST(ReportCtrlRules, RowLayoutPlacesIndentButtonCheckImageAndText)
{
    R::RowMetrics m;   // indent 16, button 16, check 16 x 16, gap 4, no images
    const RECT row = {0, 100, 300, 120};
    const struct {
        const char* name;
        R::RowShape shape;
        RECT button, check, text;
    } cases[] = {
        {"group with button and box", {0, true, true, true, false}, {0, 100, 16, 120}, {16, 102, 32, 118}, {36, 100, 300, 120}},
        {"aligned leaf at level 1", {1, false, true, true, false}, {0, 0, 0, 0}, {32, 102, 48, 118}, {52, 100, 300, 120}},
        {"leaf not aligned", {1, false, false, true, false}, {0, 0, 0, 0}, {16, 102, 32, 118}, {36, 100, 300, 120}},
        {"no check box", {0, true, true, false, false}, {0, 100, 16, 120}, {0, 0, 0, 0}, {16, 100, 300, 120}},
        {"level 2 expandable", {2, true, true, true, false}, {32, 100, 48, 120}, {48, 102, 64, 118}, {68, 100, 300, 120}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const R::RowParts parts = R::LayoutRow(row, c.shape, m);
        // LayoutRow hands back the input row unchanged.
        EXPECT_TRUE(EqualRect(&parts.row, &row));
        EXPECT_EQ(parts.button.left, c.button.left);
        EXPECT_EQ(parts.button.right, c.button.right);
        EXPECT_EQ(IsRectEmpty(&parts.button), IsRectEmpty(&c.button));
        EXPECT_EQ(IsRectEmpty(&parts.check), IsRectEmpty(&c.check));
        // Box coordinates are compared only when a box is expected. Otherwise only the emptiness
        // check applies.
        if (!IsRectEmpty(&c.check)) {
            EXPECT_EQ(parts.check.left, c.check.left);
            EXPECT_EQ(parts.check.top, c.check.top);
            EXPECT_EQ(parts.check.right, c.check.right);
            EXPECT_EQ(parts.check.bottom, c.check.bottom);
        }
        EXPECT_EQ(parts.text.left, c.text.left);
        EXPECT_EQ(parts.text.right, c.text.right);
    }
    // An image between the box and the text.
    m.image = {16, 16};
    const R::RowParts parts = R::LayoutRow(row, {0, true, true, true, true}, m);
    EXPECT_EQ(parts.image.left, 36);
    EXPECT_EQ(parts.image.right, 52);
    EXPECT_EQ(parts.text.left, 56);
}

// At level 0 the space is kept only when top buttons are on, whether the row is expandable or an
// aligned leaf. Deeper down, being expandable or aligned is enough. A non-aligned leaf keeps no
// space.
TEST(ReportCtrlRules, ButtonSpaceForExpandableRowsAndAlignedLeaves)
{
    const struct {
        int level;
        bool expandable, align, topButtons, expected;
    } cases[] = {
        {0, true, false, true, true},   {0, true, false, false, false}, {0, false, true, true, true},
        {0, false, true, false, false}, {1, false, true, false, true},  {1, false, false, true, false},
        {1, true, false, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(R::KeepsButtonSpace(c.level, c.expandable, c.align, c.topButtons), c.expected)
            << c.level << c.expandable << c.align << c.topButtons;
}

// Each channel becomes fg + (bg - fg) * 76 / 128, with the quotient truncated toward zero. For
// example, 200 toward 0 is 200 - 118 = 82, and 10 toward 250 is 10 + 142 = 152.
TEST(ReportCtrlRules, DimmedColourMoves76Of128TowardsTheBackground)
{
    EXPECT_EQ(R::DimmedColour(RGB(0, 0, 0), RGB(255, 255, 255)), RGB(151, 151, 151));
    EXPECT_EQ(R::DimmedColour(RGB(255, 255, 255), RGB(0, 0, 0)), RGB(104, 104, 104));
    EXPECT_EQ(R::DimmedColour(RGB(32, 64, 128), RGB(32, 64, 128)), RGB(32, 64, 128));
    EXPECT_EQ(R::DimmedColour(RGB(0, 200, 10), RGB(128, 0, 250)), RGB(76, 82, 152));
}

// A bar fits only when the length is at least the minimum. The minimum scales with the display, 60
// at 150 %.
TEST(ReportCtrlRules, ScrollBarsNeedFortyUnitsAcross)
{
    EXPECT_FALSE(R::BarFits(39, 40));
    EXPECT_TRUE(R::BarFits(40, 40));
    EXPECT_FALSE(R::BarFits(59, 60));   // scaled at 150 %
}

// Only the tooltip class name, compared without regard to case, suppresses the event. An empty or
// null class name still raises it.
TEST(ReportCtrlRules, TooltipsDoNotTakeTheFocusAway)
{
    EXPECT_FALSE(R::FocusLossRaisesEvent(L"Orvane Tooltip Class"));
    EXPECT_FALSE(R::FocusLossRaisesEvent(L"ORVANE TOOLTIP CLASS"));
    EXPECT_TRUE(R::FocusLossRaisesEvent(L"Orvane Popup Class"));
    EXPECT_TRUE(R::FocusLossRaisesEvent(L"Edit"));
    EXPECT_TRUE(R::FocusLossRaisesEvent(L""));
    EXPECT_TRUE(R::FocusLossRaisesEvent(nullptr));
}

// Whole rows per view height, rounded down, but never below 1, even for a zero height.
TEST(ReportCtrlRules, RowsPerPageIsAtLeastOne)
{
    EXPECT_EQ(R::RowsPerPage(100, 20), 5);
    EXPECT_EQ(R::RowsPerPage(99, 20), 4);
    EXPECT_EQ(R::RowsPerPage(10, 20), 1);
    EXPECT_EQ(R::RowsPerPage(0, 20), 1);
}

}  // namespace
