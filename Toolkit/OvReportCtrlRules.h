#pragma once
// The report control's rules that depend only on their inputs: derived check states, the check
// toggle, the type-ahead timing, the layout of a row, the dimmed text colour and the scroll bar
// and focus tests.

#include <windows.h>

#include <vector>

namespace OvReportCtrlRules {

// Check states of a row (its two check bits).
enum Check { kUnchecked = 0, kChecked = 1, kGrayed = 2, kNoCheck = 3 };

// The state a row that derives its state shows: its children's state when they all agree,
// grayed when they differ, unchecked without children.
int DerivedCheckState(const std::vector<int>& childStates);
// The state a toggle sets: unchecked for a checked row, checked for an unchecked or grayed one;
// -1 (nothing) for a row without a check box.
int ToggledCheckState(int state);

// Type-ahead timing: each character sets the counter to 0 and starts timer 3004 at 50 ms; each
// tick adds 50; at 1250 the counter becomes -1 (the next character starts a new text) and the
// timer stops.
constexpr UINT kTypeAheadTimer = 3004;
constexpr UINT kTypeAheadPeriod = 50;
constexpr int kTypeAheadPause = 1250;
// The counter after one tick (-1 once the pause is reached; -1 stays -1).
int TypeAheadTick(int counter);
// Whether the next character starts a new text (after a pause) instead of extending it.
bool TypeAheadStartsNewText(int counter);
// Whether a typed character takes part in the search: printable and typed without Ctrl.
bool TypeAheadAccepts(wchar_t character, bool ctrlDown);
// The display index a search starts at: the row after the focus row for a one-character text
// (repeated presses of one letter step through the rows), else the focus row; 0 without focus.
int TypeAheadStart(int focusIndex, int textLength, int rowCount);

// The metrics of a row, already scaled.
struct RowMetrics {
    int indent = 16;        // a level's indentation
    int button = 16;        // the expand button's area
    SIZE check = {16, 16};  // the check element's size
    int checkGap = 4;       // space after the check box
    SIZE image = {0, 0};    // the image's size (0: rows have no images)
    int imageGap = 4;
};
// The parts of a row, from the left edge of its rectangle: indentation for the level, the
// expand-button area (or only its space for an aligned leaf), the check-box area (the check
// element's size, centred vertically) and its gap, the image, the text.
struct RowParts {
    RECT row = {0, 0, 0, 0};
    RECT button = {0, 0, 0, 0};   // empty: no button is drawn
    RECT check = {0, 0, 0, 0};    // empty: no check box
    RECT image = {0, 0, 0, 0};
    RECT text = {0, 0, 0, 0};
};
struct RowShape {
    int level = 0;             // 0 for top-level rows
    bool expandable = false;   // has children or the expandable flag
    bool buttonSpace = false;  // the row keeps the button's space (a button or an aligned leaf)
    bool checkBox = false;
    bool image = false;
};
RowParts LayoutRow(const RECT& row, const RowShape& shape, const RowMetrics& metrics);
// Whether the row keeps a button's space: expandable rows (top-level ones only with the
// top-level button option) and, with aligned leaves, every row of a level that has buttons.
bool KeepsButtonSpace(int level, bool expandable, bool alignLeaves, bool topLevelButtons);

// The dimmed text colour: each channel moved 76/128 of the way from the text colour towards the
// background colour, clamped to 0..255.
COLORREF DimmedColour(COLORREF text, COLORREF background);

// A scroll bar is left out when the space across it is less than 40 units (scaled).
bool BarFits(int across, int minimumAcross);

// The focus went to a window of this class: the control raises its focus-leaving event unless it
// is the toolkit's tooltip class ("Orvane Tooltip Class", ignoring case).
bool FocusLossRaisesEvent(const wchar_t* newFocusClass);

// The number of whole rows in a view (at least 1).
int RowsPerPage(int viewHeight, int rowHeight);

}  // namespace OvReportCtrlRules
