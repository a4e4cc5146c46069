/*
 * Holds one decoded bitmap and its size. LoadFile first drops any previous bitmap through Clear,
 * then decodes. Draw blends the bitmap onto a device context, either stretched to the target or
 * centred at its own size.
 */
#include "Product/OvImage/Picture.h"

#include "Product/Shared/WicDecoder.h"

Picture::~Picture()
{
    Clear();
}

void Picture::Clear()
{
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = nullptr;
    width_ = height_ = 0;
}

bool Picture::LoadFile(const wchar_t* path)
{
    Clear();
    HRESULT fault = S_OK;
    bitmap_ = WicDecoder::Decode(path, width_, height_, fault);
    return bitmap_ != nullptr;
}

bool Picture::Draw(HDC dc, const RECT& target, int mode, int opacity)
{
    // Opacity is the constant alpha and is clamped to 255 below; zero or less draws nothing and
    // reports false.
    if (!bitmap_ || opacity <= 0) return false;
    RECT to = target;
    if (mode == kCentred) {
        // Example: a 100-wide target at left 10 with a 40-wide picture gives left 10 + (100 - 40)
        // / 2 = 40.
        to.left = target.left + ((target.right - target.left) - width_) / 2;
        to.top = target.top + ((target.bottom - target.top) - height_) / 2;
        to.right = to.left + width_;
        to.bottom = to.top + height_;
    }
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap_);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(opacity > 255 ? 255 : opacity), AC_SRC_ALPHA};
    const BOOL ok = AlphaBlend(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, memory, 0, 0, width_,
                               height_, blend);
    SelectObject(memory, old);
    DeleteDC(memory);
    return ok != FALSE;
}
