#pragma once
// The rules of scroll bars and middle-button scrolling that depend only on their inputs: the
// bar's thickness, whether it can scroll, the handle's size and place, the position under a
// dragged handle, line, page and wheel steps, and the speed of middle-button scrolling.

#include <windows.h>

namespace OvScrollRules {

// A bar's range (minimum and maximum, both included) and page size.
struct Range {
    int minimum = 0;
    int maximum = 0;
    int page = 0;
};

// The highest position: maximum - page + 1 (a page of 0 counts as 1), never below the minimum.
int MaxPosition(const Range& range);
// The position kept inside minimum .. MaxPosition.
int Clamp(const Range& range, int position);

// The thickness of a bar in unscaled pixels: the skin's background element's size across the
// bar (0 when the skin lacks it: 16), doubled when both enlarge switches are on.
int Thickness(int elementSize, bool enlargeFirst, bool enlargeSecond);

// A bar can scroll when the page is at least 1, maximum - minimum is at least the page and the
// bar (length along its axis, arrows included) is longer than twice the thickness.
bool CanScroll(const Range& range, int length, int thickness);
// Whether a step may move the bar at all: the page is at least 1, the range is not smaller than
// the page, and the mode allows it (mode 3 never; mode 1 only when the bar is longer than twice
// the thickness).
bool MayStep(const Range& range, int mode, int length, int thickness);

// The parts of a bar along its axis, in pixels from its start.
struct Geometry {
    int trackStart = 0;    // after the first arrow
    int trackLength = 0;   // between the arrows
    int handleStart = 0;
    int handleLength = 0;
    int FreeLength() const { return trackLength - handleLength; }
};
// The track and handle of a bar of the given length and thickness at a position. The handle is
// (track length) x page / (maximum - minimum + 1) long, rounded, at least minHandle (and at most
// the track); it lies at (position - minimum) / (maximum - page - minimum + 1) of the free length.
Geometry Layout(const Range& range, int position, int length, int thickness, int minHandle);
// The position for a handle dragged to start at handleStart, rounded and clamped.
int PositionForHandleAt(const Range& range, const Geometry& geometry, int handleStart);

// Parts of a bar as hit-testing numbers them.
enum Part { kNoPart = 0, kHandle = 1, kTrack = 2, kFirstArrow = 3, kSecondArrow = 4, kWheelBack = 5, kWheelForward = 6 };
// The part at a coordinate along the axis (kNoPart outside the bar).
int PartAt(const Geometry& geometry, int length, int thickness, int at, bool canScroll);

// One page step toward the pointer: back when the pointer lies before the handle, forward when it
// lies after its end, none while it is on the handle. The handle never passes the pointer.
int PageStep(const Range& range, const Geometry& geometry, int position, int pointer);
// One line step back (direction < 0) or forward, clamped.
int LineStep(const Range& range, int position, int lineSize, int direction);
// The lines of one wheel notch: the system's setting, 3 when it cannot be read; -1 for the
// setting WHEEL_PAGESCROLL (one page a notch).
int WheelLines(bool readOk, UINT systemLines);

// Middle-button scrolling: the offset of one timer tick for the pointer's distance from the press
// point along one axis. Nothing within the dead zone; beyond it one unit for every started
// stepDistance pixels, in the pointer's direction.
int MiddleScrollOffset(int distance, int deadZone, int stepDistance);

}  // namespace OvScrollRules

namespace OvScrollRules {
// A colour with each channel moved by delta and kept inside 0 .. 255 (the lighter and darker
// shades of the product's colours that scroll bars and tooltips draw with).
COLORREF ShadeColour(COLORREF colour, int delta);
}  // namespace OvScrollRules
