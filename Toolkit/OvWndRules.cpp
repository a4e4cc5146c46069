/*
 * Each helper takes all of its state as arguments, so its result follows from its inputs alone.
 * Callers pass in system metrics, monitor rectangles, distances and label widths.
 */
#include "Toolkit/OvWndRules.h"

#include <algorithm>

namespace OvWndRules {

UINT ClampDoubleClickTime(UINT systemTime)
{
    return std::clamp<UINT>(systemTime, 50, 5000);
}

bool IsRepeatedClick(const ClickSequence& sequence, POINT at, int button, bool withTime, DWORD sinceLastClickMs,
                     int maxDistance, UINT systemDoubleClickTime)
{
    if (sequence.count <= 0 || sequence.button != button) return false;
    // The squared distance is computed in long long so the products cannot overflow; for example,
    // dx 3 and dy 4 give 25, which is inside a maxDistance of 5.
    const long long dx = at.x - sequence.start.x;
    const long long dy = at.y - sequence.start.y;
    if (dx * dx + dy * dy > static_cast<long long>(maxDistance) * maxDistance) return false;
    return !withTime || sinceLastClickMs <= ClampDoubleClickTime(systemDoubleClickTime);
}

NavigationKey NavigationKeyOf(UINT key, bool ctrlDown, bool tabNavigation, bool arrowNavigation)
{
    if (key == VK_TAB && !ctrlDown && tabNavigation) return NavigationKey::kTab;
    if ((key == VK_LEFT || key == VK_RIGHT) && arrowNavigation) return NavigationKey::kArrow;
    return NavigationKey::kNone;
}

int NavigationStep(UINT key, bool shiftDown)
{
    if (key == VK_TAB) return shiftDown ? -1 : 1;
    return key == VK_LEFT ? -1 : 1;
}

int StepIndex(int current, int step, int length)
{
    // Lengths 0 and 1 both become 1, so the result is then always 0 and the modulo never divides
    // by zero.
    if (length < 2) length = 1;
    // Adding the length until the index is non-negative wraps steps below zero: current -1, step
    // -1 and length 4 give -2, then 2.
    int index = current + step;
    while (index < 0) index += length;
    return index % length;
}

UINT LowestFreeChildTimer(const std::vector<UINT>& used)
{
    // One flag per identifier from 6000 to 6999; identifiers outside that range are ignored.
    std::vector<bool> taken(kLastChildTimer - kFirstChildTimer + 1, false);
    for (UINT id : used)
        if (IsChildTimer(id)) taken[id - kFirstChildTimer] = true;
    for (size_t i = 0; i < taken.size(); ++i)
        if (!taken[i]) return kFirstChildTimer + static_cast<UINT>(i);
    return 0;
}

SIZE PopupSize(SIZE requested, SIZE preferred, int scaledWidth320, int scaledHeight180)
{
    SIZE size = requested;
    // Only a 0 x 0 request falls back to the preferred size; a request of 0 x 200 is kept here and
    // then replaced by the default.
    if (size.cx == 0 && size.cy == 0) size = preferred;
    if (size.cx < 1 || size.cy < 1) size = {scaledWidth320, scaledHeight180};
    return size;
}

RECT CentreOn(const RECT& reference, SIZE size)
{
    // Integer halving; a size larger than the reference overhangs it on both sides.
    const LONG left = reference.left + ((reference.right - reference.left) - size.cx) / 2;
    const LONG top = reference.top + ((reference.bottom - reference.top) - size.cy) / 2;
    return {left, top, left + size.cx, top + size.cy};
}

RECT FitOnMonitors(const RECT& rect, const std::vector<RECT>& monitors)
{
    if (monitors.empty()) return rect;
    const POINT centre = {rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2};
    bool onMonitor = false;
    RECT box = monitors.front();
    for (const RECT& monitor : monitors) {
        if (PtInRect(&monitor, centre)) onMonitor = true;
        box.left = std::min(box.left, monitor.left);
        box.top = std::min(box.top, monitor.top);
        box.right = std::max(box.right, monitor.right);
        box.bottom = std::max(box.bottom, monitor.bottom);
    }
    const SIZE size = {rect.right - rect.left, rect.bottom - rect.top};
    if (!onMonitor) return CentreOn(monitors.front(), size);
    RECT fitted = rect;
    // Only one edge per axis is corrected, top before bottom and left before right; a rectangle
    // whose top is 20 above the box moves down 20.
    if (fitted.top < box.top)
        OffsetRect(&fitted, 0, box.top - fitted.top);
    else if (fitted.bottom > box.bottom)
        OffsetRect(&fitted, 0, box.bottom - fitted.bottom);
    if (fitted.left < box.left)
        OffsetRect(&fitted, box.left - fitted.left, 0);
    else if (fitted.right > box.right)
        OffsetRect(&fitted, box.right - fitted.right, 0);
    return fitted;
}

bool CallbackMatches(const CallbackKey& record, int eventCode, const void* eventSource, bool isQuery,
                     bool hasTarget, bool targetCreatedAndEnabled)
{
    // Kind 0 compares the event code and kind 1 the source pointer; any other kind never matches.
    const bool matches = (record.kind == 0 && record.code == eventCode) ||
                         (record.kind == 1 && record.source == eventSource);
    if (!matches) return false;
    // Queries match whatever the target's state.
    return isQuery || !hasTarget || targetCreatedAndEnabled;
}

std::vector<int> AlignLabelWidths(const std::vector<LabelWidth>& labels)
{
    std::vector<int> widths(labels.size());
    size_t groupStart = 0;
    // Each label of kind 0 or 1 in [groupStart, end) gets the widest such width in that range;
    // other kinds keep their own width.
    auto closeGroup = [&](size_t end) {
        int widest = 0;
        for (size_t i = groupStart; i < end; ++i)
            if (labels[i].kind == 0 || labels[i].kind == 1) widest = std::max(widest, labels[i].width);
        for (size_t i = groupStart; i < end; ++i)
            widths[i] = labels[i].kind == 0 || labels[i].kind == 1 ? widest : labels[i].width;
    };
    for (size_t i = 0; i < labels.size(); ++i) {
        // The i > groupStart test stops a kind 1 label at a group's start from closing an empty
        // group; kinds 1, 0, 1 with widths 30, 50, 20 give 50, 50, 20.
        if (labels[i].kind == 1 && i > groupStart) {
            closeGroup(i);
            groupStart = i;
        }
    }
    // The last group is closed here; an empty list gives an empty vector.
    closeGroup(labels.size());
    return widths;
}

}  // namespace OvWndRules
