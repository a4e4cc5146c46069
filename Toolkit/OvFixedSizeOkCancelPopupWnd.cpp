#include "Toolkit/OvFixedSizeOkCancelPopupWnd.h"

SIZE OvFixedSizeOkCancelPopupWnd::PreferredSize()
{
    // The content's height at the fixed width (it ends with one spacing), then the bar.
    const int content = MeasureContentHeight(FixedWidth());
    const SIZE client = {FixedWidth(), StandardSpacing() + content + ControlRowHeight() + StandardSpacing()};
    // The window around that client area.
    RECT rect = {0, 0, client.cx, client.cy};
    if (HWND handle = GetHandle())
        AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongW(handle, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongW(handle, GWL_EXSTYLE)));
    return {rect.right - rect.left, rect.bottom - rect.top};
}
