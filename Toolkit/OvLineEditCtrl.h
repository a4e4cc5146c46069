#pragma once
// A small single-line text field: typing inserts at the caret, Backspace and Delete remove,
// Left, Right, Home and End move the caret, a click puts it at the pointer. The text is the
// window text (GetText and SetText), which is all the folder chooser asks of its field.

#include "Toolkit/OvControlWnd.h"

class OvLineEditCtrl : public OvControlWnd {
public:
    OV_WND_TYPE(OvLineEditCtrl, OvControlWnd)
    // Callback code raised when the user changes the text.
    enum Code { kChanged = 80 };

    explicit OvLineEditCtrl(const wchar_t* text = L"");

    void SetText(const wchar_t* text) override;
    int CaretPosition() const { return caret_; }
    void SetAccName(const wchar_t* name) { accName_ = name; }
    // Inserts at the caret as typing does.
    void InsertText(const wchar_t* text);

    bool WantsKey(UINT key, UINT message) override;
    bool OnKeyDown(UINT key, UINT flags) override;
    bool OnChar(UINT character, UINT flags) override;
    bool OnLButtonDown(const OvMouseEvent& event) override;
    bool OnMouseMove(const OvMouseEvent& event) override;
    void OnFocusChanged(bool gained) override;
    void Paint(OvPaintContext& context) override;
    long AccRole() const override;
    OvString AccName() const override { return accName_; }
    OvString AccValue() const override { return text_; }

private:
    // The text's width up to a position.
    int WidthTo(int position) const;
    void Edited();

    int caret_ = 0;
    int scroll_ = 0;   // pixels of text scrolled out on the left
    OvString accName_;
};
