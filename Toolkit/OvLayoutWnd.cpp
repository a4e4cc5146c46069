/*
 * Runs the layout pass. A real size change, or a direct call, builds a fresh helper from the
 * client rectangle and the standard spacing and passes it through the three layout hooks in order.
 * The pass stops as soon as a hook deletes the window.
 */
#include "Toolkit/OvLayoutWnd.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Toolkit/OvWndDeleteProbe.h"

#include <memory>

CLayoutHelper* OvLayoutWnd::MakeLayoutHelper(const RECT& client, int spacing)
{
    return new CLayoutHelper(client, spacing);
}

void OvLayoutWnd::RunLayout()
{
    if (!IsCreated() || !visible_ || LayoutSuppressed()) return;
    const RECT client = GetClientRect();
    if (IsRectEmpty(&client) && !AllowsEmptyClient()) return;
    // The helper comes from the overridable factory and is freed when the pass ends, however it
    // ends.
    std::unique_ptr<CLayoutHelper> helper(MakeLayoutHelper(client, StandardSpacing()));
    OvWndDeleteProbe probe(this);
    BeforeLayout(*helper);
    if (probe.Fired()) return;
    Layout(*helper);
    if (probe.Fired()) return;
    AfterLayout(*helper);
}

int OvLayoutWnd::TextLineHeight()
{
    IOvFontService* fonts = GetImageFonts();
    const int font = fonts ? fonts->GetLineHeight() : 13;
    return font + Scale(4) + Scale(6);
}

int OvLayoutWnd::ControlRowHeight()
{
    // The stand-in skin has no pictures; a button element is 23 pixels high.
    return Scale(23);
}

bool OvLayoutWnd::OnSize(UINT type, int width, int height)
{
    // A repeated restored size is ignored, while any type other than restored counts as a change.
    const bool changed = width != lastWidth_ || height != lastHeight_ || type != SIZE_RESTORED;
    lastWidth_ = width;
    lastHeight_ = height;
    if (!changed) return false;
    OvWndDeleteProbe probe(this);
    OnSizeChanged(width, height);
    if (!probe.Fired()) RunLayout();
    return false;
}
