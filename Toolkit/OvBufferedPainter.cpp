/*
 * Wraps a paint cycle. The constructor calls BeginPaint and, when the invalid area is not empty,
 * creates a memory context with a bitmap the size of that area. The destructor copies the bitmap
 * to the window and calls EndPaint. Dc() falls back to the window's paint context whenever no
 * buffer could be made.
 */
#include "Toolkit/OvBufferedPainter.h"

OvBufferedPainter::OvBufferedPainter(HWND window) : window_(window)
{
    // Must be paired with the EndPaint in the destructor, which runs whether or not a buffer
    // exists.
    BeginPaint(window_, &paint_);
    RECT client = {};
    GetClientRect(window_, &client);
    // Uses right and bottom as the size because a client rectangle always starts at 0,0.
    size_ = {client.right, client.bottom};
    const RECT& area = paint_.rcPaint;
    // An empty area gets no buffer, so Dc() returns the paint context.
    if (area.right <= area.left || area.bottom <= area.top) return;
    memory_ = CreateCompatibleDC(paint_.hdc);
    bitmap_ = CreateCompatibleBitmap(paint_.hdc, area.right - area.left, area.bottom - area.top);
    // If either object failed, both are released and drawing goes straight to the paint context.
    if (!memory_ || !bitmap_) {
        if (memory_) DeleteDC(memory_);
        if (bitmap_) DeleteObject(bitmap_);
        memory_ = nullptr;
        bitmap_ = nullptr;
        return;
    }
    // The previous bitmap is kept so it can be selected back before the buffer bitmap is deleted.
    oldBitmap_ = SelectObject(memory_, bitmap_);
    // The bitmap covers the painted area only: its origin is moved so that drawing uses client
    // coordinates, and drawing is clipped to the area.
    SetViewportOrgEx(memory_, -area.left, -area.top, nullptr);
    IntersectClipRect(memory_, area.left, area.top, area.right, area.bottom);
}

OvBufferedPainter::~OvBufferedPainter()
{
    if (memory_) {
        const RECT& area = paint_.rcPaint;
        // With the origin reset, bitmap pixel 0,0 is the source; for an area starting at 10,20,
        // client point 10,20 was drawn to bitmap 0,0 and is copied back to 10,20.
        SetViewportOrgEx(memory_, 0, 0, nullptr);
        BitBlt(paint_.hdc, area.left, area.top, area.right - area.left, area.bottom - area.top, memory_, 0, 0,
               SRCCOPY);
        SelectObject(memory_, oldBitmap_);
        DeleteObject(bitmap_);
        DeleteDC(memory_);
    }
    EndPaint(window_, &paint_);
}
