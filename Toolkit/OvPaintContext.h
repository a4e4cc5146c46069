#pragma once
// A drawing context handed to Paint: the device context with its origin at the window's
// top-left corner, the area being painted (in the window's coordinates) and the window's size.
// ChildScope clips drawing to a child's rectangle and moves the origin to its corner.

#include <windows.h>

class OvPaintContext {
public:
    OvPaintContext(HDC dc, const RECT& area, SIZE size) : dc_(dc), area_(area), size_(size) {}

    HDC Dc() const { return dc_; }
    const RECT& Area() const { return area_; }
    SIZE Size() const { return size_; }
    RECT Bounds() const { return {0, 0, size_.cx, size_.cy}; }

    class ChildScope {
    public:
        // Enters the child at rect (in the current coordinates); Entered() is false when the
        // child lies outside the area being painted.
        ChildScope(OvPaintContext& context, const RECT& rect);
        ~ChildScope();
        ChildScope(const ChildScope&) = delete;
        ChildScope& operator=(const ChildScope&) = delete;
        bool Entered() const { return saved_ != 0; }

    private:
        OvPaintContext& context_;
        RECT area_;
        SIZE size_;
        int saved_ = 0;
    };

private:
    HDC dc_;
    RECT area_;
    SIZE size_;
};

inline OvPaintContext::ChildScope::ChildScope(OvPaintContext& context, const RECT& rect)
    : context_(context), area_(context.area_), size_(context.size_)
{
    RECT visible;
    if (!IntersectRect(&visible, &context.area_, &rect)) return;
    saved_ = SaveDC(context.dc_);
    IntersectClipRect(context.dc_, visible.left, visible.top, visible.right, visible.bottom);
    OffsetViewportOrgEx(context.dc_, rect.left, rect.top, nullptr);
    OffsetRect(&visible, -rect.left, -rect.top);
    context.area_ = visible;
    context.size_ = {rect.right - rect.left, rect.bottom - rect.top};
}

inline OvPaintContext::ChildScope::~ChildScope()
{
    if (!saved_) return;
    RestoreDC(context_.dc_, saved_);
    context_.area_ = area_;
    context_.size_ = size_;
}
