#pragma once
// The square between the ends of a vertical and a horizontal scroll bar: the skin element
// "Scrollbar" "Stump", or a fill in the product's colour 1.

#include "Toolkit/OvControlWnd.h"

class OvScrollbarStumpWnd : public OvControlWnd {
public:
    OV_WND_TYPE(OvScrollbarStumpWnd, OvControlWnd)
    void Paint(OvPaintContext& context) override;
    long AccRole() const override;
};
