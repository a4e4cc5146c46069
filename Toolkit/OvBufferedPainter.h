#pragma once
// Double-buffered painting of a system window: the invalid area is drawn into an off-screen
// bitmap and copied to the screen in one step, so nothing flickers.

#include <windows.h>

class OvBufferedPainter {
public:
    explicit OvBufferedPainter(HWND window);
    ~OvBufferedPainter();
    OvBufferedPainter(const OvBufferedPainter&) = delete;
    OvBufferedPainter& operator=(const OvBufferedPainter&) = delete;

    // The off-screen context (client coordinates) and the area being painted.
    HDC Dc() const { return memory_ ? memory_ : paint_.hdc; }
    const RECT& Area() const { return paint_.rcPaint; }
    SIZE ClientSize() const { return size_; }

private:
    HWND window_;
    PAINTSTRUCT paint_ = {};
    SIZE size_ = {0, 0};
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
};
