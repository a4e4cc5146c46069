#pragma once
// A plain windowless text: the attached label of a control. It draws its text with the image
// library in the product's standard text colour and takes no input.

#include "Toolkit/OvControlWnd.h"

class OvLabelCtrl : public OvControlWnd {
public:
    OV_WND_TYPE(OvLabelCtrl, OvControlWnd)
    OvLabelCtrl(const wchar_t* text, UINT style);

    // The text's size within maxWidth (no limit when <= 0).
    SIZE PreferredSize(int maxWidth) const;
    void Paint(OvPaintContext& context) override;
    // Clicks go through to what lies beneath.
    bool HitTest(int, int, UINT) const override { return false; }
    long AccRole() const override;
    // The text without its bold markup.
    OvString AccName() const override;
    long AccState() const override;

private:
    UINT labelStyle_;
};
