/*
 * Paints the square between two scroll bars with the skin's "Stump" element when it draws,
 * otherwise with a solid fill, and reports itself to accessibility as white space.
 */
#include "Toolkit/OvScrollbarStumpWnd.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Toolkit/OvScrollbar.h"

#include <oleacc.h>

void OvScrollbarStumpWnd::Paint(OvPaintContext& context)
{
    if (IOvSkinElement* stump = OvScrollbar::SkinElement(L"Stump")) {
        if (stump->Draw(context.Dc(), context.Bounds(), 0, 255, true)) return;
    }
    OvProductInfo* product = GetProductInfo();
    // Without product information, the system button-face colour is used; the brush is created for
    // each paint and deleted straight after the fill.
    const COLORREF colour = product ? product->GetColour(1) : GetSysColor(COLOR_BTNFACE);
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT bounds = context.Bounds();
    FillRect(context.Dc(), &bounds, brush);
    DeleteObject(brush);
}

long OvScrollbarStumpWnd::AccRole() const
{
    return ROLE_SYSTEM_WHITESPACE;
}
