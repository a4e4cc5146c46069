// The report control in a real popup: clicks on check boxes, rows and expand buttons (one click on
// a description row's box toggles it once), Space and Enter, painting with the skin's "Tree"
// elements and check pictures (and without them), the scroll bars, the wheel and middle-button
// scrolling, the bars' room and enlargement, the focus-leaving event, and the outline that
// another process reads and presses.

#include "Tests/Support/BuildPaths.h"
#include "Tests/Support/Canvas.h"
#include "Tests/Support/GroupedReportCtrl.h"
#include "Tests/Unit/Toolkit/ToolkitWindows.h"
#include "Toolkit/OvAccessible.h"
#include "Toolkit/OvScrollbar.h"

#include <sstream>

namespace R = OvReportCtrlRules;

namespace {

COLORREF Hex(unsigned value)
{
    return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

class ReportWindow : public ToolkitWindowTest {
protected:
    std::string ExtraDescription() override
    {
        return ToolkitWindowTest::ExtraDescription() +
               "19=#101820\n20=#0B2E6E\n21=#0F3F95\n22=#FFFFFF\n23=#FAFAFA\n24=#C0D0F0\n25=#F6F8FB\n26=#FF0000\n";
    }
    void SetUp() override
    {
        ToolkitWindowTest::SetUp();
        if (HasFatalFailure()) return;
        LoadSkin(L"Standard View");
        popup_.title = L"Report Popup";
        popup_.onCreate = [this](TestPopup& p) {
            list_ = new GroupedReportCtrl;
            list_->Create(&p, RECT{10, 10, 310, 230});
            p.AddChild(list_);
            other_ = p.AddButton(L"Other", RECT{10, 240, 100, 265});
        };
        ASSERT_TRUE(popup_.CreatePopup(nullptr, 340, 290, true, true));
        list_->OnEvent(OvReportCtrl::kCheckChangedEvent, [this](OvCallbackEvent&) { ++checkEvents_; });
        list_->OnEvent(OvReportCtrl::kFocusLeftEvent, [this](OvCallbackEvent&) { ++focusLeft_; });
        list_->OnEvent(OvReportCtrl::kItemActivatedEvent, [this](OvCallbackEvent& e) {
            activated_ = reinterpret_cast<OvReportCtrlItem*>(e.first);
        });
        PumpServicesUntil([this] { return GetFocus() == popup_.GetHandle(); }, 2000);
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
    // Groups "G0".."Gn" of rows "Gi.j", all expanded, every row checked.
    void Fill(int groups, int rows)
    {
        for (int g = 0; g < groups; ++g) {
            OvReportCtrlItem* group = list_->InsertItem(nullptr, (L"G" + std::to_wstring(g)).c_str());
            for (int r = 0; r < rows; ++r)
                list_->InsertItem(group, (L"G" + std::to_wstring(g) + L"." + std::to_wstring(r)).c_str(), R::kChecked);
            list_->SetExpanded(group, 1, false);
        }
        list_->UpdateLayout();
    }
    OvReportCtrlItem* Row(int group, int row = -1)
    {
        OvReportCtrlItem* g = list_->Root()->GetChild(group);
        return row < 0 ? g : g->GetChild(row);
    }
    // The centre of a part of a row in the popup's client coordinates.
    POINT Centre(OvReportCtrlItem* item, RECT R::RowParts::*part)
    {
        const R::RowParts parts = item->ComputeParts(list_->ItemRect(item));
        const RECT& r = parts.*part;
        return {10 + (r.left + r.right) / 2, 10 + (r.top + r.bottom) / 2};
    }
    // A press and release at a point of the popup (a new click each time).
    void Click(POINT at)
    {
        list_->CancelClickSequence();
        SendMessageW(popup_.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        SendMessageW(popup_.GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        PumpThroughServices();
    }
    ProgramResult Helper(const std::wstring& arguments)
    {
        wchar_t handle[32];
        swprintf(handle, 32, L"%lX", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(popup_.GetHandle())));
        return RunWhilePumping(L"\"" + std::wstring(BuildFile(OV_TEST_HELPER_PATH).c_str()) + L"\" " + arguments +
                               L" --hwnd " + handle);
    }
    // The list drawn into a bitmap of its size.
    std::unique_ptr<Canvas> Draw()
    {
        const RECT rect = list_->GetRect();
        const SIZE size = {rect.right - rect.left, rect.bottom - rect.top};
        auto canvas = std::make_unique<Canvas>(size.cx, size.cy, RGB(255, 0, 255));
        OvPaintContext context(canvas->Dc(), RECT{0, 0, size.cx, size.cy}, size);
        list_->Paint(context);
        return canvas;
    }

    TestPopup popup_;
    GroupedReportCtrl* list_ = nullptr;
    TestButtonCtrl* other_ = nullptr;
    int checkEvents_ = 0;
    int focusLeft_ = 0;
    OvReportCtrlItem* activated_ = nullptr;
};

TEST_F(ReportWindow, GroupBoxTicksAllRowsAndOneClickOnARowsBoxTogglesItOnce)
{
    Fill(2, 3);
    list_->SetCheck(Row(0, 1), R::kUnchecked);
    ASSERT_EQ(Row(0)->GetCheck(), R::kGrayed);
    // The group's box: every row ticked.
    Click(Centre(Row(0), &R::RowParts::check));
    EXPECT_EQ(Row(0)->GetCheck(), R::kChecked);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(Row(0, r)->GetCheck(), R::kChecked) << r;
    // One row's box: that row alone changes (once), the group turns grayed.
    checkEvents_ = 0;
    Click(Centre(Row(0, 2), &R::RowParts::check));
    EXPECT_EQ(Row(0, 2)->GetCheck(), R::kUnchecked) << "a click on the box toggles the row once";
    EXPECT_EQ(Row(0)->GetCheck(), R::kGrayed);
    EXPECT_EQ(checkEvents_, 2) << "the row and its group";
    EXPECT_TRUE(Row(0, 2)->IsSelected()) << "the click still selects the row";
    // A click on the row's text toggles it through the list's hook.
    Click(Centre(Row(0, 2), &R::RowParts::text));
    EXPECT_EQ(Row(0, 2)->GetCheck(), R::kChecked);
    EXPECT_EQ(Row(0)->GetCheck(), R::kChecked);
    // A click on a group's text only selects it.
    Click(Centre(Row(1), &R::RowParts::text));
    EXPECT_EQ(Row(1)->GetCheck(), R::kChecked);
    EXPECT_TRUE(Row(1)->IsSelected());
    EXPECT_FALSE(Row(0, 2)->IsSelected());
    // The expand button toggles the group, and a click there selects nothing.
    Click(Centre(Row(0), &R::RowParts::button));
    EXPECT_FALSE(Row(0)->IsExpanded());
    EXPECT_FALSE(Row(0)->IsSelected());
    Click(Centre(Row(0), &R::RowParts::button));
    EXPECT_TRUE(Row(0)->IsExpanded());
    // A row that ignores clicks is not toggled by its text.
    list_->SetItemFlags(Row(1, 0), OvReportCtrlItem::kIgnoresClicks, 0);
    Click(Centre(Row(1, 0), &R::RowParts::text));
    EXPECT_EQ(Row(1, 0)->GetCheck(), R::kChecked);
}

TEST_F(ReportWindow, SpaceTogglesTheFirstSelectedRowAndEnterActivatesIt)
{
    Fill(2, 2);
    list_->SetFocus();
    list_->Select(Row(1, 0));
    SendMessageW(popup_.GetHandle(), WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(popup_.GetHandle(), WM_CHAR, L' ', 0);
    PumpThroughServices();
    EXPECT_EQ(Row(1, 0)->GetCheck(), R::kUnchecked);
    EXPECT_EQ(Row(1)->GetCheck(), R::kGrayed);
    SendMessageW(popup_.GetHandle(), WM_KEYDOWN, VK_UP, 0);
    SendMessageW(popup_.GetHandle(), WM_KEYDOWN, VK_SPACE, 0);
    PumpThroughServices();
    EXPECT_EQ(Row(1)->GetCheck(), R::kChecked) << "Space on the group ticks all of its rows";
    EXPECT_EQ(Row(1, 0)->GetCheck(), R::kChecked);
    SendMessageW(popup_.GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
    PumpThroughServices();
    EXPECT_EQ(activated_, Row(1));
    // Typed letters search: "g" steps from the focus row to the next row starting with it.
    SendMessageW(popup_.GetHandle(), WM_CHAR, L'g', 0);
    PumpThroughServices();
    EXPECT_EQ(list_->FocusItem(), Row(1, 0));
    EXPECT_EQ(list_->TypeAheadText(), OvString(L"g"));
    // The type-ahead text runs out on timer 3004 after its pause.
    EXPECT_TRUE(PumpServicesUntil([this] { return list_->TypeAheadCounter() < 0; }, 5000));
}

TEST_F(ReportWindow, PaintingUsesTheSkinsTreeElementsAndCheckPictures)
{
    Fill(2, 2);
    list_->SetCheck(Row(0, 1), R::kUnchecked);
    list_->SetItemFlags(Row(1), OvReportCtrlItem::kDimmed, 0);
    list_->SetFocus();
    list_->Select(Row(1, 0));
    auto canvas = Draw();
    auto at = [&](OvReportCtrlItem* item, RECT R::RowParts::*part, int dx = 0, int dy = 0) {
        const POINT centre = Centre(item, part);
        return canvas->At(centre.x - 10 + dx, centre.y - 10 + dy);
    };
    const COLORREF accent = Hex(0x2F6FDB);   // the skin's ticked box
    EXPECT_TRUE(Near(at(Row(0, 0), &R::RowParts::check, -5, -5), accent, 40)) << std::hex << at(Row(0, 0), &R::RowParts::check, -5, -5);
    EXPECT_TRUE(Near(at(Row(0), &R::RowParts::check, -5, -5), accent, 40)) << "the grayed group's box";
    EXPECT_TRUE(Near(at(Row(0, 1), &R::RowParts::check), Hex(0xF8F9FA), 12)) << "the unticked box";
    // The selected row lies on the skin's "Tree" / "Selection"; others on its background.
    const RECT selected = list_->ItemRect(Row(1, 0));
    EXPECT_TRUE(Near(canvas->At(selected.right - 40, (selected.top + selected.bottom) / 2), Hex(0xDCE8FB), 12));
    const RECT plain = list_->ItemRect(Row(0, 0));
    EXPECT_EQ(canvas->At(plain.right - 40, (plain.top + plain.bottom) / 2), RGB(255, 255, 255));
    // The expand button is the skin's chevron: dark pixels in its area, none on its edge.
    const RECT button = Row(0)->ComputeParts(list_->ItemRect(Row(0))).button;
    int dark = 0;
    for (int y = button.top; y < button.bottom; ++y)
        for (int x = button.left; x < button.right; ++x)
            if (GetRValue(canvas->At(x, y)) < 140) ++dark;
    EXPECT_GT(dark, 6);
    // The frame in colour 3 (black: this description has none), the canvas covered everywhere.
    EXPECT_EQ(canvas->At(0, 100), RGB(0, 0, 0));
    EXPECT_EQ(canvas->At(150, 200), RGB(255, 255, 255));

    // Without the skin's elements: plain boxes and the 9 x 9 button in colour 26.
    LoadSkin(L"Sparse");
    auto plainCanvas = Draw();
    const int left = button.left + (button.right - button.left - 9) / 2;
    const int top = button.top + (button.bottom - button.top - 9) / 2;
    EXPECT_EQ(plainCanvas->At(left + 4, top + 4), RGB(255, 0, 0)) << "the minus of an expanded row";
    EXPECT_EQ(plainCanvas->At(left, top), RGB(255, 0, 0)) << "the box";
    EXPECT_NE(plainCanvas->At(left + 4, top + 2), RGB(255, 0, 0)) << "no plus line while expanded";

    // Without the skinned tree look: the section "List" (this skin has no "Selection" there) and the
    // toolkit's own colours.
    LoadSkin(L"Standard View");
    list_->SetOption(OvReportCtrlData::kSkinnedTree, false);
    auto listCanvas = Draw();
    EXPECT_TRUE(Near(listCanvas->At(selected.right - 40, (selected.top + selected.bottom) / 2), RGB(51, 122, 214), 2));
    EXPECT_TRUE(Near(listCanvas->At(plain.right - 40, (plain.top + plain.bottom) / 2), RGB(255, 255, 255), 2));
    // Alternating rows: odd rows on the alternate colour.
    list_->SetAlternateRows(true);
    auto stripes = Draw();
    const RECT odd = list_->ItemRect(Row(0, 0));   // display row 1
    EXPECT_TRUE(Near(stripes->At(odd.right - 40, (odd.top + odd.bottom) / 2), RGB(245, 247, 250), 2));
}

TEST_F(ReportWindow, BarsWheelAndMiddleButtonScrollTheView)
{
    Fill(6, 9);   // 60 rows
    PumpThroughServices();
    OvScrollbar* bar = list_->VerticalBar();
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_FALSE(list_->HorizontalBar()->IsVisible());
    EXPECT_EQ(bar->GetMaximum(), list_->ContentHeight() - 1);
    EXPECT_EQ(bar->GetPage(), list_->ViewHeight());
    const int row = list_->GetRowHeight();
    // The wheel over the rows: the bar's lines (rows) a notch.
    POINT at = {100, 100};
    ClientToScreen(popup_.GetHandle(), &at);
    SetCursorPos(at.x, at.y);
    SendMessageW(popup_.GetHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(at.x, at.y));
    PumpThroughServices();
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    EXPECT_EQ(list_->ScrollY(), static_cast<int>(lines) * row);
    EXPECT_EQ(bar->GetPosition(), list_->ScrollY());
    // The bar moved by its owner's user: the rows follow.
    bar->Step(OvScrollRules::kSecondArrow);
    EXPECT_EQ(list_->ScrollY(), static_cast<int>(lines + 1) * row);
    // Middle-button scrolling adds the helper's offsets, clamped to the bar's range.
    list_->MiddleScroll(0, 25);
    EXPECT_EQ(list_->ScrollY(), static_cast<int>(lines + 1) * row + 25);
    EXPECT_EQ(bar->GetPosition(), list_->ScrollY());
    list_->MiddleScroll(300, 1 << 20);
    EXPECT_EQ(list_->ScrollY(), bar->GetMaxPosition());
    EXPECT_EQ(list_->ScrollX(), 0) << "nothing to scroll across";
    list_->MiddleScroll(0, -(1 << 20));
    EXPECT_EQ(list_->ScrollY(), 0);
    // A middle press starts the helper (down only: nothing is wider than the view).
    SendMessageW(popup_.GetHandle(), WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(100, 100));
    PumpThroughServices();
    EXPECT_TRUE(list_->IsMiddleScrolling());
    HWND other = CreateWindowExW(0, L"STATIC", L"Other", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    SetCapture(other);
    PumpThroughServices();
    EXPECT_FALSE(list_->IsMiddleScrolling());
    ReleaseCapture();
    DestroyWindow(other);
    // Keys keep the focus row in view.
    list_->Select(Row(0));
    list_->ProcessKey(VK_END, false, false);
    EXPECT_EQ(list_->ScrollY(), list_->MaxScrollY());
    EXPECT_EQ(bar->GetPosition(), list_->ScrollY());
}

TEST_F(ReportWindow, BarsAreLeftOutUnderFortyUnitsAndEnlargedByTheSetting)
{
    Fill(6, 9);
    list_->Move(RECT{10, 10, 49, 230});   // 37 inside the frame
    EXPECT_FALSE(list_->VerticalBar()->IsVisible());
    list_->Move(RECT{10, 10, 52, 230});
    EXPECT_TRUE(list_->VerticalBar()->IsVisible());
    EXPECT_EQ(list_->VerticalBar()->Thickness(), 16);

    IOvSettingsSection* properties = GetSettingsSection(L"Properties");
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(properties->SetInt(L"List Enlarge Scrollbars", 1));
    auto* big = new GroupedReportCtrl;
    big->Create(&popup_, RECT{60, 10, 300, 230});
    popup_.AddChild(big);
    properties->SetInt(L"List Enlarge Scrollbars", 0);
    for (int i = 0; i < 40; ++i) big->InsertItem(nullptr, L"Row");
    big->UpdateLayout();
    EXPECT_EQ(big->VerticalBar()->Thickness(), 32);
    const RECT rows = big->RowsRect();
    EXPECT_EQ(rows.right, 240 - 1 - 32);
}

TEST_F(ReportWindow, TheFocusLeavingRaisesEvent1002)
{
    Fill(1, 2);
    list_->SetFocus();
    EXPECT_EQ(focusLeft_, 0);
    other_->SetFocus();
    EXPECT_EQ(focusLeft_, 1);
    list_->SetFocus();
    EXPECT_EQ(focusLeft_, 1);
}

TEST_F(ReportWindow, AnotherProcessReadsTheOutlineAndPressesARowByName)
{
    Fill(2, 2);
    list_->SetText(L"Types");
    list_->SetCheck(Row(1, 1), R::kUnchecked);
    list_->SetExpanded(Row(1), 0, false);
    list_->InsertItem(Row(0), L"Secret", R::kChecked);
    list_->SetItemFlags(Row(0, 2), OvReportCtrlItem::kHidden, 0);
    list_->SetFocus();
    list_->Select(Row(0, 1));
    PumpThroughServices();
    const ProgramResult tree = Helper(L"acc-tree");
    ASSERT_EQ(tree.exitCode, 0u) << tree.output.c_str();
    // role, name, value (the level), states of each outline item in order.
    std::vector<std::wstring> items;
    std::wstringstream lines(tree.output);
    std::wstring line;
    while (std::getline(lines, line)) {
        if (line.find(L"\toutline item\t") == std::wstring::npos) continue;
        std::vector<std::wstring> fields;
        std::wstringstream parts(line);
        std::wstring field;
        while (std::getline(parts, field, L'\t')) fields.push_back(field);
        ASSERT_GE(fields.size(), 5u);
        items.push_back(fields[2] + L"|" + fields[3] + L"|" + fields[4]);
    }
    const std::vector<std::wstring> expected = {
        L"G0|0|focusable,checked,expanded",
        L"G0.0|1|focusable,checked",
        L"G0.1|1|focused,focusable,checked,selected",
        L"G1|0|focusable,mixed,collapsed",
    };
    EXPECT_EQ(items, expected) << tree.output.c_str();
    EXPECT_NE(tree.output.find(L"\toutline\tTypes\t"), std::wstring::npos) << tree.output.c_str();

    const ProgramResult pressed = Helper(L"acc-do --name G0.0 --role \"outline item\"");
    EXPECT_EQ(pressed.exitCode, 0u) << pressed.output.c_str();
    PumpThroughServices();
    EXPECT_EQ(Row(0, 0)->GetCheck(), R::kUnchecked);
    EXPECT_EQ(Row(0)->GetCheck(), R::kGrayed);
    const ProgramResult group = Helper(L"acc-get --name G1 --role \"outline item\"");
    EXPECT_NE(group.output.find(L"mixed"), std::wstring::npos) << group.output.c_str();
    EXPECT_EQ(Helper(L"acc-do --name G1 --role \"outline item\"").exitCode, 0u);
    PumpThroughServices();
    EXPECT_EQ(Row(1, 1)->GetCheck(), R::kChecked);
    EXPECT_EQ(Helper(L"acc-get --name G1.0").exitCode, 1u) << "rows of a collapsed group are not shown";
}

TEST_F(ReportWindow, TheOutlinesRowsNavigateSelectAndHitTest)
{
    Fill(2, 2);   // G0 G0.0 G0.1 G1 G1.0 G1.1, then the two bars and the stump
    list_->SetFocus();
    list_->Select(Row(0, 1));
    OvAccessible* outline = new OvAccessible(list_);
    auto id = [](long value) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = value;
        return v;
    };
    long count = 0;
    ASSERT_EQ(outline->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 6 + 3);
    VARIANT end;
    ASSERT_EQ(outline->accNavigate(NAVDIR_FIRSTCHILD, id(CHILDID_SELF), &end), S_OK);
    EXPECT_EQ(end.lVal, 1);
    ASSERT_EQ(outline->accNavigate(NAVDIR_NEXT, id(3), &end), S_OK);
    EXPECT_EQ(end.lVal, 4);
    ASSERT_EQ(outline->accNavigate(NAVDIR_PREVIOUS, id(1), &end), S_FALSE);
    ASSERT_EQ(outline->accNavigate(NAVDIR_NEXT, id(6), &end), S_OK);
    EXPECT_EQ(end.lVal, 7) << "after the rows come the bars";
    BSTR name = nullptr;
    ASSERT_EQ(outline->get_accName(id(7), &name), S_OK);
    EXPECT_STREQ(name, L"Vertical");
    SysFreeString(name);
    IDispatch* object = nullptr;
    EXPECT_EQ(outline->get_accChild(id(2), &object), S_FALSE) << "rows are simple elements";
    VARIANT selection, focus;
    ASSERT_EQ(outline->get_accSelection(&selection), S_OK);
    EXPECT_EQ(selection.lVal, 3);
    ASSERT_EQ(outline->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.lVal, 3);
    // A row taken by a client: selected and focused; found again by its place on the screen.
    ASSERT_EQ(outline->accSelect(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, id(5)), S_OK);
    EXPECT_TRUE(Row(1, 0)->IsSelected());
    EXPECT_FALSE(Row(0, 1)->IsSelected());
    EXPECT_EQ(list_->FocusItem(), Row(1, 0));
    long left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(outline->accLocation(&left, &top, &width, &height, id(5)), S_OK);
    EXPECT_EQ(height, list_->GetRowHeight());
    VARIANT hit;
    ASSERT_EQ(outline->accHitTest(left + width / 2, top + height / 2, &hit), S_OK);
    EXPECT_EQ(hit.vt, VT_I4);
    EXPECT_EQ(hit.lVal, 5);
    // Rows named by their event identifiers resolve from the popup's object too.
    VARIANT eventId = id(Row(1, 0)->AccId());
    ASSERT_EQ(popup_.Accessible()->get_accName(eventId, &name), S_OK);
    EXPECT_STREQ(name, L"G1.0");
    SysFreeString(name);
    outline->Release();
}

}  // namespace
