#pragma once
// The painting of the report control, in this order: the background (the skin's "Tree" /
// "Background" with the skinned tree look, else the focused or unfocused background colour), the
// shown rows (each in passes 0, 1 and 2; the rows draw in pass 1: selection, expand button, check
// box, image, text), the after-draw hook, the border, and the child controls (the scroll bars).
// With the skinned tree look the colours are the product's colours 19 to 25 (text, selected
// text, hover text, background, unfocused background, selection, alternate row); otherwise the
// toolkit's own. Expand buttons without the skin's element use colour 26.

#include "Toolkit/OvControlWnd.h"
#include "Toolkit/OvReportCtrlRules.h"

#include <commctrl.h>

class OvReportCtrlItem;
class OvReportCtrlLayout;

class OvReportCtrlDraw : public OvControlWnd {
public:
    OV_WND_TYPE(OvReportCtrlDraw, OvControlWnd)

    struct Colours {
        COLORREF text;
        COLORREF selectedText;
        COLORREF hoverText;
        COLORREF background;
        COLORREF unfocusedBackground;
        COLORREF selection;
        COLORREF alternate;
        COLORREF border;
        COLORREF buttonLines;
    };
    // The expand button's pictures in the skin element "Tree" / "ExpandButton".
    enum ExpandPicture { kCollapsedPicture = 0, kExpandedPicture = 1 };

    const Colours& GetColours() const { return colours_; }
    // The background colour in use (focused or not).
    COLORREF BackgroundColour() const;
    void SetAlternateRows(bool on) { alternateRows_ = on; }
    bool AlternateRows() const { return alternateRows_; }
    void SetBorder(bool on) { border_ = on; }
    // Row images come from this list when it is set (else from the tools library's images).
    void SetImageList(HIMAGELIST list) { imageList_ = list; }
    // The row under the pointer (drawn in the hover colour).
    OvReportCtrlItem* HoverRow() const { return hoverRow_; }
    // Reads the colours again (the skin or the product description changed).
    void UpdateColours();

    // Drawing services the rows use.
    void DrawSelectionBack(HDC dc, const RECT& row);
    void DrawExpandButton(HDC dc, const RECT& area, bool expanded);
    void DrawCheckPicture(HDC dc, const RECT& area, int state);
    void DrawRowImage(HDC dc, const RECT& area, int image);
    void DrawRowText(HDC dc, const OvString& text, const RECT& box, COLORREF colour, bool markup);
    void FillRect(HDC dc, const RECT& rect, COLORREF colour);

    // The size of the check pictures (the image service's "Unchecked", else 16 x 16), scaled.
    static SIZE CheckSize();
    // The picture name of a check state: "Checked", "GrayedCheck" or "Unchecked".
    static const wchar_t* CheckPictureName(int state);
    // Whether the skinned tree look draws from the skin section "Tree" (else "List").
    const wchar_t* SkinSection() const;

    void Paint(OvPaintContext& context) override;

protected:
    OvReportCtrlDraw();
    // The layout being drawn (the control's own).
    virtual OvReportCtrlLayout& DrawnLayout() = 0;
    // The rectangle of the rows in client coordinates (without the scroll bars).
    virtual RECT RowsRect() const = 0;
    // The number of drawing threads (at least 1).
    virtual int DrawingThreads() const { return 1; }
    // Drawn after the rows, before the border.
    virtual void AfterDraw(HDC, const RECT& /*rows*/) {}
    virtual void DrawBackground(HDC dc, const RECT& bounds);
    // The rows' widths seen in a paint may widen the content (the control updates its bars).
    virtual void OnContentWidthSeen() {}

    OvReportCtrlItem* hoverRow_ = nullptr;

private:
    Colours colours_;
    bool alternateRows_ = false;
    bool border_ = true;
    HIMAGELIST imageList_ = nullptr;
};
