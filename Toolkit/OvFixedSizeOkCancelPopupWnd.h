#pragma once
// An OK/Cancel popup of a fixed width (400 scaled pixels of client area) whose height is what its
// content needs: the derived dialog places its content top to bottom in LayoutContent, and the
// popup measures that layout before it opens.

#include "Toolkit/OvOkCancelPopupWnd.h"

class OvFixedSizeOkCancelPopupWnd : public OvOkCancelPopupWnd {
public:
    OV_WND_TYPE(OvFixedSizeOkCancelPopupWnd, OvOkCancelPopupWnd)

    // The client width.
    static int FixedWidth() { return Scale(400); }
    SIZE PreferredSize() override;
};
