/*
 * Stateless rules the report control builds on: check states of a parent from its children and the
 * toggle of a check, the type-ahead timer and its search start, which rows keep room for an expand
 * button and where a row's parts lie, the dimmed text colour, and small tests for fitting, focus
 * loss and page size.
 */
#include "Toolkit/OvReportCtrlRules.h"

#include <algorithm>
#include <cwchar>

namespace OvReportCtrlRules {

int DerivedCheckState(const std::vector<int>& childStates)
{
    // Children all in one state give that state; any mix gives kGrayed; no children give
    // kUnchecked.
    if (childStates.empty()) return kUnchecked;
    const int first = childStates.front();
    for (int state : childStates)
        if (state != first) return kGrayed;
    return first;
}

int ToggledCheckState(int state)
{
    // -1 means there is nothing to toggle; kGrayed toggles to kChecked.
    if (state == kNoCheck) return -1;
    return state == kChecked ? kUnchecked : kChecked;
}

int TypeAheadTick(int counter)
{
    // A negative counter means no text is in progress, and it stays that way.
    if (counter < 0) return -1;
    counter += static_cast<int>(kTypeAheadPeriod);
    // Once the elapsed time reaches the pause, the text ends with -1.
    return counter >= kTypeAheadPause ? -1 : counter;
}

bool TypeAheadStartsNewText(int counter)
{
    return counter < 0;
}

bool TypeAheadAccepts(wchar_t character, bool ctrlDown)
{
    if (ctrlDown) return false;
    // Control characters (C0, DEL and C1) are not typed text.
    return character >= 0x20 && !(character >= 0x7F && character < 0xA0);
}

int TypeAheadStart(int focusIndex, int textLength, int rowCount)
{
    if (rowCount <= 0) return -1;
    if (focusIndex < 0) return 0;
    // A single character searches from the row after the focus (focus 4 of 5 wraps to 0); a longer
    // text starts at the focus so the current row can still match.
    if (textLength == 1) return (focusIndex + 1) % rowCount;
    return focusIndex % rowCount;
}

bool KeepsButtonSpace(int level, bool expandable, bool alignLeaves, bool topLevelButtons)
{
    // A top-level row keeps no button room without topLevelButtons; any other row keeps it when
    // expandable or when leaves are aligned.
    if (level == 0 && !topLevelButtons) return false;
    return expandable || alignLeaves;
}

RowParts LayoutRow(const RECT& row, const RowShape& shape, const RowMetrics& metrics)
{
    RowParts parts;
    parts.row = row;
    const int height = row.bottom - row.top;
    // Level 2 with indent 16 starts at left + 32, and a button of 16 moves x to 48.
    int x = row.left + std::max(0, shape.level) * metrics.indent;
    if (shape.buttonSpace) {
        // The space is kept for alignment, but only an expandable row gets a button rectangle.
        if (shape.expandable) parts.button = {x, row.top, x + metrics.button, row.bottom};
        x += metrics.button;
    }
    if (shape.checkBox) {
        const int top = row.top + (height - metrics.check.cy) / 2;
        parts.check = {x, top, x + metrics.check.cx, top + metrics.check.cy};
        x += metrics.check.cx + metrics.checkGap;
    }
    if (shape.image && metrics.image.cx > 0) {
        const int top = row.top + (height - metrics.image.cy) / 2;
        parts.image = {x, top, x + metrics.image.cx, top + metrics.image.cy};
        x += metrics.image.cx + metrics.imageGap;
    }
    // The text never has negative width when x passes the row's right edge.
    parts.text = {x, row.top, std::max(x, static_cast<int>(row.right)), row.bottom};
    return parts;
}

COLORREF DimmedColour(COLORREF text, COLORREF background)
{
    // Each channel moves 76/128 of the way to the background: text 0 over 255 gives 151.
    auto channel = [](int from, int to) { return std::clamp(from + (to - from) * 76 / 128, 0, 255); };
    return RGB(channel(GetRValue(text), GetRValue(background)), channel(GetGValue(text), GetGValue(background)),
               channel(GetBValue(text), GetBValue(background)));
}

bool BarFits(int across, int minimumAcross)
{
    return across >= minimumAcross;
}

bool FocusLossRaisesEvent(const wchar_t* newFocusClass)
{
    // Only focus moving to a window of that class, compared case-insensitively, raises no event; a
    // null class raises one.
    return !newFocusClass || _wcsicmp(newFocusClass, L"Orvane Tooltip Class") != 0;
}

int RowsPerPage(int viewHeight, int rowHeight)
{
    if (rowHeight <= 0) return 1;
    // View 100 with rows of 18 gives 5; a view shorter than one row still gives 1.
    return std::max(1, viewHeight / rowHeight);
}

}  // namespace OvReportCtrlRules
