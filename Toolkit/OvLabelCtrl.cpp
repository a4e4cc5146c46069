/*
 * Measures and draws the label's text through the image library's text drawing, right-aligned when
 * the lowest bit of the style is set. Accessibility reports it as read-only static text with its
 * bold tags removed.
 */
#include "Toolkit/OvLabelCtrl.h"

#include "Core/Runtime/OvProductLibraries.h"

#include <oleacc.h>

OvLabelCtrl::OvLabelCtrl(const wchar_t* text, UINT style) : labelStyle_(style)
{
    text_ = text;
}

SIZE OvLabelCtrl::PreferredSize(int maxWidth) const
{
    IOvTextDrawing* drawing = GetImageTextDrawing();
    return drawing ? drawing->Measure(nullptr, text_, maxWidth, 0) : SIZE{0, 0};
}

void OvLabelCtrl::Paint(OvPaintContext& context)
{
    IOvTextDrawing* drawing = GetImageTextDrawing();
    OvProductInfo* product = GetProductInfo();
    if (!drawing) return;
    // Without product information the system window-text colour is used; otherwise the colour
    // index depends on whether the label is enabled.
    const COLORREF colour = product ? product->GetColour(IsEnabled(true) ? 34 : 35) : GetSysColor(COLOR_WINDOWTEXT);
    drawing->Draw(context.Dc(), text_, context.Bounds(), colour, (labelStyle_ & 1) ? unsigned(IOvTextDrawing::kRight) : 0u);
}

OvString OvLabelCtrl::AccName() const
{
    OvString name = text_;
    name.Replace(L"<b>", L"");
    name.Replace(L"</b>", L"");
    return name;
}

long OvLabelCtrl::AccRole() const
{
    return ROLE_SYSTEM_STATICTEXT;
}

long OvLabelCtrl::AccState() const
{
    return OvControlWnd::AccState() | STATE_SYSTEM_READONLY;
}
