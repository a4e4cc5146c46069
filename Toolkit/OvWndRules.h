#pragma once
// The toolkit's rules that depend only on their inputs: click counting, keyboard navigation,
// child timer identifiers, popup sizes and placement on the monitors, callback matching and
// the alignment of attached labels.

#include <windows.h>

#include <vector>

namespace OvWndRules {

// Click counting: buttons 1 = left, 2 = middle, 3 = right.
struct ClickSequence {
    int count = 0;
    int button = 0;
    POINT start = {0, 0};
};
// The system double-click time clamped to 50..5000 ms.
UINT ClampDoubleClickTime(UINT systemTime);
// A press (or release, without the time test) that continues the sequence: same button, within
// maxDistance pixels of its start and, with the time test, within the clamped double-click time
// of the last click.
bool IsRepeatedClick(const ClickSequence& sequence, POINT at, int button, bool withTime, DWORD sinceLastClickMs,
                     int maxDistance, UINT systemDoubleClickTime);

// Keyboard navigation.
enum class NavigationKey { kNone, kTab, kArrow };
// Whether a key-down is taken for navigation (Tab with Ctrl up, Left/Right arrows).
NavigationKey NavigationKeyOf(UINT key, bool ctrlDown, bool tabNavigation, bool arrowNavigation);
// +1 for Tab and Right, -1 for Shift+Tab and Left.
int NavigationStep(UINT key, bool shiftDown);
// The index that gets the focus: current + step wrapped into the list (a list of fewer than
// two entries counts as length 1; a current of -1 counts as before the first).
int StepIndex(int current, int step, int length);

// Child timers: the lowest identifier from 6000 to 6999 that none of used holds; 0 when all are taken.
constexpr UINT kFirstChildTimer = 6000;
constexpr UINT kLastChildTimer = 6999;
UINT LowestFreeChildTimer(const std::vector<UINT>& used);
inline bool IsChildTimer(UINT id) { return id >= kFirstChildTimer && id <= kLastChildTimer; }

// Popups: the size to open at (the preferred size when both are 0; 320 x 180 scaled when
// either is still below 1).
SIZE PopupSize(SIZE requested, SIZE preferred, int scaledWidth320, int scaledHeight180);
// A rectangle fitted onto the monitors: when its centre lies on a monitor it is moved (not
// resized) into the bounding box of all monitors, vertically then horizontally; when the centre
// lies on none it is centred on the first monitor.
RECT FitOnMonitors(const RECT& rect, const std::vector<RECT>& monitors);
// A rectangle of size centred on reference.
RECT CentreOn(const RECT& reference, SIZE size);

// Callbacks: kind 0 matches by event code, kind 1 by source; a fire (not a query) also needs a
// target that is absent or created and enabled.
struct CallbackKey {
    int kind = 0;
    int code = 0;
    const void* source = nullptr;
};
bool CallbackMatches(const CallbackKey& record, int eventCode, const void* eventSource, bool isQuery,
                     bool hasTarget, bool targetCreatedAndEnabled);

// Attached labels of placement kinds 0 and 1, in child order: a kind 1 label starts a new
// group; each label takes the widest width of its group. Labels of other kinds keep their width.
struct LabelWidth {
    int kind = 0;
    int width = 0;
};
std::vector<int> AlignLabelWidths(const std::vector<LabelWidth>& labels);

}  // namespace OvWndRules
