#pragma once
// A radio button of an OvRadioArray: checking it unchecks the others of its array and raises
// callback code 70; Up and Down move the choice within the array. Drawn from the skin's
// "Frame" / "RadioButton" (picture 2 x visual state + checked) with the caption in the
// "Frame::RadioButton" style.

#include "Toolkit/OvButtonBase.h"

class OvRadioArray;

class OvRadio : public OvButtonBase {
public:
    OV_WND_TYPE(OvRadio, OvButtonBase)
    explicit OvRadio(const wchar_t* caption = L"", OvRadioArray* array = nullptr);

    // Checks (unchecking the rest of the array, raising 70 when it becomes checked) or unchecks.
    void SetChecked(bool checked);
    bool IsChecked() const { return checked_; }
    OvRadioArray* GetArray() const { return array_; }
    void SetArray(OvRadioArray* array) { array_ = array; }
    void SetArrayFlag(int flag) { arrayFlag_ = flag; }
    int ArrayFlag() const { return arrayFlag_; }
    const RECT& HotRect() const { return hotRect_; }

    // The preferred size: the caption plus 4 scaled pixels, plus the element's width when the
    // skin has it.
    SIZE PreferredSize(int maxWidth = 0) const;

    void Click() override;
    COLORREF TextColour(int state) const override;
    bool IsOnActivePart(int x, int y) const override;
    bool WantsKey(UINT key, UINT message) override;
    bool OnKeyDown(UINT key, UINT flags) override;
    void Paint(OvPaintContext& context) override;
    long AccRole() const override;
    long AccState() const override;
    OvString AccDefaultAction() const override;

private:
    friend class OvRadioArray;
    // Unchecks without raising anything (the array moves the choice).
    void ClearCheck();
    void PaintCircle(HDC dc, const RECT& box, int visual, int share) const;

    bool checked_ = false;
    OvRadioArray* array_ = nullptr;
    int arrayFlag_ = 0;
    RECT hotRect_ = {0, 0, 0, 0};
};
