// The column header bar: hit testing and sizing rules as tables, then the bar in a popup: clicks
// on columns, dragging a divider, a press released elsewhere, the sort arrows from the skin or
// drawn plainly, and the columns as column headers for screen readers.

#include "Tests/Support/BuildPaths.h"
#include "Tests/Support/Canvas.h"
#include "Tests/Unit/Toolkit/ToolkitWindows.h"
#include "Toolkit/OvAccessible.h"
#include "Toolkit/OvReportCtrlHeader.h"

#include <oleacc.h>

namespace {

using Header = OvReportCtrlHeader;

// The columns start at 0, 100, 180 and 180 and end at 240. Each case maps x plus the offset to
// that position. For example, offset 150 and x 30 give 180, which falls in column 3 because column
// 2 is empty. Any position of 240 or beyond, or below 0, gives -1.
TEST(HeaderBarRules, ColumnAtAPointWithTheScrollOffset)
{
    const std::vector<int> widths = {100, 80, 0, 60};
    const struct {
        int offset, x, expected;
    } cases[] = {
        {0, 0, 0},    {0, 99, 0},    {0, 100, 1},   {0, 179, 1},  {0, 180, 3},   // the empty column takes nothing
        {0, 239, 3},  {0, 240, -1},  {0, -1, -1},   {50, 0, 0},   {50, 49, 0},
        {50, 50, 1},  {150, 0, 1},   {150, 30, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(Header::ColumnAt(widths, c.offset, c.x), c.expected) << c.offset << "," << c.x;
}

// Right edges lie at 100, 180, 180 and 240. A point counts when it is at most the grip of 4 away,
// so 96 to 104 find divider 0 and 95 or 105 find none. Where two edges coincide at 180, the later
// column, 2, is returned.
TEST(HeaderBarRules, DividersLieAtTheRightEdgesWithinTheGrip)
{
    const std::vector<int> widths = {100, 80, 0, 60};
    const struct {
        int offset, x, expected;
    } cases[] = {
        {0, 100, 0},  {0, 96, 0},   {0, 104, 0},  {0, 95, -1},  {0, 105, -1}, {0, 50, -1},
        {0, 180, 2},  // the column sized to 0 lies on top: it can be widened again
        {0, 240, 3},  {0, 244, 3},  {40, 60, 0},  {40, 140, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Header::DividerAt(widths, c.offset, c.x, 4), c.expected) << c.offset << "," << c.x;
}

TEST(HeaderBarRules, SizingSortingAndArrowFrames)
{
    // The width grows by the pointer's travel: 100 + (230 − 200) = 130. In the next case 100 + (50
    // − 200) = −50 is raised to the last argument, 0 or 20.
    EXPECT_EQ(Header::DraggedWidth(100, 200, 230, 0), 130);
    EXPECT_EQ(Header::DraggedWidth(100, 200, 50, 0), 0);
    EXPECT_EQ(Header::DraggedWidth(100, 200, 50, 20), 20);
    // Sorting cycles between ascending and descending only; NextSort never returns a column to
    // unsorted.
    EXPECT_EQ(Header::NextSort(Header::kUnsorted), Header::kAscending);
    EXPECT_EQ(Header::NextSort(Header::kAscending), Header::kDescending);
    EXPECT_EQ(Header::NextSort(Header::kDescending), Header::kAscending);
    EXPECT_EQ(Header::ArrowFrame(Header::kAscending, 0), 0);
    EXPECT_EQ(Header::ArrowFrame(Header::kDescending, 0), 1);
    EXPECT_EQ(Header::ArrowFrame(Header::kAscending, 1), 2);
    EXPECT_EQ(Header::ArrowFrame(Header::kDescending, 2), 3);
}

// Hosts one header, 300 by 24 pixels, at (10, 10) in a popup, with columns of 100, 80 and 60
// pixels. The columns end at 240, so the last 60 pixels of the bar hold no column.
class HeaderBar : public ToolkitWindowTest {
protected:
    // Adds colours 1 and 3 to the description; the plain drawing under the Sparse skin checks them
    // at the fill and at the bottom edge.
    std::string ExtraDescription() override { return ToolkitWindowTest::ExtraDescription() + "1=#FFFFFF\n3=#A0A8B8\n"; }
    void SetUp() override
    {
        ToolkitWindowTest::SetUp();
        if (HasFatalFailure()) return;
        LoadSkin(L"Standard View");
        // The click handler records e.first as the zero-based column index, and the resize handler
        // records e.second as the new width; the tests compare these lists.
        popup_.onCreate = [this](TestPopup& p) {
            header_ = new Header;
            header_->Create(&p, RECT{10, 10, 310, 34});
            p.AddChild(header_);
            header_->AddColumn(L"Name", 100);
            header_->AddColumn(L"Size", 80, Header::kDescending);
            header_->AddColumn(L"Type", 60);
            header_->OnEvent(Header::kColumnClickEvent, [this](OvCallbackEvent& e) { clicks_.push_back(int(e.first)); });
            header_->OnEvent(Header::kColumnResizedEvent,
                             [this](OvCallbackEvent& e) { widths_.push_back(int(e.second)); });
        };
        ASSERT_TRUE(popup_.CreatePopup(nullptr, 340, 120, true, true));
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
    // x is measured from the header's left edge, which sits at 10 in the popup, and y 20 lies
    // within its rows 10 to 34. The key state goes in wParam, as mouse messages expect.
    void Send(UINT message, int x, UINT keys = 0)
    {
        SendMessageW(popup_.GetHandle(), message, keys, MAKELPARAM(10 + x, 20));
    }
    // The header drawn alone.
    void Paint(Canvas& canvas)
    {
        // Paints into a 300 by 24 area at the origin, so canvas pixels line up with header
        // coordinates.
        OvPaintContext context(canvas.Dc(), RECT{0, 0, 300, 24}, SIZE{300, 24});
        header_->Paint(context);
    }

    TestPopup popup_;
    Header* header_ = nullptr;
    std::vector<int> clicks_;
    std::vector<int> widths_;
};

TEST_F(HeaderBar, AClickOnAColumnIsReportedAndAPressReleasedElsewhereIsNot)
{
    // 120 lies in column 1 (100 to 180) and the release at 130 is still there, so one click on
    // column 1 is reported.
    Send(WM_LBUTTONDOWN, 120, MK_LBUTTON);
    EXPECT_EQ(header_->PressedColumn(), 1);
    Send(WM_LBUTTONUP, 130);
    // The press is on column 0 but the release is over column 1, so neither column is reported.
    Send(WM_LBUTTONDOWN, 20, MK_LBUTTON);
    Send(WM_MOUSEMOVE, 150, MK_LBUTTON);
    Send(WM_LBUTTONUP, 150);
    Send(WM_LBUTTONDOWN, 250, MK_LBUTTON);   // past the last column
    Send(WM_LBUTTONUP, 250);
    EXPECT_EQ(clicks_, (std::vector<int>{1}));
    // Size was added descending, so sorting by it again makes it ascending.
    header_->SortBy(1);
    EXPECT_EQ(header_->GetColumn(1).sort, Header::kAscending);
    // Only one column keeps a sort mark: sorting by Name clears the mark on Size.
    header_->SortBy(0);
    EXPECT_EQ(header_->GetColumn(0).sort, Header::kAscending);
    EXPECT_EQ(header_->GetColumn(1).sort, Header::kUnsorted);
}

TEST_F(HeaderBar, DraggingADividerResizesTheColumnAndMovesTheOthers)
{
    Send(WM_MOUSEMOVE, 101);
    // 101 lies within the grip of Name's right edge at 100, so the press starts sizing column 0
    // rather than pressing a column.
    Send(WM_LBUTTONDOWN, 101, MK_LBUTTON);
    EXPECT_EQ(header_->SizingColumn(), 0);
    // The width follows the travel from the press: 100 + (131 − 101) = 130.
    Send(WM_MOUSEMOVE, 131, MK_LBUTTON);
    EXPECT_EQ(header_->GetColumn(0).width, 130);
    // 100 + (−40 − 101) = −41, which is raised to 0.
    Send(WM_MOUSEMOVE, -40, MK_LBUTTON);   // never below 0
    EXPECT_EQ(header_->GetColumn(0).width, 0);
    // 100 + (61 − 101) = 60, measured from the width at the press and not from the 0 just set.
    Send(WM_MOUSEMOVE, 61, MK_LBUTTON);
    Send(WM_LBUTTONUP, 61);
    EXPECT_EQ(header_->GetColumn(0).width, 60);
    // A resize event comes with each width change during the drag; the release at the same width
    // adds none.
    EXPECT_EQ(widths_, (std::vector<int>{130, 0, 60}));
    EXPECT_TRUE(clicks_.empty()) << "sizing is no click";
    // Column 1 follows the narrowed column 0 and now spans 60 to 60 + 80 = 140.
    const RECT size = header_->ColumnRect(1);
    EXPECT_EQ(size.left, 60);
    EXPECT_EQ(size.right, 140);
    // The scroll offset moves every rect left: 60 − 30 = 30.
    header_->SetScrollOffset(30);
    EXPECT_EQ(header_->ColumnRect(1).left, 30);
}

TEST_F(HeaderBar, ColumnsAreDrawnWithTheSkinsBarAndSortArrowOrPlainly)
{
    IOvSkinElement* bar = GetToolsInterface(false)->GetSkin()->FindElement(L"List", L"HeaderBar");
    ASSERT_NE(bar, nullptr);
    // Each column is the bar element stretched over it; "Size" is sorted and has its arrow at the
    // right, inside the padding; "Type" has none there.
    const auto differing = [](const Canvas& drawn, const Canvas& face, int left, int from, int to) {
        int count = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 24; ++y) count += drawn.At(x, y) != face.At(x - left, y);
        return count;
    };
    {
        // The magenta background stays wherever the header draws nothing, so such pixels also
        // count as differing.
        Canvas drawn(300, 24, RGB(255, 0, 255));
        Paint(drawn);
        Canvas name(100, 24, RGB(255, 0, 255)), size(80, 24, RGB(255, 0, 255)), type(60, 24, RGB(255, 0, 255));
        bar->Draw(name.Dc(), RECT{0, 0, 100, 24}, 0, 255, true);
        bar->Draw(size.Dc(), RECT{0, 0, 80, 24}, 0, 255, true);
        bar->Draw(type.Dc(), RECT{0, 0, 60, 24}, 0, 255, true);
        EXPECT_EQ(differing(drawn, name, 0, 60, 100), 0) << "the face of \"Name\" right of its title";
        // Both ranges end 6 pixels before their column's right edge: 180 − 6 = 174 for Size, and
        // 240 − 6 = 234 for Type.
        EXPECT_GT(differing(drawn, size, 100, 150, 174), 10) << "the sort arrow";
        EXPECT_EQ(differing(drawn, type, 180, 220, 234), 0);
        EXPECT_GT(differing(drawn, name, 0, 6, 40), 10) << "the title";
    }

    // Under the Sparse skin the header is checked in flat colours with raised edges, and its
    // preferred height is still 24.
    LoadSkin(L"Sparse");
    EXPECT_EQ(header_->PreferredHeight(), 24);
    Canvas plain(300, 24, RGB(255, 0, 255));
    Paint(plain);
    EXPECT_EQ(plain.At(50, 3), RGB(255, 255, 255));   // colour 1
    EXPECT_EQ(plain.At(50, 0), RGB(0xD8, 0xDC, 0xE4));   // raised edge: colour 2 above
    EXPECT_EQ(plain.At(50, 23), RGB(0xA0, 0xA8, 0xB8));  // and colour 3 below
    int plainArrow = 0;
    for (int x = 150; x < 174; ++x)
        for (int y = 4; y < 20; ++y) plainArrow += plain.At(x, y) == RGB(0x20, 0x20, 0x20);
    EXPECT_GT(plainArrow, 5) << "a plain triangle in the text colour";
}

TEST_F(HeaderBar, ScreenReadersSeeColumnHeadersWhoseDefaultActionClicks)
{
    OvAccessible* accessible = popup_.Accessible();
    VARIANT child;
    child.vt = VT_I4;
    // IAccessible child ids are 1-based, with 0 meaning the object itself, so the header's index
    // among the popup's children is shifted by one.
    child.lVal = popup_.IndexOfChild(header_) + 1;
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(accessible->get_accChild(child, &dispatch), S_OK);
    ASSERT_NE(dispatch, nullptr);
    IAccessible* bar = nullptr;
    ASSERT_EQ(dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&bar)), S_OK);
    dispatch->Release();
    long count = 0;
    ASSERT_EQ(bar->get_accChildCount(&count), S_OK);
    // There is one child per column; the empty stretch of the bar past 240 is not a child.
    EXPECT_EQ(count, 3);
    const wchar_t* names[] = {L"Name", L"Size", L"Type"};
    for (long i = 1; i <= 3; ++i) {
        VARIANT item;
        item.vt = VT_I4;
        item.lVal = i;
        VARIANT role;
        ASSERT_EQ(bar->get_accRole(item, &role), S_OK);
        EXPECT_EQ(role.lVal, ROLE_SYSTEM_COLUMNHEADER);
        BSTR name = nullptr;
        ASSERT_EQ(bar->get_accName(item, &name), S_OK);
        EXPECT_STREQ(name, names[i - 1]);
        SysFreeString(name);
    }
    VARIANT size;
    size.vt = VT_I4;
    // Child 2 is column 1, Size, which was added descending and is 80 pixels wide.
    size.lVal = 2;
    BSTR value = nullptr;
    ASSERT_EQ(bar->get_accValue(size, &value), S_OK);
    EXPECT_STREQ(value, L"Descending");
    SysFreeString(value);
    long x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(bar->accLocation(&x, &y, &w, &h, size), S_OK);
    EXPECT_EQ(w, 80);
    VARIANT type;
    type.vt = VT_I4;
    type.lVal = 3;
    // The default action on child 3 clicks column 2, Type, so the click event reports the
    // zero-based index 2.
    ASSERT_EQ(bar->accDoDefaultAction(type), S_OK);
    EXPECT_EQ(clicks_, (std::vector<int>{2}));
    bar->Release();
}

}  // namespace
