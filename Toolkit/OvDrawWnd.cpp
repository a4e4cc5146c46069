/*
 * Paints the window double-buffered: a cached bitmap of the skin background element, or a flat
 * colour when there is no element, then the windowless children. The bitmap is rebuilt whenever
 * the element or the client size changes, and it is freed on destruction and on non-client
 * destroy. Two timers drive repaints. One invalidates once after a delay; the other repaints
 * registered rectangles every 15 ms until each transition's duration has passed.
 */
#include "Toolkit/OvDrawWnd.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Toolkit/OvBufferedPainter.h"

OvDrawWnd::~OvDrawWnd()
{
    FreeBackground();
}

void OvDrawWnd::FreeBackground()
{
    if (background_) DeleteObject(background_);
    background_ = nullptr;
    backgroundElement_ = nullptr;
    backgroundSize_ = {0, 0};
}

IOvSkinElement* OvDrawWnd::BackgroundElement()
{
    IOvTools* tools = GetToolsInterface(false);
    IOvSkinService* skin = tools ? tools->GetSkin() : nullptr;
    return skin ? skin->FindElement(L"Frame", L"DialogBack") : nullptr;
}

COLORREF OvDrawWnd::BackgroundColour()
{
    OvProductInfo* product = GetProductInfo();
    // Without product info, the system button-face colour is used.
    return product ? product->GetColour(4) : GetSysColor(COLOR_BTNFACE);
}

bool OvDrawWnd::OnPaintMessage()
{
    // With no handle, nothing is painted and false is returned. Otherwise the message counts as
    // handled even when the window is not created and Paint is skipped.
    if (!handle_) return false;
    OvBufferedPainter painter(handle_);
    OvPaintContext context(painter.Dc(), painter.Area(), painter.ClientSize());
    if (IsCreated()) Paint(context);
    return true;
}

void OvDrawWnd::Paint(OvPaintContext& context)
{
    PaintBackground(context);
    PaintChildren(context);
}

void OvDrawWnd::PaintBackground(OvPaintContext& context)
{
    const COLORREF colour = BackgroundColour();
    IOvSkinElement* element = BackgroundElement();
    const SIZE size = context.Size();
    // A cached bitmap made for another element or another size is dropped. Example: resizing from
    // 300x200 to 320x200 frees it, so it is rebuilt below at 320x200.
    if (background_ && (element != backgroundElement_ || size.cx != backgroundSize_.cx || size.cy != backgroundSize_.cy))
        FreeBackground();
    if (element && !background_ && size.cx > 0 && size.cy > 0) {
        // Rendered once at the client size over the standard colour, so that it is opaque.
        HDC memory = CreateCompatibleDC(context.Dc());
        HBITMAP bitmap = memory ? CreateCompatibleBitmap(context.Dc(), size.cx, size.cy) : nullptr;
        if (bitmap) {
            HGDIOBJ old = SelectObject(memory, bitmap);
            const RECT all = {0, 0, size.cx, size.cy};
            HBRUSH brush = CreateSolidBrush(colour);
            FillRect(memory, &all, brush);
            DeleteObject(brush);
            element->Draw(memory, all, 0, 255, true);
            SelectObject(memory, old);
            background_ = bitmap;
            backgroundElement_ = element;
            backgroundSize_ = size;
        }
        if (memory) DeleteDC(memory);
    }
    if (background_) {
        const RECT& area = context.Area();
        HDC memory = CreateCompatibleDC(context.Dc());
        HGDIOBJ old = SelectObject(memory, background_);
        // Only the area being painted is copied, from the same coordinates in the bitmap, because
        // the bitmap covers the whole client area.
        BitBlt(context.Dc(), area.left, area.top, area.right - area.left, area.bottom - area.top, memory, area.left,
               area.top, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        return;
    }
    // Without a bitmap, either because there is no element or because creating it failed, the area
    // is filled with the plain colour.
    if (IOvTextDrawing* drawing = GetImageTextDrawing()) {
        drawing->Fill(context.Dc(), context.Area(), colour, 255);
    } else {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(context.Dc(), &context.Area(), brush);
        DeleteObject(brush);
    }
}

void OvDrawWnd::DeferRedraw(UINT delay)
{
    SetTimer(kDeferredRedrawTimer, delay);
}

void OvDrawWnd::AnimateRedraw(const RECT& rect, UINT durationMs)
{
    Invalidate(&rect);
    // A rectangle that is already animating restarts its clock with the new duration instead of
    // getting a second entry.
    for (Transition& transition : transitions_) {
        if (EqualRect(&transition.rect, &rect)) {
            transition.start = GetTickCount();
            transition.duration = durationMs;
            return;
        }
    }
    transitions_.push_back({rect, GetTickCount(), durationMs});
    // Only the first transition starts the 15 ms timer; StepTransitions kills it once the list is
    // empty.
    if (transitions_.size() == 1) SetTimer(kTransitionTimer, 15);
}

void OvDrawWnd::StepTransitions()
{
    const DWORD now = GetTickCount();
    for (auto it = transitions_.begin(); it != transitions_.end();) {
        Invalidate(&it->rect);
        // Each rectangle is invalidated once more on its final frame before it is removed. The
        // unsigned subtraction of tick counts stays correct when GetTickCount wraps around.
        if (now - it->start >= it->duration)
            it = transitions_.erase(it);
        else
            ++it;
    }
    if (transitions_.empty()) KillTimer(kTransitionTimer);
}

void OvDrawWnd::DispatchTimer(UINT id)
{
    if (id == kTransitionTimer) {
        StepTransitions();
        return;
    }
    if (id == kDeferredRedrawTimer) {
        // The timer is killed first, so a deferred redraw happens only once per DeferRedraw.
        KillTimer(id);
        Invalidate();
        return;
    }
    OvSystemWnd::DispatchTimer(id);
}

bool OvDrawWnd::OnNcDestroy()
{
    // Transitions and the cached bitmap are dropped before the base handles destruction.
    transitions_.clear();
    FreeBackground();
    return OvSystemWnd::OnNcDestroy();
}
