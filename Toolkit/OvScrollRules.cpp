/*
 * Pure arithmetic behind OvScrollbar: each function maps a Range, a Geometry or plain numbers to a
 * value, with no state and no window calls. Layout turns a position into handle pixels and
 * PositionForHandleAt turns pixels back through the same ratio of free length to Span, so a drag
 * and the redraw that follows agree. PageStep bounds its jump with that ratio too. Intermediate
 * products are formed in 64 bits.
 */
#include "Toolkit/OvScrollRules.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace OvScrollRules {

namespace {

// a * b / c rounded half away from zero, in 64 bits.
int MulDivRound(long long a, long long b, long long c)
{
    // A zero divisor gives 0. Example: 7 x 1 / 2 is 3.5 and gives 4, and -7 x 1 / 2 gives -4; the
    // rounding works on magnitudes and the sign is put back afterwards.
    if (c == 0) return 0;
    const long long product = a * b;
    const long long half = (c > 0 ? c : -c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const long long magnitude = ((product < 0 ? -product : product) + half) / (c > 0 ? c : -c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

long long FloorDiv(long long a, long long b)
{
    long long q = a / b;
    // C++ division truncates toward zero, so when there is a remainder and the signs differ the
    // quotient is one too high: -7 / 2 gives -3 and is lowered to -4.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

long long CeilDiv(long long a, long long b)
{
    return -FloorDiv(-a, b);
}

// The number of positions beyond the minimum: maximum - minimum - page + 1.
long long Span(const Range& range)
{
    // Example: minimum 0, maximum 99 and page 10 give 90, which matches MaxPosition. The result is
    // zero or negative when the page covers the whole range, and callers treat that as nothing to
    // scroll.
    return static_cast<long long>(range.maximum) - range.minimum - range.page + 1;
}

}  // namespace

int MaxPosition(const Range& range)
{
    const long long highest = static_cast<long long>(range.maximum) - std::max(range.page, 1) + 1;
    // std::clamp in Clamp needs its lower bound not above its upper one. Taking the larger value
    // keeps that true when the page exceeds the range: 0 .. 9 with page 20 gives 0.
    return static_cast<int>(std::max<long long>(range.minimum, highest));
}

int Clamp(const Range& range, int position)
{
    return std::clamp(position, range.minimum, MaxPosition(range));
}

int Thickness(int elementSize, bool enlargeFirst, bool enlargeSecond)
{
    const int base = elementSize > 0 ? elementSize : 16;
    return enlargeFirst && enlargeSecond ? 2 * base : base;
}

bool CanScroll(const Range& range, int length, int thickness)
{
    return range.page >= 1 && static_cast<long long>(range.maximum) - range.minimum >= range.page &&
           length > 2 * thickness;
}

bool MayStep(const Range& range, int mode, int length, int thickness)
{
    // Unlike CanScroll, a page exactly as large as the range passes here, and the step then clamps
    // back to the same position. The mode numbers match OvScrollbar::Mode.
    if (range.page < 1 || static_cast<long long>(range.maximum) - range.minimum + 1 < range.page) return false;
    if (mode == 3) return false;
    if (mode == 1 && length <= 2 * thickness) return false;
    return true;
}

Geometry Layout(const Range& range, int position, int length, int thickness, int minHandle)
{
    Geometry g;
    g.trackStart = thickness;
    g.trackLength = std::max(0, length - 2 * thickness);
    const long long count = static_cast<long long>(range.maximum) - range.minimum + 1;
    // Example: track 200, range 0 .. 99, page 10 gives 200 x 10 / 100 = 20 pixels. The track
    // length is applied last, so on a short bar it wins over minHandle.
    int handle = count > 0 ? MulDivRound(g.trackLength, std::max(range.page, 0), count) : g.trackLength;
    handle = std::min(std::max(handle, minHandle), g.trackLength);
    g.handleLength = handle;
    const long long span = Span(range);
    // Continuing: position 45 with free length 180 and span 90 gives 45 x 180 / 90 = 90 pixels
    // into the track.
    const int offset = span > 0 ? MulDivRound(static_cast<long long>(Clamp(range, position)) - range.minimum,
                                              g.FreeLength(), span)
                                : 0;
    g.handleStart = g.trackStart + std::clamp(offset, 0, std::max(0, g.FreeLength()));
    return g;
}

int PositionForHandleAt(const Range& range, const Geometry& geometry, int handleStart)
{
    const int free = geometry.FreeLength();
    if (free <= 0) return range.minimum;
    // This inverts Layout's offset: 90 pixels with free length 180 and span 90 gives position 45
    // again.
    const long long steps = MulDivRound(static_cast<long long>(handleStart) - geometry.trackStart, Span(range), free);
    return Clamp(range, static_cast<int>(std::clamp<long long>(steps + range.minimum, INT_MIN, INT_MAX)));
}

int PartAt(const Geometry& geometry, int length, int thickness, int at, bool canScroll)
{
    if (at < 0 || at >= length) return kNoPart;
    // Arrows are tested before the handle, so on a bar shorter than two arrows they take its whole
    // length; without canScroll the handle's area counts as track.
    if (at < thickness) return kFirstArrow;
    if (at >= length - thickness) return kSecondArrow;
    if (canScroll && at >= geometry.handleStart && at < geometry.handleStart + geometry.handleLength) return kHandle;
    return kTrack;
}

int PageStep(const Range& range, const Geometry& geometry, int position, int pointer)
{
    const int free = geometry.FreeLength();
    const long long span = Span(range);
    if (pointer < geometry.handleStart) {
        int target = position - range.page;
        // The bound is the lowest position whose handle still starts at or after the pointer,
        // rounded up so the handle stops short of the pointer.
        if (free > 0 && span > 0)
            target = static_cast<int>(std::max<long long>(
                target, CeilDiv((static_cast<long long>(pointer) - geometry.trackStart) * span, free) + range.minimum));
        return std::min(position, Clamp(range, target));
    }
    if (pointer >= geometry.handleStart + geometry.handleLength) {
        int target = position + range.page;
        // Example: track from 16, handle 16 .. 36 (length 20), free length 180, span 90, position
        // 0, pointer 40. Position + page is 10, but (40 - 20 - 16) x 90 / 180 floors to 2, so the
        // step stops where the handle's end meets the pointer.
        if (free > 0 && span > 0)
            target = static_cast<int>(std::min<long long>(
                target,
                FloorDiv((static_cast<long long>(pointer) - geometry.handleLength - geometry.trackStart) * span, free) +
                    range.minimum));
        return std::max(position, Clamp(range, target));
    }
    return position;
}

int LineStep(const Range& range, int position, int lineSize, int direction)
{
    // A negative line size counts as 0, and the sum is brought into int range before Clamp.
    const long long target = static_cast<long long>(position) + (direction < 0 ? -1LL : 1LL) * std::max(lineSize, 0);
    return Clamp(range, static_cast<int>(std::clamp<long long>(target, INT_MIN, INT_MAX)));
}

int WheelLines(bool readOk, UINT systemLines)
{
    if (!readOk) return 3;
    if (systemLines == WHEEL_PAGESCROLL) return -1;
    return static_cast<int>(std::min<UINT>(systemLines, 10000));
}

int MiddleScrollOffset(int distance, int deadZone, int stepDistance)
{
    const int magnitude = std::abs(distance) - std::max(deadZone, 0);
    if (magnitude <= 0) return 0;
    const int step = std::max(stepDistance, 1);
    // Example: distance -25, dead zone 10, step 8 gives a magnitude of 15 and ceil(15 / 8) = 2
    // units, returned as -2.
    const int units = (magnitude + step - 1) / step;
    return distance < 0 ? -units : units;
}

}  // namespace OvScrollRules

namespace OvScrollRules {
COLORREF ShadeColour(COLORREF colour, int delta)
{
    // Example: delta 60 on a channel of 220 clamps to 255; a negative delta darkens the colour.
    const auto channel = [delta](int value) { return static_cast<BYTE>(std::clamp(value + delta, 0, 255)); };
    return RGB(channel(GetRValue(colour)), channel(GetGValue(colour)), channel(GetBValue(colour)));
}
}  // namespace OvScrollRules
