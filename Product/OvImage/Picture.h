#pragma once
// A picture of the image library: a PNG, JPEG or ICO file decoded by the Windows Imaging
// Component into a premultiplied 32-bit bitmap, drawn with alpha blending.

#include "Core/Runtime/OvProductLibraryInterfaces.h"

class Picture final : public IOvPicture {
public:
    ~Picture();
    void Release() override { delete this; }
    bool LoadFile(const wchar_t* path) override;
    bool IsEmpty() override { return bitmap_ == nullptr; }
    int Width() override { return width_; }
    int Height() override { return height_; }
    bool Draw(HDC dc, const RECT& target, int mode, int opacity) override;

private:
    void Clear();
    HBITMAP bitmap_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};
