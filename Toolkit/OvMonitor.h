#pragma once
// The monitors of the desktop: their work areas or full rectangles, in the order the system
// enumerates them.

#include <windows.h>

#include <vector>

class OvMonitor {
public:
    // The rectangles of all monitors (work areas with workArea). A monitor whose information
    // cannot be read is logged and left out.
    static std::vector<RECT> Rectangles(bool workArea);
    // A rectangle fitted onto the monitors (see OvWndRules::FitOnMonitors).
    static RECT Fit(const RECT& rect);
    // A rectangle of size centred on reference (or, without one or with an empty one, on the
    // first monitor's work area), then fitted.
    static RECT Centre(HWND reference, SIZE size);
};
