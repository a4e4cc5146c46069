#pragma once
// The owner's side of a tooltip (OvTooltipWnd): where its tools lie and what they say. Points and
// rectangles are in screen coordinates. Only GetTextsOnWorker is called on a worker thread; it
// must touch nothing but data that is safe to read there.

#include "Core/Text/OvString.h"

#include <windows.h>

class ITooltipGetInfo {
public:
    // Answers of GetTexts.
    enum Answer { kNoTooltip = 0, kTexts = 1, kAskOnWorker = 2 };

    virtual ~ITooltipGetInfo() = default;
    // The rectangle of the tool at a point; false when no tool lies there.
    virtual bool GetToolRect(POINT point, RECT& tool) = 0;
    // The texts of a tool (kTexts), none (kNoTooltip), or a request to ask again on a worker
    // thread (kAskOnWorker).
    virtual int GetTexts(const RECT& tool, OvString& title, OvString& body) = 0;
    // The same question on the worker thread; false for no tooltip.
    virtual bool GetTextsOnWorker(const RECT&, OvString&, OvString&) { return false; }
    // The show delay of a tool in milliseconds; 0 or less for the default (750).
    virtual int GetShowDelay(const RECT&) { return 0; }
    // Not used by the tooltip.
    virtual void Reserved() {}
    // The top-left corner of a tooltip of this size for the tool; false for the default place
    // (below the pointer, kept on the tool's monitor).
    virtual bool GetPlacement(const RECT&, SIZE, POINT&) { return false; }
    // A last test before the tooltip is measured; false drops it.
    virtual bool ShouldShow(const RECT&, const OvString& /*title*/, const OvString& /*body*/) { return true; }
};
