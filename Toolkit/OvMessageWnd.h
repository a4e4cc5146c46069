#pragma once
// A system window that takes messages (no operations of its own).

#include "Toolkit/OvBasicWnd.h"

class OvMessageWnd : public OvBasicWnd {
public:
    OV_WND_TYPE(OvMessageWnd, OvBasicWnd)
};
