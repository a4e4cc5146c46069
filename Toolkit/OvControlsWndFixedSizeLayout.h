#pragma once
// A layout helper that, when it ends, adds the height its layout consumed (less one standard
// spacing) to a running total that never falls below 0. A fixed-width popup uses it to find the
// height its content needs.

#include "Toolkit/CLayoutHelper.h"

class OvControlsWndFixedSizeLayout : public CLayoutHelper {
public:
    OvControlsWndFixedSizeLayout(const RECT& client, int spacing, int& total)
        : CLayoutHelper(client, spacing), total_(total)
    {
    }
    ~OvControlsWndFixedSizeLayout() override
    {
        total_ += Consumed() - spacing_;
        if (total_ < 0) total_ = 0;
    }

private:
    int& total_;
};
