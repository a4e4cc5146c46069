/*
 * Stacks windows in rows that span the client width minus one spacing on each side, with one
 * spacing above the first row and below each row.
 */
#include "Toolkit/CLayoutHelper.h"

#include "Toolkit/OvWnd.h"

CLayoutHelper::CLayoutHelper(const RECT& client, int spacing)
    : client_(client), spacing_(spacing), top_(client.top + spacing)
{
}

RECT CLayoutHelper::PlaceRow(OvWnd* window, int height)
{
    const RECT rect = {client_.left + spacing_, top_, client_.right - spacing_, top_ + height};
    if (window) window->Move(rect);
    top_ += height + spacing_;
    return rect;
}
