#include "Toolkit/OvDrawWnd.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Toolkit/OvBufferedPainter.h"

OvDrawWnd::~OvDrawWnd()
{
    if (background_) background_->Release();
}

COLORREF OvDrawWnd::BackgroundColour()
{
    OvProductInfo* product = GetProductInfo();
    return product ? product->GetColour(4) : GetSysColor(COLOR_BTNFACE);
}

bool OvDrawWnd::OnPaintMessage()
{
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
    // The stand-in skin service has no pictures; the background is the standard colour.
    if (background_ && (backgroundSize_.cx != context.Size().cx || backgroundSize_.cy != context.Size().cy)) {
        background_->Release();
        background_ = nullptr;
    }
    if (background_) {
        background_->Draw(context.Dc(), context.Bounds(), IOvPicture::kStretched, 255);
        return;
    }
    const COLORREF colour = BackgroundColour();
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

void OvDrawWnd::DispatchTimer(UINT id)
{
    if (id == kDeferredRedrawTimer) {
        KillTimer(id);
        Invalidate();
        return;
    }
    OvSystemWnd::DispatchTimer(id);
}

bool OvDrawWnd::OnNcDestroy()
{
    if (background_) background_->Release();
    background_ = nullptr;
    return OvSystemWnd::OnNcDestroy();
}
