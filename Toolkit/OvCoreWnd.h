#pragma once
// The common state of every toolkit window: parent, life-cycle state, delete probes, click
// counting and click events, hover and mouse-leave tracking.

#include "Core/Base/OvTimer.h"
#include "Toolkit/OvWnd.h"
#include "Toolkit/OvWndRules.h"

#include <mutex>
#include <vector>

class OvCoreWnd : public OvWnd {
public:
    OV_WND_TYPE(OvCoreWnd, OvWnd)
    ~OvCoreWnd() override;

    int GetState() const override { return state_; }
    bool IsCreated() const override { return state_ == kCreated || state_ == kAttached; }
    OvWnd* GetParent() const override { return parent_.Get(); }

    void AddDeleteProbe(IOvWndDeleteProbe* probe) override;
    void RemoveDeleteProbe(IOvWndDeleteProbe* probe) override;

    bool IsRepeatedClick(int x, int y, int button, bool withTime) const override;
    bool IsAncestorOf(const OvWnd* window) const override;
    OvWnd* GetTopLevel() const override;

    void DispatchMouse(const OvMouseEvent& event) override { ProcessMouse(event, true); }
    void DispatchKey(UINT message, UINT key, UINT flags) override;
    void DispatchTimer(UINT id) override;

    // The click sequence (for tests and controls that cancel it).
    int ClickCount() const { return click_.count; }
    void CancelClickSequence() { click_ = {}; }
    // The hovered item and index; a stale hover is recomputed on the next move.
    int HoverItem() const { return hoverItem_; }
    // The visible flag of the common state (layout and drawing run only while it is set).
    void SetVisibleFlag(bool visible) { visible_ = visible; }
    bool VisibleFlag() const { return visible_; }

    // Pixel values scaled for the screen by the window services (unchanged without them).
    static int Scale(int value);

protected:
    OvCoreWnd() = default;

    // Handles a mouse event for this window: its event handler, hover tracking and click
    // counting (a new click sequence only with mayBeginSequence).
    void ProcessMouse(const OvMouseEvent& event, bool mayBeginSequence);
    // Sets the state; the destroyed state notifies the delete probes and empties the parent.
    void SetState(int state);
    void NotifyDeleteProbes();

    OvWndPtr parent_;
    int state_ = kNotCreated;
    UINT eventFlags_ = 0;
    enum EventFlags : UINT { kHandlingTimer = 0x1 };
    bool visible_ = true;
    HINSTANCE instance_ = nullptr;

    // Hover state.
    int hoverItem_ = 0;
    int hoverIndex_ = -1;
    bool hoverStale_ = true;
    bool trackingLeave_ = false;
    // Press state.
    int pressedItem_ = 0;
    int holdItem_ = 0;
    DWORD pressTick_ = 0;

private:
    void RaiseClick(int button, int count, int x, int y);
    void PollMouseLeave();

    std::mutex probeLock_;
    std::vector<IOvWndDeleteProbe*>* probes_ = nullptr;   // made on first use
    OvWndRules::ClickSequence click_;
    POINT lastClick_ = {0, 0};
    OvTimer clickTimer_;
};
