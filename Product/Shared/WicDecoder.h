#pragma once
// Decoding of picture files (PNG, JPEG, ICO, ...) with the Windows Imaging Component into a
// top-down 32-bit DIB section with premultiplied alpha, ready for AlphaBlend. Shared by the
// product libraries that draw pictures.

#include <windows.h>

class WicDecoder {
public:
    // The decoded bitmap (the caller deletes it) with its size, or null with the failing HRESULT.
    static HBITMAP Decode(const wchar_t* path, int& width, int& height, HRESULT& fault);
};
