#pragma once
// A push button drawn from the skin: the element "Frame" / "Button" (or one of its own) with a
// picture for each visual state, and its caption in the element's text style.

#include "Toolkit/OvButtonBase.h"

class OvButton : public OvButtonBase {
public:
    OV_WND_TYPE(OvButton, OvButtonBase)
    explicit OvButton(const wchar_t* caption = L"");

    // The skin group and element (empty: "Frame" and "Button"); setting either clears the
    // default look.
    void SetSkinElement(const wchar_t* group, const wchar_t* element);
    OvString SkinGroup() const { return group_.IsEmpty() ? OvString(L"Frame") : group_; }
    OvString SkinElementName() const { return element_.IsEmpty() ? OvString(L"Button") : element_; }
    bool HasDefaultLook() const { return defaultLook_; }
    // Stretched to the button's rectangle (default) or drawn at its own size, centred.
    void SetStretch(bool stretch);

    // The preferred size for layouts.
    SIZE PreferredSize() const;

    COLORREF TextColour(int state) const override;
    void Paint(OvPaintContext& context) override;
    long AccRole() const override;

private:
    OvString StyleName() const { return SkinGroup() + L"::" + SkinElementName(); }
    void PaintLook(HDC dc, const RECT& box, int state, int share) const;

    OvString group_;
    OvString element_;
    bool defaultLook_ = true;
    bool stretch_ = true;
};
