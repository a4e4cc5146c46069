/*
 * Decode runs a chain of steps: the factory, a decoder for the file, its first frame, a converter
 * to premultiplied BGRA, a size check, a DIB section and the pixel copy. Each step runs only while
 * fault still holds success, so the caller gets the first failing HRESULT. Every interface made is
 * released at the end on each path, and the bitmap is kept only when all steps succeeded.
 */
#include "Product/Shared/WicDecoder.h"

#include <wincodec.h>

namespace {

// Takes null for interfaces whose step was never reached, so the cleanup at the end needs no
// checks of its own.
template <class T>
void ReleaseAll(T* object)
{
    if (object) object->Release();
}

IWICImagingFactory* Factory(HRESULT& result)
{
    IWICImagingFactory* factory = nullptr;
    result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
    // Only this result leads to a second try; any other failure is passed back unchanged through
    // result.
    if (result == CO_E_NOTINITIALIZED) {
        // A thread that has not initialised COM: initialise it for the thread's lifetime.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
    }
    return SUCCEEDED(result) ? factory : nullptr;
}

}  // namespace

HBITMAP WicDecoder::Decode(const wchar_t* path, int& width, int& height, HRESULT& fault)
{
    width = height = 0;
    IWICImagingFactory* factory = Factory(fault);
    if (!factory) return nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    HBITMAP bitmap = nullptr;
    fault = factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand, &decoder);
    if (SUCCEEDED(fault)) fault = decoder->GetFrame(0, &frame);
    if (SUCCEEDED(fault)) fault = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(fault))
        fault = converter->Initialize(frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                      WICBitmapPaletteTypeCustom);
    UINT w = 0, h = 0;
    if (SUCCEEDED(fault)) fault = converter->GetSize(&w, &h);
    // The 16384 cap keeps the buffer size w * h * 4 inside a UINT: 16384 * 16384 * 4 = 1073741824,
    // below 2^32.
    if (SUCCEEDED(fault) && (w == 0 || h == 0 || w > 16384 || h > 16384)) fault = WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
    if (SUCCEEDED(fault)) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = static_cast<LONG>(w);
        // A negative height makes the section top-down, so the converter's first row lands first
        // in memory.
        info.bmiHeader.biHeight = -static_cast<LONG>(h);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // GetLastError can be zero after a failed CreateDIBSection, and a zero would turn into a
        // success code, so out-of-memory is reported instead.
        if (!bitmap) fault = HRESULT_FROM_WIN32(GetLastError() ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY);
        else fault = converter->CopyPixels(nullptr, w * 4, w * h * 4, static_cast<BYTE*>(bits));
        if (FAILED(fault) && bitmap) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
    // The sizes are set only on success and stay 0 otherwise, matching the null bitmap.
    if (bitmap) {
        width = static_cast<int>(w);
        height = static_cast<int>(h);
    }
    ReleaseAll(converter);
    ReleaseAll(frame);
    ReleaseAll(decoder);
    factory->Release();
    return bitmap;
}
