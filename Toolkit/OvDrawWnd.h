#pragma once
// A system window that paints itself double-buffered: the skin background "DialogBack" (or the
// product's standard colour 4), then its windowless children.

#include "Toolkit/OvSystemWnd.h"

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
    void DispatchTimer(UINT id) override;
    bool OnNcDestroy() override;

    // The background colour without a skin background: standard colour 4.
    static COLORREF BackgroundColour();
    // The skin's "Frame" "DialogBack" element (none without a skin service or element).
    static IOvSkinElement* BackgroundElement();

private:
    void FreeBackground();

    // The skin background rendered once at the client size.
    HBITMAP background_ = nullptr;
    IOvSkinElement* backgroundElement_ = nullptr;
    SIZE backgroundSize_ = {0, 0};
};
