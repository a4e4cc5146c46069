#pragma once
// Middle-button scrolling: a small round marker of the class "Orvane Middle Scroll Window Class"
// at the press point takes the mouse capture; every tick of timer 8171 hands the owner offsets
// that grow with the pointer's distance from the press point (OvScrollRules::MiddleScrollOffset),
// and the cursor shows the direction. The thread's keyboard and mouse hooks end the mode on any
// key, any button press or the wheel (the event is swallowed), and on the release of the middle
// button after the pointer was dragged away; the end releases the capture, and the lost capture
// ends the mode.

#include "Toolkit/IMiddleScrollOwner.h"
#include "Toolkit/OvSystemWnd.h"

class CMiddleScrollHelper : public OvSystemWnd {
public:
    OV_WND_TYPE(CMiddleScrollHelper, OvSystemWnd)
    static constexpr UINT kScrollTimer = 8171;

    // The directions the owner can scroll in.
    CMiddleScrollHelper(IMiddleScrollOwner* owner, bool horizontal, bool vertical);
    ~CMiddleScrollHelper() override;

    // Starts the mode at a screen point, ticking every interval ms.
    bool Start(POINT screenPoint, UINT interval);
    void End();
    bool IsActive() const { return active_; }
    POINT Origin() const { return origin_; }
    // The offsets for the pointer at a screen point (0 in a direction the owner cannot scroll).
    POINT OffsetsAt(POINT screenPoint) const;
    // The dead zone around the press point and the distance of one more unit a tick (scaled).
    int DeadZone() const { return Scale(8); }
    int StepDistance() const { return Scale(6); }

    void Paint(OvPaintContext& context) override;
    void DispatchTimer(UINT id) override;
    bool OnCaptureChanged(HWND newCapture) override;
    bool OnMouseMove(const OvMouseEvent& event) override;
    bool OnNcHitTest(int, int, LRESULT& result) override;
    long AccRole() const override;
    OvString AccName() const override { return L"Scrolling"; }

private:
    static LRESULT CALLBACK KeyboardHook(int code, WPARAM first, LPARAM second);
    static LRESULT CALLBACK MouseHook(int code, WPARAM first, LPARAM second);
    void UpdateCursor(POINT screenPoint);
    void RemoveHooks();

    IMiddleScrollOwner* owner_;
    bool horizontal_;
    bool vertical_;
    bool active_ = false;
    bool ending_ = false;
    bool dragged_ = false;
    POINT origin_ = {0, 0};
    HHOOK keyboardHook_ = nullptr;
    HHOOK mouseHook_ = nullptr;
};
