#pragma once
// A progress bar: the skin's "ProgressBar" / "Back" over the whole control and "Front" over the
// done part, whose width is the control's width x (position - minimum) / (maximum - minimum)
// rounded half away from zero.

#include "Toolkit/OvControlWnd.h"

class OvProgressCtrl : public OvControlWnd {
public:
    OV_WND_TYPE(OvProgressCtrl, OvControlWnd)
    OvProgressCtrl() = default;

    void SetRange(int minimum, int maximum);
    void SetPos(int position);
    int GetMin() const { return min_; }
    int GetMax() const { return max_; }
    int GetPos() const { return pos_; }
    void SetElementNames(const wchar_t* group, const wchar_t* back, const wchar_t* front);

    // The width of the done part for the current values.
    int FrontWidth(int width) const;
    // The preferred height: the standard control row.
    int PreferredHeight() const { return ControlRowHeight(); }

    void Paint(OvPaintContext& context) override;
    long AccRole() const override;
    OvString AccValue() const override;

private:
    void Changed();

    int min_ = 0;
    int max_ = 100;
    int pos_ = 0;
    OvString group_ = L"ProgressBar";
    OvString back_ = L"Back";
    OvString front_ = L"Front";
};
