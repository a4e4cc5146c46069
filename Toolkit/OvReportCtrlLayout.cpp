/*
 * Keeps the shown rows of the item tree as a cached list with the top of each row, rebuilt lazily
 * after a row change, and turns it into rectangles, hit-tests and scroll limits for a view whose
 * size and scroll position are set from outside. The cache is filled on first use by RowCount,
 * which every index-based query calls before touching rows_ or tops_. Keyboard and type-ahead
 * input go through the data's selection, focus, expansion and check operations, then scroll the
 * target into view with EnsureRowVisible. OnScrollChanged fires only when the clamped scroll
 * position actually moves.
 */
#include "Toolkit/OvReportCtrlLayout.h"

#include "Core/Text/OvStringSearch.h"

#include <algorithm>

void OvReportCtrlLayout::SetViewSize(int width, int height)
{
    // Negative sizes become 0; the scroll position is then reapplied so it is clamped to the new
    // maximum.
    viewWidth_ = std::max(0, width);
    viewHeight_ = std::max(0, height);
    SetScrollPos(scrollX_, scrollY_);
}

void OvReportCtrlLayout::SetRowHeight(int height)
{
    // Non-positive or unchanged heights are ignored; a new height invalidates the cached tops.
    if (height <= 0 || height == rowHeight_) return;
    rowHeight_ = height;
    rowsValid_ = false;
}

int OvReportCtrlLayout::MaxScrollX()
{
    // 0 when the content fits in the view, so the clamp range never inverts.
    return std::max(0, contentWidth_ - viewWidth_);
}

int OvReportCtrlLayout::MaxScrollY()
{
    return std::max(0, ContentHeight() - viewHeight_);
}

bool OvReportCtrlLayout::SetScrollPos(int x, int y)
{
    x = std::clamp(x, 0, MaxScrollX());
    y = std::clamp(y, 0, MaxScrollY());
    // An unchanged position returns false without calling OnScrollChanged.
    if (x == scrollX_ && y == scrollY_) return false;
    scrollX_ = x;
    scrollY_ = y;
    OnScrollChanged();
    return true;
}

void OvReportCtrlLayout::OnDataChanged(int change)
{
    if (change & kRowsChanged) {
        // Rebuilt when next asked for (not here: a fill of many rows would rebuild at each one).
        rowsValid_ = false;
        // NoteRowWidth only ever grows the width, so an empty tree is the point where it starts
        // again from 0.
        if (Root()->ChildCount() == 0) contentWidth_ = 0;
    }
}

void OvReportCtrlLayout::Rebuild()
{
    rows_.clear();
    tops_.clear();
    int top = 0;
    // Tops accumulate row heights; heights 18, 0, 18 give tops 0, 18, 18 and a final 36.
    for (OvReportCtrlItem* row = FirstVisible(); row; row = NextVisible(row)) {
        rows_.push_back(row);
        tops_.push_back(top);
        top += row->RowHeight();
    }
    // The closing entry makes tops_ one longer than rows_ (just {0} when empty), so tops_[index +
    // 1] and tops_.back() are always valid.
    tops_.push_back(top);
    rowsValid_ = true;
}

int OvReportCtrlLayout::RowCount()
{
    if (!rowsValid_) Rebuild();
    return static_cast<int>(rows_.size());
}

OvReportCtrlItem* OvReportCtrlLayout::RowAt(int index)
{
    if (index < 0 || index >= RowCount()) return nullptr;
    return rows_[index];
}

int OvReportCtrlLayout::IndexOfRow(const OvReportCtrlItem* item)
{
    if (!item) return -1;
    const int count = RowCount();
    for (int i = 0; i < count; ++i)
        if (rows_[i] == item) return i;
    return -1;
}

int OvReportCtrlLayout::RowTop(int index)
{
    const int count = RowCount();
    // Negative indexes give 0; indexes past the end give the content height.
    if (index < 0) return 0;
    return tops_[std::min(index, count)];
}

int OvReportCtrlLayout::ContentHeight()
{
    // Called for the rebuild it may trigger, so tops_ is current.
    RowCount();
    return tops_.back();
}

void OvReportCtrlLayout::NoteRowWidth(int right)
{
    contentWidth_ = std::max(contentWidth_, right);
}

int OvReportCtrlLayout::RowIndexAtY(int y)
{
    const int count = RowCount();
    // A y at or past the content height hits no row.
    if (count == 0 || y < 0 || y >= tops_[count]) return -1;
    // The last row whose top is at or above y.
    const auto at = std::upper_bound(tops_.begin(), tops_.begin() + count, y);
    // Tops 0, 18, 18, 36 and y 18: upper_bound finds 36 at index 3, giving row 2, so the
    // zero-height row 1 is never hit.
    return static_cast<int>(at - tops_.begin()) - 1;
}

RECT OvReportCtrlLayout::RowRect(int index)
{
    if (index < 0 || index >= RowCount()) return {0, 0, 0, 0};
    const int top = tops_[index] - scrollY_;
    // Rows span at least the view's width, even when the content is narrower.
    const int width = std::max(viewWidth_, contentWidth_);
    return {-scrollX_, top, width - scrollX_, top + (tops_[index + 1] - tops_[index])};
}

OvReportCtrlRules::RowParts OvReportCtrlLayout::RowParts(const OvReportCtrlItem* item, const RECT& rect) const
{
    OvReportCtrlRules::RowShape shape;
    shape.level = item->Level();
    shape.expandable = item->CanExpand();
    shape.buttonSpace = OvReportCtrlRules::KeepsButtonSpace(shape.level, shape.expandable, HasOption(kAlignLeaves),
                                                            HasOption(kTopLevelButtons));
    // A check box appears only with the option on and a check state other than kNoCheck.
    shape.checkBox = HasOption(kCheckBoxes) && item->GetCheck() != OvReportCtrlRules::kNoCheck;
    shape.image = item->GetImage() >= 0;
    return OvReportCtrlRules::LayoutRow(rect, shape, metrics_);
}

OvReportCtrlItem* OvReportCtrlLayout::RowFromPoint(POINT point, int* index)
{
    if (index) *index = -1;
    // Points outside the view hit nothing.
    if (point.x < 0 || point.y < 0 || point.x >= viewWidth_ || point.y >= viewHeight_) return nullptr;
    // The view y becomes a content y by adding the scroll offset.
    const int row = RowIndexAtY(point.y + scrollY_);
    if (row < 0) return nullptr;
    if (index) *index = row;
    return rows_[row];
}

int OvReportCtrlLayout::RowsPerPage() const
{
    return OvReportCtrlRules::RowsPerPage(viewHeight_, rowHeight_);
}

void OvReportCtrlLayout::EnsureRowVisible(OvReportCtrlItem* item, bool withChildren)
{
    const int index = IndexOfRow(item);
    if (index < 0) return;
    const int top = RowTop(index);
    int bottom = RowTop(index + 1);
    if (withChildren && item->IsExpanded()) {
        // The row and as many of its children as fit.
        int last = index;
        const int count = RowCount();
        while (last + 1 < count && rows_[last + 1]->Level() > item->Level()) ++last;
        // The bottom is capped at one view height below the top, so the row itself still fits when
        // its children do not.
        bottom = std::min(RowTop(last + 1), top + viewHeight_);
    }
    int y = scrollY_;
    if (bottom > y + viewHeight_) y = bottom - viewHeight_;
    // Applied after the bottom fit, so a row taller than the view shows its top. Example: view
    // 100, scroll 0, row 150 to 168 gives y 68.
    if (top < y) y = top;
    SetScrollPos(scrollX_, y);
}

// Keyboard

void OvReportCtrlLayout::MoveTo(OvReportCtrlItem* target, bool shift, bool ctrl)
{
    if (!target) return;
    if (shift) {
        SelectRange(target, ctrl);
    } else if (ctrl) {
        SetAnchorItem(target);
        SetFocusItem(target);
    } else {
        Select(target, true, true);
    }
    EnsureRowVisible(target, false);
}

int OvReportCtrlLayout::ProcessKey(UINT key, bool shift, bool ctrl)
{
    // Reset on every key, so ActivatedItem reports only the key just handled.
    activated_ = nullptr;
    // The focused row if shown, else the first selected one; a start that is not shown is dropped.
    OvReportCtrlItem* start = FocusItem() && IsRowVisible(FocusItem()) ? FocusItem() : FirstSelected();
    if (start && !IsRowVisible(start)) start = nullptr;
    switch (key) {
    case VK_SPACE: {
        OvReportCtrlItem* first = FirstSelected();
        // With check boxes, Space toggles the first selected row's check and nothing else.
        if (HasOption(kCheckBoxes)) {
            if (!first) return kKeyIgnored;
            ToggleCheck(first);
            return kKeyHandled;
        }
        // While a type-ahead text is being typed, Space belongs to it (the character follows).
        if (TypeAheadCounter() >= 0 && !TypeAheadText().IsEmpty()) return kKeyIgnored;
        if (first && first->CanExpand()) {
            SetExpanded(first, -1, true);
            return kKeyHandled;
        }
        // Ctrl+Space flips the focused row's selection and keeps it the focus.
        if (ctrl && FocusItem()) {
            OvReportCtrlItem* focus = FocusItem();
            Select(focus, !focus->IsSelected(), false);
            SetFocusItem(focus);
            return kKeyHandled;
        }
        return kKeyIgnored;
    }
    case VK_UP:
    case VK_DOWN: {
        // With no start the first shown row is taken; at either end the start itself is the
        // target, so the key is still handled.
        OvReportCtrlItem* target = !start ? FirstVisible() : key == VK_UP ? PreviousVisible(start) : NextVisible(start);
        if (!target) target = start;
        if (!target) return kKeyIgnored;
        MoveTo(target, shift, ctrl);
        return kKeyHandled;
    }
    case VK_PRIOR:
    case VK_NEXT: {
        // A page is at least one row, so PageUp and PageDown always move when they can.
        const int page = std::max(1, RowsPerPage());
        OvReportCtrlItem* target = !start ? FirstVisible() : VisibleAway(start, key == VK_PRIOR ? -page : page);
        if (!target) return kKeyIgnored;
        MoveTo(target, shift, ctrl);
        return kKeyHandled;
    }
    case VK_HOME:
    case VK_END: {
        OvReportCtrlItem* target = key == VK_HOME ? FirstVisible() : LastVisible();
        if (!target) return kKeyIgnored;
        MoveTo(target, shift, ctrl);
        // Home also scrolls to the very top, keeping the horizontal position.
        if (key == VK_HOME) SetScrollPos(ScrollX(), 0);
        return kKeyHandled;
    }
    case VK_LEFT: {
        if (HasOption(kListMode)) return kKeyIgnored;
        OvReportCtrlItem* focus = start;
        if (!focus) return kKeyIgnored;
        // Left first collapses an expanded parent; otherwise it moves to the parent unless that is
        // the root, and a top-level row is only scrolled into view.
        if (focus->IsExpanded() && focus->HasChildren()) {
            SetExpanded(focus, 0, false);
            EnsureRowVisible(focus, false);
            return kKeyHandled;
        }
        if (focus->GetParent() && focus->GetParent() != Root()) {
            MoveTo(focus->GetParent(), shift, ctrl);
            return kKeyHandled;
        }
        EnsureRowVisible(focus, false);
        return kKeyHandled;
    }
    case VK_RIGHT: {
        if (HasOption(kListMode)) return kKeyIgnored;
        if (!start) return kKeyIgnored;
        SetExpanded(start, 1, true);
        return kKeyHandled;
    }
    case VK_RETURN: {
        OvReportCtrlItem* first = FirstSelected();
        if (!first) return kKeyIgnored;
        // Return does not act itself; the caller reads the row from ActivatedItem.
        activated_ = first;
        return kKeyActivate;
    }
    default:
        return kKeyIgnored;
    }
}

// Type-ahead

bool OvReportCtrlLayout::TypeAheadCharacter(wchar_t character, bool ctrl)
{
    if (!OvReportCtrlRules::TypeAheadAccepts(character, ctrl)) return false;
    // Space starts no text, and with check boxes it toggles instead of searching.
    if (character == L' ' && (HasOption(kCheckBoxes) || TypeAheadCounter() < 0)) return false;
    // The character is added, then the whole accumulated text is searched for.
    AddTypeAheadCharacter(character);
    // Without a match the character is still taken and the selection stays.
    if (OvReportCtrlItem* found = FindTypeAhead(TypeAheadText().c_str())) {
        Select(found, true, true);
        EnsureRowVisible(found, false);
    }
    return true;
}

OvReportCtrlItem* OvReportCtrlLayout::FindTypeAhead(const wchar_t* text)
{
    const int count = RowCount();
    // Null or empty text finds nothing.
    const int length = static_cast<int>(wcslen(text ? text : L""));
    if (count == 0 || length == 0) return nullptr;
    const int first = OvReportCtrlRules::TypeAheadStart(IndexOfRow(FocusItem()), length, count);
    for (int step = 0; step < count; ++step) {
        // The modulo wraps the walk: start 3 of 5 rows visits 3, 4, 0, 1, 2.
        OvReportCtrlItem* row = rows_[(first + step) % count];
        const OvString rowText = row->GetText();
        // Rows shorter than the typed text cannot match.
        if (rowText.Length() < length) continue;
        const OvString head = rowText.Left(length);
        if (CompareText(head.c_str(), text, 1, 0) == 0) return row;
    }
    return nullptr;
}
