#include "Product/OvImage/Picture.h"

#include <wincodec.h>

namespace {

template <class T>
void ReleaseAll(T* object)
{
    if (object) object->Release();
}

IWICImagingFactory* Factory()
{
    IWICImagingFactory* factory = nullptr;
    HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
    if (result == CO_E_NOTINITIALIZED) {
        // A thread that has not initialised COM: initialise it for the thread's lifetime.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
    }
    return SUCCEEDED(result) ? factory : nullptr;
}

}  // namespace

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
    IWICImagingFactory* factory = Factory();
    if (!factory) return false;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    bool ok = SUCCEEDED(factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                           &decoder)) &&
              SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
              SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                                              0.0, WICBitmapPaletteTypeCustom));
    UINT width = 0, height = 0;
    if (ok) ok = SUCCEEDED(converter->GetSize(&width, &height)) && width > 0 && height > 0;
    if (ok) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = static_cast<LONG>(width);
        info.bmiHeader.biHeight = -static_cast<LONG>(height);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ok = bitmap_ && SUCCEEDED(converter->CopyPixels(nullptr, width * 4, width * height * 4, static_cast<BYTE*>(bits)));
        if (ok) {
            width_ = static_cast<int>(width);
            height_ = static_cast<int>(height);
        } else {
            Clear();
        }
    }
    ReleaseAll(converter);
    ReleaseAll(frame);
    ReleaseAll(decoder);
    factory->Release();
    return ok;
}

bool Picture::Draw(HDC dc, const RECT& target, int mode, int opacity)
{
    if (!bitmap_ || opacity <= 0) return false;
    RECT to = target;
    if (mode == kCentred) {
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
