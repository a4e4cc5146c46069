#pragma once
// A picture by name: the skin's element "ART" / name when the skin has one, else the file found
// in the product's "Custom Art\" or "Default Art\" folder, else the name as a path, loaded by the
// image library. Drawn fitted into the control, optionally framed, over its background unless
// transparent.

#include "Toolkit/OvControlWnd.h"

struct IOvPicture;
struct IOvSkinElement;

class OvImageStatic : public OvControlWnd {
public:
    OV_WND_TYPE(OvImageStatic, OvControlWnd)
    OvImageStatic() = default;
    ~OvImageStatic() override;

    // Loads the picture of that name (see above); false leaves the control empty.
    bool SetPicture(const wchar_t* name);
    const OvString& PictureName() const { return name_; }
    // "ART" when the picture came from the skin, else empty.
    const OvString& PictureGroup() const { return group_; }
    bool HasPicture() const { return picture_ || element_; }
    // The picture's own size (scaled for a skin element); 0 x 0 when empty.
    SIZE PictureSize() const;

    void SetBackground(COLORREF colour) { background_ = colour; hasBackground_ = true; Invalidate(); }
    void SetFramed(bool framed) { framed_ = framed; Invalidate(); }
    void SetTransparent(bool transparent) { transparent_ = transparent; Invalidate(); }

    // The art-file look-up: the first existing file of name in "<data>Custom Art\" and
    // "<data>Default Art\" (empty when none).
    static OvString FindArtFile(const wchar_t* name);
    // A rectangle of size fitted into box (keeping its proportions, never enlarged), centred.
    static RECT FitInto(const RECT& box, SIZE size);

    void Paint(OvPaintContext& context) override;
    long AccRole() const override;
    OvString AccName() const override { return name_; }

private:
    void Free();

    IOvPicture* picture_ = nullptr;      // owned
    IOvSkinElement* element_ = nullptr;  // the skin's
    OvString group_;
    OvString name_;
    COLORREF background_ = 0;
    bool hasBackground_ = false;
    bool framed_ = false;
    bool drawSwitch1_ = true;
    bool drawSwitch2_ = true;
    bool transparent_ = true;
};
