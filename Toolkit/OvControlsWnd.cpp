/*
 * Measures how tall the content must be at a given width by running the ordinary layout pass with
 * a helper that adds the height it consumed to a local total, which measuring_ points at while the
 * measurement runs.
 */
#include "Toolkit/OvControlsWnd.h"

#include "Toolkit/OvControlsWndFixedSizeLayout.h"

#include <memory>

CLayoutHelper* OvControlsWnd::MakeLayoutHelper(const RECT& client, int spacing)
{
    if (measuring_) return new OvControlsWndFixedSizeLayout(client, spacing, *measuring_);
    return OvDrawWnd::MakeLayoutHelper(client, spacing);
}

int OvControlsWnd::MeasureContentHeight(int width)
{
    int total = 0;
    measuring_ = &total;
    {
        // The helper is destroyed at the end of this block, and that is when it adds its height to
        // total, so total is final before measuring_ is cleared and the value is returned.
        std::unique_ptr<CLayoutHelper> helper(MakeLayoutHelper(RECT{0, 0, width, 0x7FFF}, StandardSpacing()));
        BeforeLayout(*helper);
        Layout(*helper);
        AfterLayout(*helper);
    }
    measuring_ = nullptr;
    return total;
}
