#pragma once
// A system window that paints itself double-buffered: the skin background "DialogBack" (or the
// product's standard colour 4), then its windowless children.

#include "Toolkit/OvSystemWnd.h"

#include <vector>

struct IOvSkinElement;

class OvDrawWnd : public OvSystemWnd {
public:
    OV_WND_TYPE(OvDrawWnd, OvSystemWnd)
    ~OvDrawWnd() override;

    bool OnPaintMessage() override;
    void Paint(OvPaintContext& context) override;
    // Draws the background into the area being painted.
    virtual void PaintBackground(OvPaintContext& context);
    // Redraws once on timer 5002.
    void DeferRedraw(UINT delay = 0);
    // Repaints rect (client coordinates) on every frame of timer 5001 for durationMs, so that a
    // control drawing a transition between two looks shows it animated.
    void AnimateRedraw(const RECT& rect, UINT durationMs);
    int TransitionCount() const { return static_cast<int>(transitions_.size()); }
    void DispatchTimer(UINT id) override;
    bool OnNcDestroy() override;

    // The background colour without a skin background: standard colour 4.
    static COLORREF BackgroundColour();
    // The skin's "Frame" "DialogBack" element (none without a skin service or element).
    static IOvSkinElement* BackgroundElement();

private:
    void FreeBackground();
    void StepTransitions();

    struct Transition {
        RECT rect;
        DWORD start;
        DWORD duration;
    };
    std::vector<Transition> transitions_;

    // The skin background rendered once at the client size.
    HBITMAP background_ = nullptr;
    IOvSkinElement* backgroundElement_ = nullptr;
    SIZE backgroundSize_ = {0, 0};
};
