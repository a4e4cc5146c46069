// The edit control in a popup: layout and wrapping, scrolling by keys, wheel and scroll bar,
// selection by mouse and keys, copying to the clipboard, the read-only rules, the caret blink
// rate and what screen readers are told.

#include "Tests/Support/Canvas.h"
#include "Tests/Unit/Toolkit/ToolkitWindows.h"
#include "Toolkit/OvEditClipboard.h"
#include "Toolkit/OvEditCtrl.h"
#include "Toolkit/OvScrollbar.h"

#include <oleacc.h>

namespace {

// Builds the given number of numbered lines, each ending in "\r\n" and long enough to wrap in the
// box, so the text is taller than the control.
OvString LongText(int lines)
{
    OvString text;
    for (int i = 1; i <= lines; ++i) {
        OvString line;
        line.Format(L"Line %d of the licence: the user may read, scroll and copy this text.\r\n", i);
        text += line;
    }
    return text;
}

// Each test gets a 400 by 300 popup holding one read-only, multi-line edit control at
// (10,10)-(310,210), filled with 200 such lines.
class EditCtrlWindow : public ToolkitWindowTest {
protected:
    void SetUp() override
    {
        ToolkitWindowTest::SetUp();
        // If the base setup failed, creating the popup is skipped.
        if (HasFatalFailure()) return;
        // The callback runs while the popup is created, so edit_ is set once CreatePopup returns.
        popup_.onCreate = [this](TestPopup& p) {
            edit_ = OvEditCtrl::Add(&p, RECT{10, 10, 310, 210});
            edit_->SetMultiLine(true);
            edit_->SetMode(OvEditCtrl::kReadOnly);
            edit_->SetText(LongText(200), OvEditCtrl::kPlain);
        };
        ASSERT_TRUE(popup_.CreatePopup(nullptr, 400, 300, true, true));
        PumpThroughServices();
    }
    void TearDown() override
    {
        // The popup is destroyed before the base teardown runs.
        popup_.Destroy();
        ToolkitWindowTest::TearDown();
    }
    // A mouse event to the popup at a point of the edit control.
    void Mouse(UINT message, int x, int y, UINT keys = 0, int wheel = 0)
    {
        OvMouseEvent event;
        event.message = message;
        event.x = x + edit_->GetRect().left;
        event.y = y + edit_->GetRect().top;
        event.keys = keys;
        event.wheelDelta = wheel;
        popup_.DispatchMouse(event);
    }
    // Point in control coordinates at a text position: the line's left edge plus the position's x,
    // and the line's vertical middle less the scroll offset, ready to pass to Mouse().
    POINT PointOf(int position)
    {
        OvEditCtrlTextDrawFormat& format = edit_->Format();
        const int line = format.LineOfPosition(position);
        const RECT text = edit_->TextRect();
        return {text.left + format.XOfPosition(line, position),
                text.top + format.Lines()[line].top - edit_->ScrollPos() + format.Lines()[line].height / 2};
    }

    TestPopup popup_;
    OvEditCtrl* edit_ = nullptr;
};

TEST_F(EditCtrlWindow, LongTextWrapsWithinTheBoxAndShowsAScrollBar)
{
    OvEditCtrlTextDrawFormat& format = edit_->Format();
    const RECT text = edit_->TextRect();
    ASSERT_TRUE(edit_->ScrollBarShown());
    // The text area ends left of the scroll bar.
    EXPECT_LT(text.right, edit_->ScrollBarRect().left + 1);
    EXPECT_GT(static_cast<int>(format.Lines().size()), 200);   // lines wrapped
    for (const auto& line : format.Lines()) EXPECT_LE(line.width, text.right - text.left + 8);
    // The scroll range is the content height less one page.
    EXPECT_EQ(edit_->ScrollMax(), format.Height() - edit_->PageHeight());
    // Every character is on exactly one line, in order.
    int expected = 0;
    for (const auto& line : format.Lines()) {
        EXPECT_EQ(line.start, expected);
        // The next line starts where this one ended, or one later if it ended on a stored '\n',
        // which belongs to no line.
        expected = line.end + (line.end < edit_->TextLength() && edit_->Characters()[line.end] == L'\n' ? 1 : 0);
    }
    EXPECT_EQ(expected, edit_->TextLength());
}

TEST_F(EditCtrlWindow, KeysWheelAndScrollBarScroll)
{
    const int line = edit_->LineHeight();
    // The arrow keys scroll this read-only box by one line height per press.
    edit_->OnKeyDown(VK_DOWN, 0);
    EXPECT_EQ(edit_->ScrollPos(), line);
    edit_->OnKeyDown(VK_NEXT, 0);
    EXPECT_EQ(edit_->ScrollPos(), line + edit_->PageHeight() - line);
    edit_->OnKeyDown(VK_PRIOR, 0);
    edit_->OnKeyDown(VK_UP, 0);
    EXPECT_EQ(edit_->ScrollPos(), 0);
    // One notch down (a negative delta) scrolls by the system's wheel-lines setting times the line
    // height.
    Mouse(WM_MOUSEWHEEL, 50, 50, 0, -WHEEL_DELTA);
    // If the query fails, 3 is kept.
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    EXPECT_EQ(edit_->ScrollPos(), static_cast<int>(lines) * line);
    // Two notches up would pass the top, so the position stops at 0.
    Mouse(WM_MOUSEWHEEL, 50, 50, 0, 2 * WHEEL_DELTA);
    EXPECT_EQ(edit_->ScrollPos(), 0);
    // A press on the bar's track below the thumb pages down; dragging the thumb to the bottom
    // reaches the end.
    const RECT bar = edit_->ScrollBarRect();
    const int x = (bar.left + bar.right) / 2;
    const OvScrollRules::Geometry track = edit_->ScrollBar()->GetGeometry();
    // Two pixels above the end of the track, which lies below the thumb while the view is at the
    // top.
    const int below = bar.top + track.trackStart + track.trackLength - 2;
    Mouse(WM_LBUTTONDOWN, x, below, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, x, below);
    EXPECT_EQ(edit_->ScrollPos(), edit_->PageHeight());
    // The bar's arrow steps a line.
    Mouse(WM_LBUTTONDOWN, x, bar.bottom - 3, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, x, bar.bottom - 3);
    EXPECT_EQ(edit_->ScrollPos(), edit_->PageHeight() + line);
    const OvScrollRules::Geometry geometry = edit_->ScrollBar()->GetGeometry();
    // Pressing the middle of the thumb and dragging far below the bar clamps the position to
    // ScrollMax.
    Mouse(WM_LBUTTONDOWN, x, bar.top + geometry.handleStart + geometry.handleLength / 2, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, x, bar.bottom + 50, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, x, bar.bottom + 50);
    EXPECT_EQ(edit_->ScrollPos(), edit_->ScrollMax());
    // Ctrl+Home would need the real key state; the caret at the start brings the view back.
    edit_->SetSelection(0, 0);
    // Left at position 0 cannot move the caret, but it still scrolls the caret into view.
    edit_->OnKeyDown(VK_LEFT, 0);
    EXPECT_EQ(edit_->ScrollPos(), 0);
}

TEST_F(EditCtrlWindow, MouseDragSelectsAndCopyPutsPlainTextAndHtmlOnTheClipboard)
{
    const POINT from = PointOf(5);
    const POINT to = PointOf(11);
    Mouse(WM_LBUTTONDOWN, from.x, from.y, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, to.x, to.y);
    EXPECT_EQ(edit_->SelectionStart(), 5);
    EXPECT_EQ(edit_->SelectionEnd(), 11);
    // Pressing in the box gives it the focus.
    EXPECT_TRUE(edit_->HasFocus());
    ASSERT_TRUE(edit_->Copy());
    OvString plain;
    ASSERT_TRUE(OvEditClipboard::GetPlain(popup_.GetHandle(), plain));
    EXPECT_STREQ(plain.c_str(), L"1 of t");
    OvString html;
    ASSERT_TRUE(OvEditClipboard::GetHtml(popup_.GetHandle(), html));
    // The HTML read back starts with the same leading "\r\n" as in the clipboard block test.
    EXPECT_STREQ(html.c_str(), L"\r\n1 of t");
    // Across a line end the plain text has "\r\n" and the HTML "<br />".
    edit_->SetSelection(60, 80);
    ASSERT_TRUE(edit_->Copy());
    ASSERT_TRUE(OvEditClipboard::GetPlain(popup_.GetHandle(), plain));
    EXPECT_NE(plain.Find(L"text.\r\nLine 2"), -1) << plain.c_str();
    ASSERT_TRUE(OvEditClipboard::GetHtml(popup_.GetHandle(), html));
    EXPECT_NE(html.Find(L"text.<br />Line 2"), -1) << html.c_str();
}

TEST_F(EditCtrlWindow, ReadOnlyBoxTakesNoTypingAndOffersOnlyCopyAndSelectAll)
{
    const OvString before = edit_->GetText(OvEditCtrl::kPlain);
    edit_->SetFocus();
    // None of these typing keys change a read-only text.
    edit_->OnChar(L'x', 0);
    edit_->OnKeyDown(VK_DELETE, 0);
    edit_->OnKeyDown(VK_BACK, 0);
    EXPECT_FALSE(edit_->Paste());
    EXPECT_FALSE(edit_->RunMenuCommand(OvEditCtrl::kMenuUndo));
    EXPECT_TRUE(edit_->GetText(OvEditCtrl::kPlain) == before);
    const auto entries = edit_->ContextMenuEntries();
    // A read-only box offers only Copy and Select All.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0].second.c_str(), L"Copy\tCtrl+C");
    EXPECT_STREQ(entries[1].second.c_str(), L"Select All");
    // Editable HTML text offers the formatting entries first, in their order.
    edit_->SetMode(OvEditCtrl::kEditable);
    edit_->SetHtml(true);
    std::vector<OvString> texts;
    for (const auto& entry : edit_->ContextMenuEntries()) texts.push_back(entry.second);
    // Seventeen entries: formatting first, then editing, then Select All.
    const wchar_t* expected[] = {L"Bold", L"Italic", L"Underline", L"Small", L"Medium", L"Large", L"Black", L"Red",
                                 L"Green", L"Blue", L"Cut\tCtrl+X", L"Copy\tCtrl+C", L"Paste\tCtrl+V",
                                 L"Delete\tDel", L"Undo\tCtrl+Z", L"Redo\tCtrl+Y", L"Select All"};
    ASSERT_EQ(texts.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_STREQ(texts[i].c_str(), expected[i]);
}

TEST_F(EditCtrlWindow, EditableBoxTypesDeletesAndUndoes)
{
    edit_->SetMode(OvEditCtrl::kEditable);
    edit_->SetText(L"", OvEditCtrl::kPlain);
    edit_->SetFocus();
    // Typing '\r' inserts a line break, which reads back as "\r\n".
    for (wchar_t c : std::wstring(L"Hello\rworld")) edit_->OnChar(c, 0);
    EXPECT_STREQ(edit_->GetText(OvEditCtrl::kPlain).c_str(), L"Hello\r\nworld");
    edit_->OnKeyDown(VK_BACK, 0);
    EXPECT_STREQ(edit_->GetText(OvEditCtrl::kPlain).c_str(), L"Hello\r\nworl");
    // Home moves to the start of the second line, so Delete removes 'w'.
    edit_->OnKeyDown(VK_HOME, 0);
    edit_->OnKeyDown(VK_DELETE, 0);
    EXPECT_STREQ(edit_->GetText(OvEditCtrl::kPlain).c_str(), L"Hello\r\norl");
    edit_->OnKeyDown(VK_UP, 0);   // the caret goes up a line, keeping its column
    EXPECT_EQ(edit_->Caret(), 0);
    // Undo reverses only the Delete and restores 'w'.
    ASSERT_TRUE(edit_->RunMenuCommand(OvEditCtrl::kMenuUndo));
    EXPECT_STREQ(edit_->GetText(OvEditCtrl::kPlain).c_str(), L"Hello\r\nworl");
    // A single-line box turns Enter into nothing and keeps one line.
    edit_->SetMultiLine(false);
    edit_->SetText(L"one", OvEditCtrl::kPlain);
    edit_->SetSelection(3, 3);
    // OnChar returns false when it inserts nothing.
    EXPECT_FALSE(edit_->OnChar(L'\r', 0));
    EXPECT_STREQ(edit_->GetText(OvEditCtrl::kPlain).c_str(), L"one");
}

TEST_F(EditCtrlWindow, ScreenReadersGetTheTextAsValueAndTheRole)
{
    edit_->SetAccessibleName(L"Licence");
    IAccessible* root = nullptr;
    // Asks for the accessible object of the popup's client area.
    ASSERT_EQ(AccessibleObjectFromWindow(popup_.GetHandle(), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(&root)),
              S_OK);
    // Child id 1 addresses the edit control, the one control the popup holds.
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = 1;
    BSTR name = nullptr;
    ASSERT_EQ(root->get_accName(child, &name), S_OK);
    EXPECT_STREQ(name, L"Licence");
    SysFreeString(name);
    BSTR value = nullptr;
    ASSERT_EQ(root->get_accValue(child, &value), S_OK);
    // The value is the plain text, with its line breaks as "\r\n".
    EXPECT_STREQ(value, edit_->GetText(OvEditCtrl::kPlain).c_str());
    SysFreeString(value);
    VARIANT role;
    ASSERT_EQ(root->get_accRole(child, &role), S_OK);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_TEXT);
    VARIANT state;
    ASSERT_EQ(root->get_accState(child, &state), S_OK);
    // The read-only state follows the mode and is reported anew after SetMode.
    EXPECT_TRUE(state.lVal & STATE_SYSTEM_READONLY);
    edit_->SetMode(OvEditCtrl::kEditable);
    ASSERT_EQ(root->get_accState(child, &state), S_OK);
    EXPECT_FALSE(state.lVal & STATE_SYSTEM_READONLY);
    root->Release();
}

TEST_F(EditCtrlWindow, DrawsTheVisibleLinesAndTheSelection)
{
    const SIZE size = {400, 300};
    Canvas canvas(size.cx, size.cy);
    edit_->SetSelection(0, 4);
    // Paints the whole popup into a 400 by 300 canvas.
    OvPaintContext context(canvas.Dc(), RECT{0, 0, size.cx, size.cy}, size);
    popup_.Paint(context);
    const RECT text = edit_->TextRect();
    const RECT box = edit_->GetRect();
    // The selection's highlight at the start of the first line.
    const COLORREF highlight = GetSysColor(COLOR_BTNFACE);   // not focused
    bool found = false;
    // Scans ten pixels from the text's left edge, three pixels below the top of the text area,
    // where the first line's selection lies.
    for (int x = box.left + text.left; x < box.left + text.left + 10 && !found; ++x)
        found = canvas.At(x, box.top + text.top + 3) == highlight;
    EXPECT_TRUE(found);
    // Some dark text pixels in the box, none below it.
    int dark = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; x += 2) dark += GetRValue(canvas.At(x, y)) < 100;
    EXPECT_GT(dark, 100);
    // Twenty pixels below the box every pixel is light, so drawing stays inside the control.
    for (int x = box.left; x < box.right; ++x) EXPECT_GT(GetRValue(canvas.At(x, box.bottom + 20)), 200);
}

TEST(EditCtrlCaret, BlinkRateComesFromTheUsersSettingWithinItsLimits)
{
    HKEY key = nullptr;
    // RegCreateKeyExW also opens the key if it already exists.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    wchar_t saved[32] = {};
    DWORD size = sizeof saved;
    // The user's value is saved so it can be put back after the cases.
    const bool had = RegQueryValueExW(key, L"CursorBlinkRate", nullptr, nullptr, reinterpret_cast<BYTE*>(saved), &size) == ERROR_SUCCESS;
    const struct {
        const wchar_t* value;
        UINT interval;
    } cases[] = {{L"50", 100}, {L"250", 250}, {L"2000", 1000}, {L"-1", 530}, {L"0", 530}, {L"x", 530}, {nullptr, 530}};
    for (const auto& c : cases) {
        if (c.value)
            RegSetValueExW(key, L"CursorBlinkRate", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.value),
                           static_cast<DWORD>((wcslen(c.value) + 1) * sizeof(wchar_t)));
        else
            RegDeleteValueW(key, L"CursorBlinkRate");
        // Each case writes its value first, so CaretBlinkInterval must read the setting on every
        // call.
        EXPECT_EQ(OvEditCtrl::CaretBlinkInterval(), c.interval) << (c.value ? c.value : L"(none)");
    }
    // The saved value goes back with its original byte size, or the value is deleted if there was
    // none.
    if (had)
        RegSetValueExW(key, L"CursorBlinkRate", 0, REG_SZ, reinterpret_cast<const BYTE*>(saved), size);
    else
        RegDeleteValueW(key, L"CursorBlinkRate");
    RegCloseKey(key);
}

}  // namespace
