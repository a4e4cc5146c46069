#pragma once
// A window whose accessible children include items that are not windows (the rows of a report
// control): OvAccessible lists them first, as simple elements numbered from 1, before the
// window's windowless controls. Events name an item by its own identifier (AccItemId).

#include "Core/Text/OvString.h"

#include <windows.h>

class IOvAccessibleItems {
public:
    virtual ~IOvAccessibleItems() = default;
    virtual int AccItemCount() = 0;
    // The identifier events use for an item, and the item an identifier names (-1: none).
    virtual LONG AccItemId(int index) = 0;
    virtual int AccItemFromId(LONG id) = 0;
    virtual OvString AccItemName(int index) = 0;
    virtual OvString AccItemValue(int index) = 0;
    virtual long AccItemRole(int index) = 0;
    virtual long AccItemState(int index) = 0;
    // The item's rectangle in screen coordinates.
    virtual RECT AccItemScreenRect(int index) = 0;
    virtual OvString AccItemDefaultAction(int index) = 0;
    virtual bool AccItemDoDefaultAction(int index) = 0;
    // SELFLAG_ values; false when nothing was done.
    virtual bool AccItemSelect(int index, long flags) = 0;
    // The focused item (-1: none) and the item at a screen point (-1: none).
    virtual int AccItemFocus() = 0;
    virtual int AccItemAtScreen(POINT point) = 0;
};
