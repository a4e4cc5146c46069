#pragma once
// A drawn window that hosts windowless controls, with the fixed-size layout that measures the
// height its content needs.

#include "Toolkit/OvDrawWnd.h"

class OvControlsWnd : public OvDrawWnd {
public:
    OV_WND_TYPE(OvControlsWnd, OvDrawWnd)

    // The height the content needs at a given client width: a layout pass run with a fixed-size
    // layout helper on a client rectangle of that width.
    int MeasureContentHeight(int width);

    CLayoutHelper* MakeLayoutHelper(const RECT& client, int spacing) override;

private:
    int* measuring_ = nullptr;
};
