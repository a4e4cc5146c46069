#pragma once
// An element of a loaded skin: the decoded picture file with its state pictures stacked from top
// to bottom, each drawn at scale times its natural size, and the margins that keep their size
// when the element is stretched.

#include "Core/Runtime/OvToolsInterface.h"

class SkinElement final : public IOvSkinElement {
public:
    struct Layout {
        int width = 0;    // natural size of one picture
        int height = 0;
        int pictures = 1;
        int scale = 1;    // picture file pixels per natural pixel
        RECT margins = {0, 0, 0, 0};   // natural pixels
    };

    SkinElement(const OvString& group, const OvString& name, const Layout& layout, HBITMAP bitmap,
                IOvWindowServices& windows);
    ~SkinElement();
    SkinElement(const SkinElement&) = delete;
    SkinElement& operator=(const SkinElement&) = delete;

    const OvString& Group() const { return group_; }
    const OvString& Name() const { return name_; }

    int GetPictureCount() override { return layout_.pictures; }
    int GetWidth() override { return layout_.width; }
    int GetHeight() override { return layout_.height; }
    bool Draw(HDC dc, const RECT& target, int picture, int opacity, bool stretch) override;

private:
    OvString group_;
    OvString name_;
    Layout layout_;
    HBITMAP bitmap_;
    IOvWindowServices& windows_;
};
