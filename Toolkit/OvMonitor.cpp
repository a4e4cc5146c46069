/*
 * Collects monitor rectangles by enumerating the display monitors into a vector. These rectangles
 * are then used to fit or centre rectangles through the window rules.
 */
#include "Toolkit/OvMonitor.h"

#include "Core/Text/OvLog.h"
#include "Toolkit/OvWndRules.h"

namespace {

struct Enumeration {
    bool workArea;
    std::vector<RECT> rects;
    // Counts every monitor visited, including those whose information fails, so the log gives the
    // enumeration position.
    int index = 0;
};

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, RECT*, LPARAM data)
{
    auto* enumeration = reinterpret_cast<Enumeration*>(data);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        enumeration->rects.push_back(enumeration->workArea ? info.rcWork : info.rcMonitor);
    } else {
        OvLogReport(L"OvMonitor::GetMonitorInfo", L"Failed to get monitor info for monitor %d (GetLastError() is %d)",
                    static_cast<int64_t>(enumeration->index), static_cast<int64_t>(GetLastError()));
    }
    ++enumeration->index;
    // Returning TRUE keeps the enumeration going past a failed monitor.
    return TRUE;
}

}  // namespace

std::vector<RECT> OvMonitor::Rectangles(bool workArea)
{
    Enumeration enumeration{workArea, {}};
    EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&enumeration));
    return enumeration.rects;
}

RECT OvMonitor::Fit(const RECT& rect)
{
    return OvWndRules::FitOnMonitors(rect, Rectangles(false));
}

RECT OvMonitor::Centre(HWND reference, SIZE size)
{
    RECT on = {0, 0, 0, 0};
    if (reference) GetWindowRect(reference, &on);
    // With no reference or an empty window rectangle, the first enumerated work area is used
    // instead. The result is fitted against full monitor rectangles, not work areas.
    if (IsRectEmpty(&on)) {
        const std::vector<RECT> work = Rectangles(true);
        if (!work.empty()) on = work.front();
    }
    return Fit(OvWndRules::CentreOn(on, size));
}
