/*
 * Implements the edit control on top of its text model: layout and vertical scrolling with a child
 * scrollbar, painting of text, selection and caret, caret blinking, keyboard navigation and
 * editing, mouse selection and dragging, link opening, clipboard and context-menu commands,
 * accessibility, and suggestions. Most geometry goes through EnsureLayout, which lays out the text
 * again only when the layout was invalidated or the width changed. For multi-line text it also
 * decides whether the bar is needed. Text and selection changes come back through OnTextChanged
 * and OnSelectionChanged, which invalidate, notify accessibility and fire callbacks. Handlers that
 * run callbacks or menus use delete probes and stop if the control was destroyed.
 */
#include "Toolkit/OvEditCtrl.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Toolkit/OvCompositeWnd.h"
#include "Toolkit/OvEditClipboard.h"
#include "Toolkit/OvEditSuggestion.h"
#include "Toolkit/OvScrollbar.h"
#include "Toolkit/OvWndDeleteProbe.h"

#include <oleacc.h>
#include <shellapi.h>

#include <algorithm>
#include <cwctype>

namespace {

std::function<bool(const wchar_t*)>& LinkOpener()
{
    // A single opener is shared by every edit control. It stays empty until SetLinkOpener sets
    // one, and while it is empty OpenLink uses the shell.
    static std::function<bool(const wchar_t*)> opener;
    return opener;
}

bool IsWordChar(wchar_t c)
{
    // Letters, digits, underscore and apostrophe count as word characters. So does any character
    // from U+00C0 up that is neither space nor punctuation, so accented letters join words even
    // where iswalnum rejects them.
    return std::iswalnum(c) || c == L'_' || c == L'\'' || (c >= 0x00C0 && !std::iswspace(c) && !std::iswpunct(c));
}

bool KeyDown(int key)
{
    // GetKeyState sets the high bit, which makes the value negative, while the key is down at the
    // time of the current message.
    return GetKeyState(key) < 0;
}

COLORREF Colour(int number, COLORREF fallback)
{
    OvProductInfo* product = GetProductInfo();
    // Gives the product colour with this number, or the fallback when there is no product info.
    return product ? product->GetColour(number) : fallback;
}

}  // namespace

OvEditCtrl::OvEditCtrl()
{
    tabStop_ = true;
}

OvEditCtrl::~OvEditCtrl()
{
    // The suggestion object is released explicitly, before the members and bases are destroyed.
    suggestion_.reset();
}

OvEditCtrl* OvEditCtrl::Add(OvCompositeWnd* parent, const RECT& rect, const wchar_t* text)
{
    auto* edit = new OvEditCtrl();
    edit->Create(parent, rect);
    parent->AddChild(edit);
    edit->SetText(text, kPlain);
    return edit;
}

bool OvEditCtrl::OnCreate()
{
    // Forces the first EnsureLayout to lay out the text.
    layoutValid_ = false;
    // The vertical bar: shown by the layout when the text is higher than the box.
    bar_ = new OvScrollbar(true, this);
    bar_->Create(this, RECT{0, 0, 0, 0});
    AddChild(bar_);
    // The bar starts hidden; after this, only SyncScrollBar's Show calls change its visibility.
    bar_->SetMode(OvScrollbar::kAlwaysShown);
    bar_->Show(false);
    return true;
}

void OvEditCtrl::OnDestroy()
{
    // An open suggestion popup is closed before the control goes away.
    if (suggestion_) suggestion_->Close();
    OvControlWnd::OnDestroy();
}

// Text

void OvEditCtrl::SetText(const wchar_t* text, int format)
{
    // Setting text is not typing, so OnTextChanged fires kTextChanged with 0 and leaves the
    // suggestions alone.
    typing_ = false;
    // Scrolling and the caret are reset only when SetTextAs reports that it applied the text.
    if (SetTextAs(text, format)) {
        scrollY_ = 0;
        scrollX_ = 0;
        // Typing continues an editable text; a read-only one is read from its start.
        if (Editable()) SetSelection(TextLength(), TextLength());
    }
}

void OvEditCtrl::OnTextChanged()
{
    // Any text change forces a new layout the next time geometry is needed.
    layoutValid_ = false;
    Invalidate();
    NotifyAccessibility(EVENT_OBJECT_VALUECHANGE);
    // The callbacks may destroy the control. Suggestions are updated only if it survived, and only
    // for typed changes.
    OvWndDeleteProbe probe(this);
    FireCallbacks(kTextChanged, typing_ ? 1 : 0);
    if (probe.Fired()) return;
    if (typing_) UpdateSuggestions();
}

void OvEditCtrl::OnSelectionChanged()
{
    // A selection change forgets the column kept for vertical moves; MoveCaret saves and restores
    // it around its own selection change.
    desiredX_ = -1;
    RestartCaretBlink();
    Invalidate();
    NotifyAccessibility(EVENT_OBJECT_TEXTSELECTIONCHANGED);
    // The caret's location change is reported against the host window, so accessibility clients
    // can follow the caret.
    if (HWND host = GetHostHandle()) NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, host, OBJID_CARET, CHILDID_SELF);
}

void OvEditCtrl::OnSettingsChanged()
{
    layoutValid_ = false;
    Invalidate();
}

// Layout and scrolling

RECT OvEditCtrl::TextRect()
{
    // The text has 4 scaled pixels of padding on each side, and stops half an indent short of a
    // shown bar. Example: client 200 wide, indent 4, bar 16: the bar's left edge is 183, so the
    // text's right edge is 181. The rectangle is never inverted.
    const int indent = Scale(4);
    RECT rect = GetClientRect();
    InflateRect(&rect, -indent, -indent);
    if (ScrollBarShown()) rect.right = ScrollBarRect().left - indent / 2;
    if (rect.right < rect.left) rect.right = rect.left;
    if (rect.bottom < rect.top) rect.bottom = rect.top;
    return rect;
}

bool OvEditCtrl::ScrollBarShown()
{
    // Only the layout decides whether the bar is shown, so this query runs the layout first.
    EnsureLayout();
    return barShown_;
}

int OvEditCtrl::ScrollBarWidth() const
{
    // Before the bar exists, a width of 16 scaled pixels is used.
    return bar_ ? bar_->Thickness() : Scale(16);
}

RECT OvEditCtrl::ScrollBarRect()
{
    const RECT client = GetClientRect();
    // The bar sits one pixel inside the client edge on the right, top and bottom.
    return {client.right - 1 - ScrollBarWidth(), client.top + 1, client.right - 1, client.bottom - 1};
}

void OvEditCtrl::SyncScrollBar()
{
    if (!bar_) return;
    // The range is 0 to the content height minus 1, in pixels. The page is the visible height, the
    // position is scrollY_, and the line step is the default line height.
    const BarState state = {barShown_, ScrollBarRect(), std::max(0, format_.Height() - 1), PageHeight(), scrollY_,
                            format_.DefaultLineHeight()};
    // Paint calls this every time, so nothing is sent when the state is unchanged since the last
    // sync.
    if (barSynced_ && state.shown == barState_.shown && EqualRect(&state.rect, &barState_.rect) &&
        state.maximum == barState_.maximum && state.page == barState_.page && state.position == barState_.position &&
        state.line == barState_.line)
        return;
    barSynced_ = true;
    barState_ = state;
    // A hidden bar is not updated. Its state still differs when it is shown again, so it is
    // updated then.
    if (barShown_) {
        bar_->Move(state.rect);
        bar_->SetScrollInfo(0, state.maximum, state.page, state.position);
        bar_->SetLineSize(state.line);
    }
    bar_->Show(barShown_);
}

bool OvEditCtrl::OnVScroll(UINT, int position, HWND)
{
    // The bar moved by the user: its position is the first visible pixel row.
    const int y = std::clamp(position, 0, ScrollMax());
    if (y != scrollY_) {
        scrollY_ = y;
        // barState_ is updated directly so the next SyncScrollBar does not send this position back
        // to the bar that just reported it.
        barState_.position = y;
        Invalidate();
        FireCallbacks(kScrolled, static_cast<WPARAM>(y));
    }
    return true;
}

bool OvEditCtrl::OverScrollBar(int x, int y)
{
    const RECT bar = ScrollBarRect();
    const POINT point = {x, y};
    return ScrollBarShown() && PtInRect(&bar, point);
}

void OvEditCtrl::EnsureLayout()
{
    const RECT client = GetClientRect();
    const int indent = Scale(4);
    const int full = client.right - client.left - 2 * indent;
    // The layout is kept while it is valid and the available width is unchanged.
    if (layoutValid_ && layoutWidth_ == full) return;
    layoutValid_ = true;
    layoutWidth_ = full;
    const int viewHeight = client.bottom - client.top - 2 * indent;
    barShown_ = false;
    if (!IsMultiLine()) {
        // Single-line text is laid out with width 0, never shows the bar and leaves scrollY_
        // unclamped.
        format_.Layout(Tokens(), Characters(), 0);
        return;
    }
    format_.Layout(Tokens(), Characters(), std::max(1, full));
    // This is done in two passes. The text is first wrapped at the full width; if it is taller
    // than the view, the bar is shown and the text is wrapped again at the narrower width.
    // Example: full 192, bar 16, indent 4 gives 192 - 16 - 2 = 174.
    if (format_.Height() > viewHeight) {
        barShown_ = true;
        const int narrower = full - ScrollBarWidth() - indent / 2;
        format_.Layout(Tokens(), Characters(), std::max(1, narrower));
    }
    // Keeps the scroll position within the new content. Example: content 500 high in a 200 view
    // allows 0 to 300.
    scrollY_ = std::clamp(scrollY_, 0, std::max(0, format_.Height() - viewHeight));
    SyncScrollBar();
}

OvEditCtrlTextDrawFormat& OvEditCtrl::Format()
{
    EnsureLayout();
    return format_;
}

int OvEditCtrl::LineHeight()
{
    return Format().DefaultLineHeight();
}

int OvEditCtrl::PageHeight() const
{
    const RECT client = GetClientRect();
    // The visible text height is the client height less the top and bottom padding, and it is
    // never negative.
    return std::max(0, static_cast<int>(client.bottom - client.top) - 2 * Scale(4));
}

int OvEditCtrl::ScrollMax()
{
    EnsureLayout();
    return std::max(0, format_.Height() - PageHeight());
}

void OvEditCtrl::SetScrollPos(int y)
{
    y = std::clamp(y, 0, ScrollMax());
    if (y == scrollY_) return;
    scrollY_ = y;
    // The bar is told directly and barState_ is updated to match, so SyncScrollBar does not send
    // the position again.
    if (bar_ && barShown_) {
        bar_->SetPosition(y);
        barState_.position = y;
    }
    Invalidate();
    FireCallbacks(kScrolled, static_cast<WPARAM>(y));
}

void OvEditCtrl::OnSizeChanged(int, int)
{
    // A new size forces a new layout on the next use.
    layoutValid_ = false;
}

int OvEditCtrl::PositionAt(int x, int y)
{
    const RECT text = TextRect();
    EnsureLayout();
    // Converts to layout coordinates by removing the text origin and adding the scroll offsets.
    // Single-line text uses y 0, so any vertical position hits its only line.
    int lineY = y - text.top + scrollY_;
    if (!IsMultiLine()) lineY = 0;
    return format_.PositionFromPoint(x - text.left + scrollX_, lineY);
}

RECT OvEditCtrl::CaretRect()
{
    EnsureLayout();
    const RECT text = TextRect();
    const int line = format_.LineOfPosition(Caret(), true);
    // When no line holds the caret, a caret of the default line height is placed at the text
    // origin.
    if (line < 0) {
        const int height = format_.DefaultLineHeight();
        return {text.left, text.top, text.left + 1, text.top + height};
    }
    const auto& info = format_.Lines()[line];
    const int x = text.left + format_.XOfPosition(line, Caret()) - scrollX_;
    int top = text.top + info.top - scrollY_;
    if (!IsMultiLine()) top = text.top + std::max(0, static_cast<int>(text.bottom - text.top) - info.height) / 2;
    // The caret is at least one pixel wide.
    return {x, top, x + std::max(1, Scale(1)), top + info.height};
}

void OvEditCtrl::EnsureCaretVisible()
{
    EnsureLayout();
    const RECT text = TextRect();
    const int line = format_.LineOfPosition(Caret(), true);
    if (line < 0) return;
    const auto& info = format_.Lines()[line];
    const int view = text.bottom - text.top;
    if (IsMultiLine()) {
        // Multi-line text scrolls only as far as needed to show the caret's whole line: up so its
        // top is the first visible row, or down so its bottom is the last.
        if (info.top < scrollY_) SetScrollPos(info.top);
        else if (info.top + info.height > scrollY_ + view) SetScrollPos(info.top + info.height - view);
    } else {
        const int x = format_.XOfPosition(line, Caret());
        const int width = text.right - text.left;
        const int before = scrollX_;
        // Single-line text scrolls a third of the width past the caret, so some text stays visible
        // around it. Example: width 150, caret x 400, scrollX_ 100: 400 > 249, so scrollX_ becomes
        // 400 - 150 + 50 = 300 and the caret shows at 100, two thirds of the way across.
        if (x < scrollX_) scrollX_ = std::max(0, x - width / 3);
        else if (x > scrollX_ + width - 1) scrollX_ = x - width + width / 3;
        if (scrollX_ != before) Invalidate();
    }
}

// Drawing

void OvEditCtrl::Paint(OvPaintContext& context)
{
    HDC dc = context.Dc();
    const RECT bounds = context.Bounds();
    IOvTextDrawing* drawing = GetImageTextDrawing();
    const bool enabled = IsEnabled(true);
    // The background and frame are drawn only when the text drawing service exists.
    if (drawing) drawing->Fill(dc, bounds, GetSysColor(COLOR_WINDOW), 255);
    if (DisplayFlag() && drawing) {
        // A focused control that is not static gets a blue frame in both colours. Any other
        // control uses product colours 3 and 2, with fixed fallbacks.
        const COLORREF frame = HasFocus() && GetMode() != kStatic ? RGB(64, 112, 192) : Colour(3, RGB(160, 168, 184));
        drawing->DrawFrame(dc, bounds, frame, HasFocus() && GetMode() != kStatic ? frame : Colour(2, RGB(216, 220, 228)));
    }
    EnsureLayout();
    const RECT text = TextRect();
    // The DC is saved so the clip to the text rectangle is undone before the children paint.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, text.left, text.top, text.right, text.bottom);
    int dy = text.top - scrollY_;
    // Single-line text is centred vertically by the same rule as CaretRect.
    if (!IsMultiLine() && !format_.Lines().empty())
        dy = text.top + std::max(0, static_cast<int>(text.bottom - text.top) - format_.Lines()[0].height) / 2;
    const COLORREF ink = enabled ? Colour(34, GetSysColor(COLOR_WINDOWTEXT)) : Colour(35, GetSysColor(COLOR_GRAYTEXT));
    const bool showSelection = GetMode() != kStatic;
    // Multi-line text draws only the rows from scrollY_ to scrollY_ plus the view height.
    // Single-line text passes 0 to 1 << 30, so its line is never left out. Static controls pass an
    // empty selection from 0 to 0.
    format_.Draw(dc, text.left - scrollX_, dy, IsMultiLine() ? scrollY_ : 0, IsMultiLine() ? scrollY_ + (text.bottom - text.top) : 1 << 30,
                 ink, Colour(36, RGB(32, 96, 192)), showSelection ? SelectionStart() : 0, showSelection ? SelectionEnd() : 0, HasFocus());
    // The caret is drawn only when the control has focus, is in the visible phase of its blink, is
    // not static and is enabled.
    if (HasFocus() && caretOn_ && GetMode() != kStatic && enabled) {
        const RECT caret = CaretRect();
        HBRUSH brush = CreateSolidBrush(ink);
        FillRect(dc, &caret, brush);
        DeleteObject(brush);
    }
    RestoreDC(dc, saved);
    // The bar is synced after layout so it matches what was drawn, and the children, the bar among
    // them, paint over the text.
    SyncScrollBar();
    PaintChildren(context);
}

// Caret

UINT OvEditCtrl::CaretBlinkInterval()
{
    wchar_t value[32] = {};
    // The size leaves out the last character of the zeroed buffer, so the value always ends in a
    // NUL even if the stored string lacks one.
    DWORD size = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    HKEY key = nullptr;
    int rate = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, KEY_READ, &key) == ERROR_SUCCESS) {
        if (RegQueryValueExW(key, L"CursorBlinkRate", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ)
            rate = _wtoi(value);
        RegCloseKey(key);
    }
    // A stored rate is clamped to 100–1000 ms. A missing, non-numeric, zero or negative value
    // gives 530 ms. Example: "1200" gives 1000, and "-1" gives 530.
    return rate >= 1 ? static_cast<UINT>(std::clamp(rate, 100, 1000)) : 530u;
}

void OvEditCtrl::RestartCaretBlink()
{
    // The caret is shown at once after any selection or focus change. The timer runs only while a
    // non-static control has focus.
    caretOn_ = true;
    if (HasFocus() && GetMode() != kStatic) SetTimer(kCaretTimer, CaretBlinkInterval());
}

void OvEditCtrl::OnTimer(UINT id)
{
    if (id == kCaretTimer) {
        caretOn_ = !caretOn_;
        // If focus was lost between ticks, the blinking stops and the caret stays hidden.
        if (!HasFocus()) {
            caretOn_ = false;
            KillTimer(kCaretTimer);
        }
        // Only the caret's rectangle is repainted.
        const RECT caret = CaretRect();
        Invalidate(&caret);
    } else if (id == kDragTimer && dragging_) {
        // Scrolls while the pointer is above or below the text during a drag.
        const RECT text = TextRect();
        int step = 0;
        // While a drag holds the pointer above or below the text, each 50 ms tick scrolls one line
        // and extends the selection to the point under the pointer.
        if (lastMouse_.y < text.top) step = -LineHeight();
        else if (lastMouse_.y >= text.bottom) step = LineHeight();
        if (step) {
            ScrollBy(step);
            SetSelection(Anchor(), PositionAt(lastMouse_.x, lastMouse_.y));
        }
    }
}

void OvEditCtrl::OnFocusChanged(bool gained)
{
    if (gained) {
        RestartCaretBlink();
    } else {
        KillTimer(kCaretTimer);
        caretOn_ = false;
        // Losing focus also closes the suggestion list.
        if (suggestion_) suggestion_->Close();
    }
    Invalidate();
}

// Keyboard

bool OvEditCtrl::WantsKey(UINT key, UINT)
{
    // Static controls take no keys. Otherwise the arrows and paging keys are always taken; Return
    // only with open suggestions or editable multi-line text; Escape only to close suggestions;
    // and Tab only when tabs are allowed and Ctrl is not held.
    if (GetMode() == kStatic) return false;
    switch (key) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
        return true;
    case VK_RETURN:
        return (suggestion_ && suggestion_->IsOpen()) || (Editable() && IsMultiLine());
    case VK_ESCAPE:
        return suggestion_ && suggestion_->IsOpen();
    case VK_TAB:
        return Editable() && TabsAllowed() && !KeyDown(VK_CONTROL);
    default:
        return false;
    }
}

int OvEditCtrl::WordStart(int position) const
{
    const OvString& text = Characters();
    while (position > 0 && IsWordChar(text[position - 1])) --position;
    return position;
}

int OvEditCtrl::WordEnd(int position) const
{
    const OvString& text = Characters();
    while (position < text.Length() && IsWordChar(text[position])) ++position;
    return position;
}

int OvEditCtrl::NextWordPosition(int position, int direction) const
{
    const OvString& text = Characters();
    const int length = text.Length();
    // Backward: skip non-word characters, then go to the start of the word. Forward: go to the end
    // of the current word, then past non-word characters but never past a line break. Example:
    // "ab, cd" from 0 goes to 2, then past ", " to 4; from 4 backward it returns to 0.
    if (direction < 0) {
        while (position > 0 && !IsWordChar(text[position - 1])) --position;
        return WordStart(position);
    }
    position = WordEnd(position);
    while (position < length && !IsWordChar(text[position]) && text[position] != L'\n') ++position;
    return position;
}

void OvEditCtrl::MoveCaret(int position, bool extend)
{
    // SetSelection resets desiredX_ through OnSelectionChanged. Saving and restoring it keeps the
    // column across repeated up and down moves.
    const int keepX = desiredX_;
    SetSelection(extend ? Anchor() : position, position);
    desiredX_ = keepX;
    EnsureCaretVisible();
}

void OvEditCtrl::VerticalMove(int lines, bool extend)
{
    EnsureLayout();
    const int line = format_.LineOfPosition(Caret(), true);
    if (line < 0) return;
    // The column is taken on the first vertical move and reused afterwards. Example: from x 120,
    // Down onto a short line lands at that line's end, and the next Down returns to x 120.
    if (desiredX_ < 0) desiredX_ = format_.XOfPosition(line, Caret());
    const int target = std::clamp(line + lines, 0, static_cast<int>(format_.Lines().size()) - 1);
    int position;
    // Up on the first line goes to the start of the text, and Down on the last line goes to its
    // end.
    if (target == line && lines < 0) position = 0;
    else if (target == line && lines > 0) position = TextLength();
    else position = format_.PositionFromPoint(desiredX_, format_.Lines()[target].top);
    MoveCaret(position, extend);
}

bool OvEditCtrl::OnKeyDown(UINT key, UINT)
{
    if (GetMode() == kStatic) return false;
    // Ctrl counts only without Alt, since AltGr reports Ctrl and Alt together.
    const bool ctrl = KeyDown(VK_CONTROL) && !KeyDown(VK_MENU);
    const bool shift = KeyDown(VK_SHIFT);
    const bool readOnly = !Editable();
    // An open suggestion list gets the first chance at every key.
    if (suggestion_ && suggestion_->IsOpen() && suggestion_->HandleKey(key)) return true;
    EnsureLayout();
    const int line = format_.LineOfPosition(Caret(), true);
    switch (key) {
    case VK_LEFT:
        // Ctrl moves by words. Without Shift, a selection collapses to its start. Otherwise the
        // caret steps back one character, or two over a surrogate pair.
        if (ctrl) MoveCaret(NextWordPosition(Caret(), -1), shift);
        else if (HasSelection() && !shift) MoveCaret(SelectionStart(), false);
        else MoveCaret(Caret() - (Caret() >= 2 && IS_LOW_SURROGATE(Characters()[Caret() - 1]) ? 2 : 1), shift);
        return true;
    case VK_RIGHT:
        // Ctrl moves by words. Without Shift, a selection collapses to its end. Otherwise the
        // caret steps forward one character, or two from a high surrogate.
        if (ctrl) MoveCaret(NextWordPosition(Caret(), 1), shift);
        else if (HasSelection() && !shift) MoveCaret(SelectionEnd(), false);
        else MoveCaret(Caret() + (IS_HIGH_SURROGATE(Characters().At(Caret())) ? 2 : 1), shift);
        return true;
    case VK_UP:
    case VK_DOWN: {
        const int direction = key == VK_UP ? -1 : 1;
        // Read-only text scrolls by a line instead of moving the caret, unless Shift extends the
        // selection.
        if (readOnly && !shift) ScrollBy(direction * LineHeight());
        else VerticalMove(direction, shift);
        return true;
    }
    case VK_PRIOR:
    case VK_NEXT: {
        const int direction = key == VK_PRIOR ? -1 : 1;
        const int page = std::max(LineHeight(), PageHeight() - LineHeight());
        if (readOnly && !shift) {
            ScrollBy(direction * page);
        } else {
            const int lines = std::max(1, page / std::max(1, LineHeight()));
            // The view scrolls a page and the caret then moves the same number of lines, so the
            // caret keeps its place in the view.
            ScrollBy(direction * page);
            VerticalMove(direction * lines, shift);
        }
        return true;
    }
    case VK_HOME:
        if (ctrl) MoveCaret(0, shift);
        else if (line >= 0) MoveCaret(format_.Lines()[line].start, shift);
        return true;
    case VK_END:
        if (ctrl) {
            MoveCaret(TextLength(), shift);
        } else if (line >= 0) {
            const auto& lines = format_.Lines();
            // When the next line starts exactly where this one ends, the line was wrapped. End
            // then stops one character short, so the caret stays on this line instead of jumping
            // to the start of the next.
            const bool wrapped = line + 1 < static_cast<int>(lines.size()) && lines[line + 1].start == lines[line].end;
            MoveCaret(wrapped && lines[line].end > lines[line].start ? lines[line].end - 1 : lines[line].end, shift);
        }
        return true;
    case VK_DELETE:
        // Shift+Delete cuts.
        if (shift) return Cut();
        if (!readOnly) {
            // Delete is not treated as typing, so it leaves suggestions alone. Backspace is, so
            // suggestions refresh as the word shrinks.
            typing_ = false;
            DeleteForward();
            EnsureCaretVisible();
        }
        return true;
    case VK_BACK:
        if (!readOnly) {
            typing_ = true;
            DeleteBackward();
            typing_ = false;
            EnsureCaretVisible();
        }
        return true;
    case VK_INSERT:
        // Ctrl+Insert copies and Shift+Insert pastes.
        if (ctrl) return Copy();
        if (shift) return Paste();
        return false;
    default:
        break;
    }
    // Letter shortcuts need Ctrl without Alt.
    if (!ctrl) return false;
    switch (key) {
    case 'A': SelectAll(); return true;
    case 'C': Copy(); return true;
    case 'X': Cut(); return true;
    case 'V': Paste(); return true;
    case 'Z': return RunMenuCommand(kMenuUndo);
    case 'Y': return RunMenuCommand(kMenuRedo);
    case 'B': return RunMenuCommand(kMenuBold);
    case 'I': return RunMenuCommand(kMenuItalic);
    case 'U': return RunMenuCommand(kMenuUnderline);
    default: return false;
    }
}

bool OvEditCtrl::OnChar(UINT character, UINT)
{
    if (!Editable()) return false;
    if (KeyDown(VK_CONTROL) && !KeyDown(VK_MENU)) return true;   // Ctrl shortcuts make control characters
    wchar_t text[2] = {static_cast<wchar_t>(character), 0};
    // Return inserts a '\n' only in multi-line text. In single-line text it returns false, leaving
    // the key to others.
    if (character == L'\r') {
        if (!IsMultiLine()) return false;
        text[0] = L'\n';
    } else if (character == L'\t') {
        if (!TabsAllowed()) return false;
    } else if (character < 0x20 || character == 0x7F) {
        // Other control characters and DEL are swallowed without inserting anything.
        return true;
    }
    // typing_ stays set during ReplaceSelection, so OnTextChanged reports typing and updates
    // suggestions. It is cleared afterwards only if the control survived.
    typing_ = true;
    OvWndDeleteProbe probe(this);
    ReplaceSelection(text, kPlain, true);
    if (probe.Fired()) return true;
    typing_ = false;
    EnsureCaretVisible();
    return true;
}

// Mouse

bool OvEditCtrl::OnLButtonDown(const OvMouseEvent& event)
{
    // A static control does not take focus; it only records the press so that a link click can be
    // recognised on release.
    if (GetMode() != kStatic) SetFocus();
    lastMouse_ = {event.x, event.y};
    if (OverScrollBar(event.x, event.y)) return true;   // the bar takes it
    const int position = PositionAt(event.x, event.y);
    pressPosition_ = position;
    dragMoved_ = false;
    if (GetMode() == kStatic) {
        dragging_ = false;
        return true;
    }
    // Shift+click extends the selection from the anchor.
    MoveCaret(position, (event.keys & MK_SHIFT) != 0);
    dragging_ = true;
    // Capture and the 50 ms timer keep a drag-selection going, and scrolling, while the pointer is
    // outside the text.
    SetCapture();
    SetTimer(kDragTimer, 50);
    return true;
}

bool OvEditCtrl::OnMouseMove(const OvMouseEvent& event)
{
    lastMouse_ = {event.x, event.y};
    if (dragging_) {
        const int position = PositionAt(event.x, event.y);
        // dragMoved_ tells a click from a drag, so that a drag never opens a link.
        if (position != pressPosition_) dragMoved_ = true;
        SetSelection(Anchor(), position);
        return true;
    }
    // The pointer: a hand over links, an I-beam over text (an arrow in a static control).
    if (OverScrollBar(event.x, event.y)) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    } else if (!LinkAt(event.x, event.y).IsEmpty() && !Editable()) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
    } else {
        SetCursor(LoadCursorW(nullptr, GetMode() == kStatic ? IDC_ARROW : IDC_IBEAM));
    }
    return true;
}

bool OvEditCtrl::OnLButtonUp(const OvMouseEvent& event)
{
    const bool wasDragging = dragging_;
    dragging_ = false;
    KillTimer(kDragTimer);
    ReleaseCapture();
    // A link opens on release only when the pointer never moved to another position while pressed.
    // In read-only text any click qualifies; in editable text the click needs Ctrl. A static
    // control qualifies without a drag.
    if ((wasDragging || GetMode() == kStatic) && !dragMoved_ && (!Editable() || (event.keys & MK_CONTROL))) {
        const OvString link = LinkAt(event.x, event.y);
        if (!link.IsEmpty()) {
            LRESULT result = 0;
            OvWndDeleteProbe probe(this);
            // The callbacks get the link first, in lParam. OpenLink runs only if none of them
            // handles it, and nothing runs if they destroyed the control.
            const bool handled = QueryCallbacks(kLinkClicked, 0, reinterpret_cast<LPARAM>(link.c_str()), result);
            if (probe.Fired()) return true;
            if (!handled) OpenLink(link);
        }
    }
    return true;
}

bool OvEditCtrl::OnCaptureChanged(HWND)
{
    // Losing capture to anyone else ends a drag.
    dragging_ = false;
    KillTimer(kDragTimer);
    return false;
}

bool OvEditCtrl::OnMouseWheel(const OvMouseEvent& event)
{
    if (!IsMultiLine()) return false;
    if (OverScrollBar(event.x, event.y)) return true;   // the bar scrolls and tells us
    UINT lines = 3;
    // If the query fails, the value stays at 3 lines.
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    if (lines == WHEEL_PAGESCROLL) {
        // Page mode divides first, so a delta below WHEEL_DELTA scrolls nothing. Line mode
        // multiplies first: a delta of 120 with 3 lines of 16 pixels gives -120 * 3 * 16 / 120 =
        // -48, which scrolls 48 pixels up.
        ScrollBy(-event.wheelDelta / WHEEL_DELTA * PageHeight());
    } else {
        ScrollBy(-event.wheelDelta * static_cast<int>(lines) * LineHeight() / WHEEL_DELTA);
    }
    return true;
}

void OvEditCtrl::OnLeftDoubleClick(int x, int y)
{
    if (GetMode() == kStatic) return;
    const int position = PositionAt(x, y);
    int from = WordStart(position);
    int to = WordEnd(position);
    // A double-click between words selects the single character after the point.
    if (from == to && to < TextLength()) ++to;
    SetSelection(from, to);
    dragging_ = false;
}

void OvEditCtrl::OnLeftTripleClick(int x, int y)
{
    if (GetMode() == kStatic) return;
    const int position = PositionAt(x, y);
    const OvString& text = Characters();
    int from = position;
    int to = position;
    while (from > 0 && text[from - 1] != L'\n') --from;
    while (to < text.Length() && text[to] != L'\n') ++to;
    // Selects the whole logical line around the point, up to but not including the '\n'. Wrapped
    // rows of one logical line count as one line.
    SetSelection(from, to);
    dragging_ = false;
}

OvString OvEditCtrl::LinkAt(int x, int y)
{
    EnsureLayout();
    const RECT text = TextRect();
    const int lineY = IsMultiLine() ? y - text.top + scrollY_ : 0;
    const int index = format_.LineAtY(lineY);
    if (index < 0) return OvString();
    const auto& line = format_.Lines()[index];
    // The point must lie within the vertical extent of the line that was found.
    if (lineY < line.top || lineY >= line.top + line.height) return OvString();
    const int lx = x - text.left + scrollX_;
    // Returns the link of the style of the piece under x; styles without a link give an empty
    // string.
    for (const OvEditCtrlTextDrawPiece& piece : line.pieces)
        if (lx >= piece.x && lx < piece.x + piece.width) return format_.Styles()[piece.style].link;
    return OvString();
}

void OvEditCtrl::SetLinkOpener(std::function<bool(const wchar_t*)> opener)
{
    LinkOpener() = std::move(opener);
}

bool OvEditCtrl::OpenLink(const wchar_t* target)
{
    // A registered opener takes every link; otherwise the shell opens it.
    if (LinkOpener()) {
        OvLogReport(L"OvEditCtrl::OpenLink", L"Link %s handed to the program runner", target);
        return LinkOpener()(target);
    }
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOWNORMAL);
    const int code = static_cast<int>(reinterpret_cast<INT_PTR>(result));
    // ShellExecute returns a value above 32 on success; smaller values are error codes.
    if (code > 32)
        OvLogReport(L"OvEditCtrl::OpenLink", L"Opened %s", target);
    else
        OvLogReport(L"OvEditCtrl::OpenLink", L"Could not open %s: ShellExecute gave %d", target, code);
    return code > 32;
}

// Clipboard and commands

bool OvEditCtrl::Copy()
{
    if (GetMode() == kStatic || !HasSelection()) return false;
    // Both a plain and an HTML form of the selection go on the clipboard, so each program can take
    // the form it reads.
    const OvString plain = GetRange(SelectionStart(), SelectionEnd(), kPlain);
    const OvString html = GetRange(SelectionStart(), SelectionEnd(), kHtml);
    return OvEditClipboard::Put(GetHostHandle(), plain, html);
}

bool OvEditCtrl::Cut()
{
    // Nothing is deleted unless the copy succeeded.
    if (!Editable() || !HasSelection() || !Copy()) return false;
    DeleteBackward();
    EnsureCaretVisible();
    return true;
}

bool OvEditCtrl::Paste()
{
    if (!Editable()) return false;
    OvString text;
    // HTML controls take the HTML fragment when one is present and fall back to plain text.
    if (IsHtml() && OvEditClipboard::GetHtml(GetHostHandle(), text)) {
        ReplaceSelection(text, kHtml);
    } else if (OvEditClipboard::GetPlain(GetHostHandle(), text)) {
        ReplaceSelection(text, kPlain);
    } else {
        return false;
    }
    EnsureCaretVisible();
    return true;
}

void OvEditCtrl::SelectAll()
{
    if (GetMode() == kStatic) return;
    SetSelection(0, TextLength());
}

std::vector<std::pair<int, OvString>> OvEditCtrl::ContextMenuEntries() const
{
    std::vector<std::pair<int, OvString>> entries;
    const bool editable = GetMode() == kEditable;
    auto add = [&](int command, const wchar_t* text, const wchar_t* key = nullptr) {
        OvString entry = TranslateText(text);
        if (key) {
            OvString shortcut;
            // The shortcut template's %s becomes "Ctrl", giving for example "Cut\tCtrl+X". The tab
            // places the shortcut in the menu's right-hand column.
            shortcut.Format(key, L"Ctrl");
            entry += L"\t";
            entry += shortcut;
        }
        entries.emplace_back(command, entry);
    };
    if (editable && IsHtml()) {
        add(kMenuBold, L"Bold");
        add(kMenuItalic, L"Italic");
        add(kMenuUnderline, L"Underline");
        add(kMenuSmall, L"Small");
        add(kMenuMedium, L"Medium");
        add(kMenuLarge, L"Large");
        add(kMenuBlack, L"Black");
        add(kMenuRed, L"Red");
        add(kMenuGreen, L"Green");
        add(kMenuBlue, L"Blue");
    }
    if (editable) add(kMenuCut, L"Cut", L"%s+X");
    add(kMenuCopy, L"Copy", L"%s+C");
    if (editable) {
        add(kMenuPaste, L"Paste", L"%s+V");
        // Delete gets the fixed shortcut Del instead of a Ctrl combination.
        entries.emplace_back(kMenuDelete, TranslateText(L"Delete") + L"\tDel");
        add(kMenuUndo, L"Undo", L"%s+Z");
        add(kMenuRedo, L"Redo", L"%s+Y");
    }
    add(kMenuSelectAll, L"Select All");
    return entries;
}

bool OvEditCtrl::RunMenuCommand(int command)
{
    const bool editable = Editable();
    switch (command) {
    case kMenuCopy: return Copy();
    case kMenuSelectAll: SelectAll(); return GetMode() != kStatic;
    case kMenuCut: return Cut();
    case kMenuPaste: return Paste();
    case kMenuDelete: return editable && HasSelection() && DeleteBackward();
    case kMenuUndo: return editable && Undo();
    case kMenuRedo: return editable && Redo();
    default: break;
    }
    // Formatting commands are looked up by their offset from kMenuBold. The range check keeps that
    // offset within the ten entries; for example, kMenuBold + 2 selects the third entry,
    // kUnderline.
    if (!editable || !IsHtml() || command < kMenuBold || command > kMenuBlue) return false;
    static const int kCommands[] = {kBold, kItalic, kUnderline, kSizeSmall, kSizeMedium, kSizeLarge,
                                    kColourBlack, kColourRed, kColourGreen, kColourBlue};
    return ApplyCommand(kCommands[command - kMenuBold]);
}

void OvEditCtrl::OnRightClick(int x, int y)
{
    HWND host = GetHostHandle();
    if (!host || GetMode() == kStatic) return;
    const std::vector<std::pair<int, OvString>> entries = ContextMenuEntries();
    HMENU menu = CreatePopupMenu();
    int previousGroup = -1;
    for (const auto& entry : entries) {
        // Entries are grouped by command number: below kMenuSmall, below kMenuBlack, below
        // kMenuCut, and the rest. A separator goes wherever the group changes.
        const int group = entry.first < kMenuSmall ? 0 : entry.first < kMenuBlack ? 1 : entry.first < kMenuCut ? 2 : 3;
        if (previousGroup >= 0 && group != previousGroup) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        previousGroup = group;
        UINT flags = MF_STRING;
        // Commands that need a selection, or something to undo or redo, are greyed out when there
        // is none.
        if ((entry.first == kMenuCopy || entry.first == kMenuCut || entry.first == kMenuDelete) && !HasSelection())
            flags |= MF_GRAYED;
        if (entry.first == kMenuUndo && !CanUndo()) flags |= MF_GRAYED;
        if (entry.first == kMenuRedo && !CanRedo()) flags |= MF_GRAYED;
        AppendMenuW(menu, flags, static_cast<UINT_PTR>(entry.first), entry.second);
    }
    POINT point = {x, y};
    ClientToScreen(point);
    OvWndDeleteProbe probe(this);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending a command, and 0 means
    // the menu was dismissed.
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, point.x, point.y, 0, host, nullptr);
    DestroyMenu(menu);
    // The command runs only if the control survived the modal menu loop.
    if (!probe.Fired() && chosen > 0) RunMenuCommand(chosen);
}

// Accessibility

long OvEditCtrl::AccRole() const
{
    // A static control reports the static-text role.
    return GetMode() == kStatic ? ROLE_SYSTEM_STATICTEXT : ROLE_SYSTEM_TEXT;
}

long OvEditCtrl::AccState() const
{
    long state = OvControlWnd::AccState();
    // Anything not fully editable, static controls included, reports read-only.
    if (GetMode() != kEditable) state |= STATE_SYSTEM_READONLY;
    return state;
}

// Suggestions

void OvEditCtrl::SetSuggestionEntries(std::function<OvStringArray()> provider, const wchar_t* title)
{
    // The suggestion object is created the first time a provider is set.
    if (!suggestion_) suggestion_ = std::make_unique<OvEditSuggestion>(this);
    suggestion_->SetEntries(std::move(provider), title);
}

void OvEditCtrl::UpdateSuggestions()
{
    // Suggestions follow the plain text, and only while the control is editable and has focus.
    if (suggestion_ && Editable() && HasFocus()) suggestion_->Update(GetTextAs(kPlain));
}
