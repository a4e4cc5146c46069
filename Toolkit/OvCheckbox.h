#pragma once
// A check box: unchecked (0), checked (1) or mixed (2). A click checks an unchecked or mixed box
// and unchecks a checked one, raising callback code 70. Drawn from the skin's "Frame" /
// "CheckBox" (picture 2 x visual state + check state; mixed: the checked picture at half opacity
// over the unchecked one) with the caption in the "Frame::Checkbox" style.

#include "Toolkit/OvButtonBase.h"

class OvCheckbox : public OvButtonBase {
public:
    OV_WND_TYPE(OvCheckbox, OvButtonBase)
    enum Check { kUnchecked = 0, kChecked = 1, kMixed = 2 };

    explicit OvCheckbox(const wchar_t* caption = L"");

    void SetCheck(int state);
    int GetCheck() const { return check_; }
    // The box and caption: the part that reacts to the mouse (set when drawn).
    const RECT& HotRect() const { return hotRect_; }

    // The box size: the element's natural size, 16 x 16 without one (scaled).
    static SIZE BoxSize();
    // The mark of a box drawn without skin pictures: a tick when checked, a bar when mixed.
    static void PaintPlainMark(HDC dc, const RECT& box, int check, COLORREF colour, int share);
    // The preferred size within maxWidth (no limit when <= 0).
    SIZE PreferredSize(int maxWidth = 0) const;

    void Click() override;
    COLORREF TextColour(int state) const override;
    bool IsOnActivePart(int x, int y) const override;
    void OnLeftDoubleClick(int x, int y) override;
    void Paint(OvPaintContext& context) override;
    long AccRole() const override;
    long AccState() const override;
    OvString AccValue() const override;
    OvString AccDefaultAction() const override;

private:
    void ComputeHotRect(const RECT& bounds);
    void PaintBox(HDC dc, const RECT& box, int visual, int check, int share) const;

    int check_ = kUnchecked;
    RECT hotRect_ = {0, 0, 0, 0};
};
