// The report control's item tree without a window (OvReportCtrlLayout): derived check states,
// expansion with filling on demand, the keyboard table with Shift and Ctrl, the type-ahead
// search, rows in display order, removal and the shared text table.

#include "Toolkit/OvReportCtrlLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace R = OvReportCtrlRules;

namespace {

// A layout whose rows are filled on demand by a function and whose check changes are counted.
class TestLayout : public OvReportCtrlLayout {
public:
    std::function<void(OvReportCtrlItem*)> fill;
    int checkChanges = 0;
    int fills = 0;

protected:
    void FillChildren(OvReportCtrlItem* item) override
    {
        ++fills;
        if (fill) fill(item);
    }
    void OnCheckChanged(OvReportCtrlItem*) override { ++checkChanges; }
};

// The association list's choice: only top-level rows derive their state.
class GroupLayout : public TestLayout {
public:
    bool DerivesCheckState(const OvReportCtrlItem* item) const override { return item->IsTopLevel(); }
};

std::wstring Names(OvReportCtrlLayout& layout, bool selectedOnly)
{
    std::wstring names;
    for (int i = 0; i < layout.RowCount(); ++i) {
        OvReportCtrlItem* row = layout.RowAt(i);
        if (selectedOnly && !row->IsSelected()) continue;
        if (!names.empty()) names += L",";
        names += row->GetText().c_str();
    }
    return names;
}

std::wstring Name(const OvReportCtrlItem* item)
{
    return item ? std::wstring(item->GetText().c_str()) : std::wstring(L"-");
}

TEST(ReportCtrlData, GroupStatesFollowTheirRowsAndAToggleSetsAllOfThem)
{
    GroupLayout data;
    data.SetOption(OvReportCtrlData::kCheckBoxes | OvReportCtrlData::kDerivedChecks, true);
    OvReportCtrlItem* all = data.InsertItem(nullptr, L"All checked");
    OvReportCtrlItem* a1 = data.InsertItem(all, L"a1", R::kChecked);
    data.InsertItem(all, L"a2", R::kChecked);
    OvReportCtrlItem* mixed = data.InsertItem(nullptr, L"One unchecked");
    data.InsertItem(mixed, L"m1", R::kChecked);
    OvReportCtrlItem* m2 = data.InsertItem(mixed, L"m2", R::kUnchecked);
    OvReportCtrlItem* none = data.InsertItem(nullptr, L"No children", R::kChecked);
    OvReportCtrlItem* boxless = data.InsertItem(mixed, L"m3", R::kNoCheck);

    const struct {
        OvReportCtrlItem* row;
        int expected;
    } before[] = {{all, R::kChecked}, {mixed, R::kGrayed}, {none, R::kUnchecked}, {boxless, R::kNoCheck}};
    for (const auto& c : before) EXPECT_EQ(data.GetCheck(c.row), c.expected) << Name(c.row);

    // One row unchecked: its group turns grayed; checking the group checks every row again.
    data.ToggleCheck(a1);
    EXPECT_EQ(a1->GetCheck(), R::kUnchecked);
    EXPECT_EQ(all->GetCheck(), R::kGrayed);
    data.ToggleCheck(all);
    EXPECT_EQ(all->GetCheck(), R::kChecked);
    EXPECT_EQ(a1->GetCheck(), R::kChecked);
    data.ToggleCheck(all);
    EXPECT_EQ(all->GetCheck(), R::kUnchecked);
    EXPECT_EQ(data.GetCheck(all->GetChild(1)), R::kUnchecked);

    // A grayed group is checked by a toggle; the row without a box keeps having none.
    data.ToggleCheck(mixed);
    EXPECT_EQ(mixed->GetCheck(), R::kGrayed) << "m3 has no box";
    EXPECT_EQ(m2->GetCheck(), R::kChecked);
    EXPECT_EQ(boxless->GetCheck(), R::kNoCheck);

    // A row with state 3 is untouched by a toggle and by Space.
    data.ToggleCheck(boxless);
    EXPECT_EQ(boxless->GetCheck(), R::kNoCheck);
    data.SetExpanded(mixed, 1, false);
    data.Select(boxless);
    EXPECT_EQ(data.ProcessKey(VK_SPACE, false, false), OvReportCtrlLayout::kKeyHandled);
    EXPECT_EQ(boxless->GetCheck(), R::kNoCheck);

    // Space on the first selected row toggles it (and its group follows).
    data.Select(m2);
    data.ProcessKey(VK_SPACE, false, false);
    EXPECT_EQ(m2->GetCheck(), R::kUnchecked);
    data.Select(all);
    data.ProcessKey(VK_SPACE, false, false);
    EXPECT_EQ(all->GetCheck(), R::kChecked);
    EXPECT_EQ(a1->GetCheck(), R::kChecked);

    // A group that loses its rows shows "Unchecked"; removing a mixed row settles its group.
    data.RemoveItem(a1);
    data.RemoveItem(all->GetChild(0));
    EXPECT_EQ(all->GetCheck(), R::kUnchecked);
    data.RemoveItem(m2);
    EXPECT_EQ(mixed->GetCheck(), R::kGrayed);
}

TEST(ReportCtrlData, WithoutDerivedStatesAGroupKeepsItsOwnBits)
{
    TestLayout data;
    data.SetOption(OvReportCtrlData::kCheckBoxes, true);
    OvReportCtrlItem* group = data.InsertItem(nullptr, L"Group", R::kChecked);
    OvReportCtrlItem* row = data.InsertItem(group, L"Row", R::kUnchecked);
    data.ToggleCheck(group);
    EXPECT_EQ(group->GetCheck(), R::kUnchecked);
    EXPECT_EQ(row->GetCheck(), R::kUnchecked);
    data.SetCheck(row, R::kChecked);
    EXPECT_EQ(group->GetCheck(), R::kUnchecked);
    // Turning the option on derives the states of rows with children at once; leaves keep theirs.
    data.SetOption(OvReportCtrlData::kDerivedChecks, true);
    EXPECT_EQ(group->GetCheck(), R::kChecked);
    EXPECT_EQ(row->GetCheck(), R::kChecked);
}

TEST(ReportCtrlData, SetExpandedTable)
{
    TestLayout data;
    OvReportCtrlItem* leaf = data.InsertItem(nullptr, L"Leaf");
    OvReportCtrlItem* parent = data.InsertItem(nullptr, L"Parent");
    data.InsertItem(parent, L"Child");
    OvReportCtrlItem* empty = data.InsertItem(nullptr, L"Empty");
    data.SetItemFlags(empty, OvReportCtrlItem::kExpandable, 0);
    OvReportCtrlItem* lazy = data.InsertItem(nullptr, L"Lazy");
    data.SetItemFlags(lazy, OvReportCtrlItem::kExpandable, 0);
    data.fill = [&](OvReportCtrlItem* item) {
        if (item == lazy && !item->HasChildren()) {
            data.InsertItem(item, L"Filled 1");
            data.InsertItem(item, L"Filled 2");
        }
    };

    const struct {
        const char* name;
        OvReportCtrlItem* row;
        int state;
        bool changed;
        bool expanded;
        bool expandable;
        int fills;   // fills asked for so far
    } steps[] = {
        {"no children, not expandable", leaf, 1, false, false, false, 0},
        {"no children, toggled", leaf, -1, false, false, false, 0},
        {"collapse an already collapsed row", parent, 0, false, false, false, 0},
        {"expand", parent, 1, true, true, false, 1},
        {"already expanded", parent, 1, false, true, false, 1},
        {"toggle collapses", parent, -1, true, false, false, 1},
        {"toggle expands", parent, -1, true, true, false, 2},
        {"expandable row that gets no children", empty, 1, true, false, false, 3},
        {"it cannot be expanded again", empty, 1, false, false, false, 3},
        {"expandable row filled on demand", lazy, 1, true, true, true, 4},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(data.SetExpanded(s.row, s.state, false), s.changed);
        EXPECT_EQ(s.row->IsExpanded(), s.expanded);
        EXPECT_EQ(s.row->Has(OvReportCtrlItem::kExpandable), s.expandable);
        EXPECT_EQ(data.fills, s.fills);
    }
    EXPECT_FALSE(empty->CanExpand()) << "its expand button is gone";
    EXPECT_EQ(lazy->ChildCount(), 2);
    EXPECT_EQ(Names(data, false), L"Leaf,Parent,Child,Empty,Lazy,Filled 1,Filled 2");
}

TEST(ReportCtrlData, ExpandingScrollsTheRowAndAsManyChildrenAsFit)
{
    TestLayout data;
    data.SetRowHeight(10);
    for (int i = 0; i < 20; ++i) data.InsertItem(nullptr, L"Row");
    OvReportCtrlItem* last = data.InsertItem(nullptr, L"Last");
    for (int i = 0; i < 3; ++i) data.InsertItem(last, L"Child");
    data.SetViewSize(100, 50);   // five rows
    EXPECT_EQ(data.ScrollY(), 0);
    data.SetExpanded(last, 1, true);
    EXPECT_EQ(data.ScrollY(), 240 - 50) << "the row (at 200) and its three children end at 240";
    // A row with more children than fit keeps its own line at the top.
    OvReportCtrlItem* big = data.InsertItem(nullptr, L"Big");
    for (int i = 0; i < 10; ++i) data.InsertItem(big, L"Many");
    data.SetScrollPos(0, 0);
    data.SetExpanded(big, 1, true);
    EXPECT_EQ(data.ScrollY(), 240);
}

// The fixture tree for the keys:
//   A (expanded): A1 A2 A3 | B (collapsed): B1 B2 | C | D (expanded): D1 D2 (hidden) D3
class ReportCtrlKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        data_.SetRowHeight(10);
        data_.SetViewSize(100, 30);   // three rows a page
        auto add = [this](OvReportCtrlItem* parent, const wchar_t* text) {
            OvReportCtrlItem* item = data_.InsertItem(parent, text);
            rows_[text] = item;
            return item;
        };
        OvReportCtrlItem* a = add(nullptr, L"A");
        add(a, L"A1");
        add(a, L"A2");
        add(a, L"A3");
        OvReportCtrlItem* b = add(nullptr, L"B");
        add(b, L"B1");
        add(b, L"B2");
        add(nullptr, L"C");
        OvReportCtrlItem* d = add(nullptr, L"D");
        add(d, L"D1");
        data_.SetItemFlags(add(d, L"D2"), OvReportCtrlItem::kHidden, 0);
        add(d, L"D3");
        data_.SetExpanded(a, 1, false);
        data_.SetExpanded(d, 1, false);
    }
    OvReportCtrlItem* Row(const wchar_t* name) { return rows_.at(name); }

    TestLayout data_;
    std::map<std::wstring, OvReportCtrlItem*> rows_;
};

TEST_F(ReportCtrlKeys, DisplayOrderSkipsCollapsedAndHiddenRows)
{
    EXPECT_EQ(Names(data_, false), L"A,A1,A2,A3,B,C,D,D1,D3");
    EXPECT_EQ(Name(data_.LastVisible()), L"D3");
    EXPECT_EQ(Name(data_.PreviousVisible(Row(L"D3"))), L"D1");
    EXPECT_EQ(Name(data_.PreviousVisible(Row(L"B"))), L"A3");
    EXPECT_EQ(Name(data_.VisibleAway(Row(L"A2"), 100)), L"D3");
    EXPECT_EQ(Name(data_.VisibleAway(Row(L"A2"), -100)), L"A");
    EXPECT_FALSE(data_.IsRowVisible(Row(L"B1")));
    EXPECT_EQ(data_.ContentHeight(), 90);
}

TEST_F(ReportCtrlKeys, EveryKeyWithShiftAndCtrl)
{
    const struct {
        UINT key;
        bool shift, ctrl;
        const wchar_t* focus;
        const wchar_t* selected;
        const wchar_t* anchor;
        int result;
    } cases[] = {
        // From A2 selected alone (focus and anchor A2).
        {VK_UP, false, false, L"A1", L"A1", L"A1", 1},
        {VK_UP, true, false, L"A1", L"A1,A2", L"A2", 1},
        {VK_UP, false, true, L"A1", L"A2", L"A1", 1},
        {VK_DOWN, false, false, L"A3", L"A3", L"A3", 1},
        {VK_DOWN, true, false, L"A3", L"A2,A3", L"A2", 1},
        {VK_DOWN, false, true, L"A3", L"A2", L"A3", 1},
        {VK_NEXT, false, false, L"C", L"C", L"C", 1},
        {VK_NEXT, true, false, L"C", L"A2,A3,B,C", L"A2", 1},
        {VK_NEXT, false, true, L"C", L"A2", L"C", 1},
        {VK_PRIOR, false, false, L"A", L"A", L"A", 1},
        {VK_PRIOR, true, false, L"A", L"A,A1,A2", L"A2", 1},
        {VK_PRIOR, false, true, L"A", L"A2", L"A", 1},
        {VK_HOME, false, false, L"A", L"A", L"A", 1},
        {VK_HOME, true, false, L"A", L"A,A1,A2", L"A2", 1},
        {VK_HOME, false, true, L"A", L"A2", L"A", 1},
        {VK_END, false, false, L"D3", L"D3", L"D3", 1},
        {VK_END, true, false, L"D3", L"A2,A3,B,C,D,D1,D3", L"A2", 1},
        {VK_END, false, true, L"D3", L"A2", L"D3", 1},
        // Left on a leaf under a group moves to the group.
        {VK_LEFT, false, false, L"A", L"A", L"A", 1},
        {VK_LEFT, true, false, L"A", L"A,A1,A2", L"A2", 1},
        {VK_LEFT, false, true, L"A", L"A2", L"A", 1},
        // Right on a leaf: nothing to expand.
        {VK_RIGHT, false, false, L"A2", L"A2", L"A2", 1},
        {VK_RIGHT, true, false, L"A2", L"A2", L"A2", 1},
        {VK_RIGHT, false, true, L"A2", L"A2", L"A2", 1},
        // Space without check boxes: not for a leaf; Ctrl+Space toggles the focus row's selection.
        {VK_SPACE, false, false, L"A2", L"A2", L"A2", 0},
        {VK_SPACE, true, false, L"A2", L"A2", L"A2", 0},
        {VK_SPACE, false, true, L"A2", L"", L"A2", 1},
        // Enter activates the first selected row.
        {VK_RETURN, false, false, L"A2", L"A2", L"A2", 2},
        {VK_RETURN, true, false, L"A2", L"A2", L"A2", 2},
        {VK_RETURN, false, true, L"A2", L"A2", L"A2", 2},
        // Other keys are not the control's.
        {VK_TAB, false, false, L"A2", L"A2", L"A2", 0},
        {VK_ESCAPE, false, false, L"A2", L"A2", L"A2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << c.key << (c.shift ? " shift" : "") << (c.ctrl ? " ctrl" : ""));
        data_.SetExpanded(Row(L"A"), 1, false);
        data_.Select(Row(L"A2"));
        data_.SetScrollPos(0, 0);
        EXPECT_EQ(data_.ProcessKey(c.key, c.shift, c.ctrl), c.result);
        EXPECT_EQ(Name(data_.FocusItem()), c.focus);
        EXPECT_EQ(Names(data_, true), c.selected);
        EXPECT_EQ(Name(data_.AnchorItem()), c.anchor);
        if (c.result == OvReportCtrlLayout::kKeyActivate) {
            EXPECT_EQ(Name(data_.ActivatedItem()), L"A2");
        }
        // The focus row is in view.
        const int index = data_.IndexOfRow(data_.FocusItem());
        EXPECT_GE(data_.RowTop(index), data_.ScrollY());
        EXPECT_LE(data_.RowTop(index + 1), data_.ScrollY() + data_.ViewHeight());
    }
}

TEST_F(ReportCtrlKeys, LeftCollapsesRightExpandsAndSpaceTogglesExpansion)
{
    // Left on an expanded group collapses it; again, on a collapsed top-level row, it only scrolls.
    data_.Select(Row(L"A"));
    data_.SetScrollPos(0, 60);
    data_.ProcessKey(VK_LEFT, false, false);
    EXPECT_FALSE(Row(L"A")->IsExpanded());
    EXPECT_EQ(data_.ScrollY(), 0) << "the collapsed row is scrolled into view";
    data_.SetScrollPos(0, 60);
    EXPECT_EQ(data_.ProcessKey(VK_LEFT, false, false), OvReportCtrlLayout::kKeyHandled);
    EXPECT_EQ(Names(data_, true), L"A");
    EXPECT_EQ(data_.ScrollY(), 0);
    // Left on a collapsed description row selects its group alone.
    data_.SetExpanded(Row(L"B"), 1, false);
    data_.Select(Row(L"B2"));
    data_.ProcessKey(VK_LEFT, false, false);
    EXPECT_EQ(Names(data_, true), L"B");
    // Right expands the focus row; Space toggles the first selected row's expansion.
    data_.Select(Row(L"A"));
    data_.ProcessKey(VK_RIGHT, false, false);
    EXPECT_TRUE(Row(L"A")->IsExpanded());
    data_.ProcessKey(VK_SPACE, false, false);
    EXPECT_FALSE(Row(L"A")->IsExpanded());
    // Collapsing a group moves the selection and focus from its rows to it.
    data_.SetExpanded(Row(L"A"), 1, false);
    data_.Select(Row(L"A3"));
    data_.SetExpanded(Row(L"A"), 0, false);
    EXPECT_EQ(Name(data_.FocusItem()), L"A");
    EXPECT_EQ(Names(data_, true), L"A");
    // In list mode Left and Right are not the tree's.
    data_.SetOption(OvReportCtrlData::kListMode, true);
    EXPECT_EQ(data_.ProcessKey(VK_RIGHT, false, false), OvReportCtrlLayout::kKeyIgnored);
    EXPECT_EQ(data_.ProcessKey(VK_LEFT, false, false), OvReportCtrlLayout::kKeyIgnored);
    EXPECT_FALSE(Row(L"A")->IsExpanded());
}

TEST_F(ReportCtrlKeys, HomeScrollsToTopAndPagesMoveAtLeastOneRow)
{
    data_.Select(Row(L"D3"));
    data_.SetScrollPos(0, 60);
    data_.ProcessKey(VK_HOME, false, false);
    EXPECT_EQ(data_.ScrollY(), 0);
    data_.SetViewSize(100, 5);   // less than a row: a page is still one row
    data_.Select(Row(L"A"));
    data_.ProcessKey(VK_NEXT, false, false);
    EXPECT_EQ(Name(data_.FocusItem()), L"A1");
    // Without any selection or focus, a move starts at the first row.
    data_.ClearSelection();
    data_.SetFocusItem(nullptr);
    data_.ProcessKey(VK_DOWN, false, false);
    EXPECT_EQ(Name(data_.FocusItem()), L"A");
}

TEST(ReportCtrlTypeAhead, SearchSteppingPausesAndWrapAround)
{
    TestLayout data;
    for (const wchar_t* text : {L"Apple", L"banana", L"Blue sky", L"Blueberry", L"Cherry", L"avocado"})
        data.InsertItem(nullptr, text);
    auto type = [&](const wchar_t* text) {
        for (const wchar_t* c = text; *c; ++c) data.TypeAheadCharacter(*c, false);
    };
    auto pause = [&] {
        while (data.TypeAheadTick()) {
        }
    };
    const struct {
        const wchar_t* typed;
        bool pauseBefore;
        const wchar_t* selected;
        const wchar_t* text;
    } steps[] = {
        {L"b", false, L"banana", L"b"},
        {L"b", false, L"banana", L"bb"},          // no row starts with "bb": the selection stays
        {L"b", true, L"Blue sky", L"b"},           // a pause: a new text; one letter steps on
        {L"b", true, L"Blueberry", L"b"},
        {L"b", true, L"banana", L"b"},             // wraps round
        {L"blue s", true, L"Blue sky", L"blue s"},  // Space belongs to the text being typed
        {L"A", true, L"avocado", L"A"},            // ignoring case, from the row after the focus
        {L"a", true, L"Apple", L"a"},              // wraps to the top
        {L"ch", true, L"Cherry", L"ch"},
        {L"x", true, L"Cherry", L"x"},             // nothing matches: nothing moves
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(::testing::Message() << "typed " << std::string(s.typed, s.typed + wcslen(s.typed)));
        if (s.pauseBefore) pause();
        type(s.typed);
        EXPECT_EQ(Names(data, true), s.selected);
        EXPECT_EQ(std::wstring(data.TypeAheadText().c_str()), s.text);
        EXPECT_EQ(data.TypeAheadCounter(), 0);
    }
    // Ctrl and control characters are not typed; Space does not start a text.
    pause();
    EXPECT_FALSE(data.TypeAheadCharacter(L'c', true));
    EXPECT_FALSE(data.TypeAheadCharacter(L'\r', false));
    EXPECT_FALSE(data.TypeAheadCharacter(L' ', false));
    // With check boxes, Space toggles and never types.
    data.SetOption(OvReportCtrlData::kCheckBoxes, true);
    type(L"b");
    EXPECT_FALSE(data.TypeAheadCharacter(L' ', false));
    EXPECT_EQ(std::wstring(data.TypeAheadText().c_str()), L"b");
}

TEST(ReportCtrlData, RemovalCountsFocusAnchorAndTheTextTable)
{
    TestLayout data;
    OvReportCtrlItem* group = data.InsertItem(nullptr, L"Group");
    OvReportCtrlItem* one = data.InsertItem(group, L"Same");
    OvReportCtrlItem* two = data.InsertItem(group, L"Same");
    data.InsertItem(nullptr, L"Other");
    EXPECT_EQ(data.ItemCount(), 4);
    EXPECT_EQ(data.TextTableSize(), 3) << "equal texts are stored once";
    data.SetExpanded(group, 1, false);
    data.Select(one);
    data.SelectRange(two, false);
    EXPECT_EQ(data.SelectedCount(), 2);
    EXPECT_EQ(data.AnchorItem(), one);
    EXPECT_EQ(data.FocusItem(), two);
    data.RemoveItem(group);   // its children go first
    EXPECT_EQ(data.ItemCount(), 1);
    EXPECT_EQ(data.SelectedCount(), 0);
    EXPECT_EQ(data.FocusItem(), nullptr);
    EXPECT_EQ(data.AnchorItem(), nullptr);
    EXPECT_EQ(data.TextTableSize(), 1);
    EXPECT_EQ(data.Root()->ChildCount(), 1);
    OvReportCtrlItem* last = data.Root()->GetChild(0);
    data.RemoveItem(last);
    EXPECT_EQ(data.Root()->ChildCount(), 0);
    EXPECT_EQ(data.Root()->GetChild(0), nullptr);
    EXPECT_EQ(data.TextTableSize(), 0);
    EXPECT_EQ(data.RowCount(), 0);
}

TEST(ReportCtrlData, InsertAfterSortAndSiblingLinks)
{
    TestLayout data;
    OvReportCtrlItem* c = data.InsertItem(nullptr, L"cherry");
    OvReportCtrlItem* a = data.InsertItem(nullptr, L"Apple");
    data.InsertItem(nullptr, L"banana", R::kUnchecked, a);
    EXPECT_EQ(Names(data, false), L"cherry,Apple,banana");
    data.SortChildren(nullptr);
    EXPECT_EQ(Names(data, false), L"Apple,banana,cherry");
    EXPECT_EQ(a->GetPrevious(), nullptr);
    EXPECT_EQ(Name(a->GetNext()), L"banana");
    EXPECT_EQ(c->GetNext(), nullptr);
    EXPECT_EQ(Name(c->GetPrevious()), L"banana");
    // A row cannot be placed after a row of another parent.
    EXPECT_EQ(data.InsertItem(a, L"x", R::kUnchecked, c), nullptr);
    EXPECT_EQ(data.ItemCount(), 3);
}

}  // namespace
