#pragma once
// The layout pass: on size changes (and on request) the hooks before layout, Layout and after
// layout get a CLayoutHelper with the client rectangle and the standard spacing.

#include "Toolkit/CLayoutHelper.h"
#include "Toolkit/OvCoreWnd.h"

class OvLayoutWnd : public OvCoreWnd {
public:
    OV_WND_TYPE(OvLayoutWnd, OvCoreWnd)

    // Runs the layout pass for a created window whose visible flag is set, with a non-empty client rectangle
    // (or an empty one when the window allows it).
    void RunLayout();
    virtual void BeforeLayout(CLayoutHelper&) {}
    virtual void Layout(CLayoutHelper&) {}
    virtual void AfterLayout(CLayoutHelper&) {}
    virtual bool AllowsEmptyClient() const { return false; }
    // True while layout must not run (a popup being created).
    virtual bool LayoutSuppressed() const { return false; }
    // The helper a layout pass uses (a fixed-size layout adds its own bookkeeping).
    virtual CLayoutHelper* MakeLayoutHelper(const RECT& client, int spacing);

    // Standard sizes.
    static int StandardSpacing() { return Scale(8); }
    // A text line: the default font's height plus 4 and 6 pixels, scaled.
    static int TextLineHeight();
    // A control row: the skin's "Frame" / "Button" element height (23 scaled pixels without it).
    static int ControlRowHeight();

    // The size event: remembers the size and, when it changed (or the type is not restored),
    // raises the size-changed event and runs the layout pass.
    bool OnSize(UINT type, int width, int height) override;

protected:
    OvLayoutWnd() = default;

private:
    int lastWidth_ = -1;
    int lastHeight_ = -1;
};
