/*
 * Paints the report control. Paint refreshes the colours, fills the background, clips to the rows
 * rectangle and walks the rows from the one at the vertical scroll position down to the first row
 * below the visible area. For each row it asks the item for its parts and has it draw in three
 * passes. The items call back into the drawing services here. Each service tries a skin element or
 * the image service first and falls back to plain fills. DrawRowText also reports measured text
 * widths to the layout, so a paint can widen the scrollable content.
 */
#include "Toolkit/OvReportCtrlDraw.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Toolkit/OvButtonBase.h"
#include "Toolkit/OvCheckbox.h"
#include "Toolkit/OvReportCtrlLayout.h"

#include <algorithm>

namespace {

// Returns the tools library's image service, or null when GetToolsInterface returns no tools
// interface.
IOvImageService* Images()
{
    IOvTools* tools = GetToolsInterface(false);
    return tools ? tools->GetImages() : nullptr;
}

// A check box drawn without the image service's pictures: a frame, a tick or a bar.
void PaintPlainCheck(HDC dc, const RECT& box, int state, COLORREF mark)
{
    // Nothing is drawn without the text-drawing service, because even the frame and mark depend on
    // it.
    IOvTextDrawing* drawing = GetImageTextDrawing();
    if (!drawing) return;
    drawing->Fill(dc, box, RGB(255, 255, 255), 255);
    const COLORREF frame = OvButtonBase::StandardColour(3, RGB(160, 168, 184));
    drawing->DrawFrame(dc, box, frame, frame);
    // Maps the report's check states to the check box's marks; any state other than grayed or
    // checked draws as unchecked.
    const int check = state == OvReportCtrlRules::kGrayed    ? OvCheckbox::kMixed
                      : state == OvReportCtrlRules::kChecked ? OvCheckbox::kChecked
                                                             : OvCheckbox::kUnchecked;
    OvCheckbox::PaintPlainMark(dc, box, check, mark, 255);
}

}  // namespace

OvReportCtrlDraw::OvReportCtrlDraw()
{
    // The same values, in field order, as the unskinned branch and fallbacks of UpdateColours, so
    // the colours are usable before the first Paint refreshes them.
    colours_ = {RGB(32, 32, 32),    RGB(255, 255, 255), RGB(32, 96, 192),   RGB(255, 255, 255), RGB(250, 250, 250),
                RGB(51, 122, 214),  RGB(245, 247, 250), RGB(160, 168, 184), RGB(128, 128, 128)};
}

void OvReportCtrlDraw::UpdateColours()
{
    // Runs at the start of every Paint, so a skin or option change shows on the next paint. The
    // border and the button lines always come from the standard colours, whichever look is active.
    const bool skinned = DrawnLayout().HasOption(OvReportCtrlData::kSkinnedTree);
    auto colour = [](int number, COLORREF fallback) { return OvButtonBase::StandardColour(number, fallback); };
    if (skinned) {
        colours_.text = colour(19, RGB(32, 32, 32));
        colours_.selectedText = colour(20, RGB(16, 32, 64));
        colours_.hoverText = colour(21, RGB(32, 96, 192));
        colours_.background = colour(22, RGB(255, 255, 255));
        colours_.unfocusedBackground = colour(23, RGB(250, 250, 250));
        colours_.selection = colour(24, RGB(204, 224, 250));
        colours_.alternate = colour(25, RGB(245, 247, 250));
    } else {
        colours_.text = RGB(32, 32, 32);
        colours_.selectedText = RGB(255, 255, 255);
        colours_.hoverText = RGB(32, 96, 192);
        colours_.background = RGB(255, 255, 255);
        colours_.unfocusedBackground = RGB(250, 250, 250);
        colours_.selection = RGB(51, 122, 214);
        colours_.alternate = RGB(245, 247, 250);
    }
    colours_.border = colour(3, RGB(160, 168, 184));
    colours_.buttonLines = colour(26, RGB(128, 128, 128));
}

COLORREF OvReportCtrlDraw::BackgroundColour() const
{
    return HasFocus() ? colours_.background : colours_.unfocusedBackground;
}

const wchar_t* OvReportCtrlDraw::SkinSection() const
{
    // DrawnLayout is a non-const virtual, hence the cast.
    return const_cast<OvReportCtrlDraw*>(this)->DrawnLayout().HasOption(OvReportCtrlData::kSkinnedTree) ? L"Tree"
                                                                                                       : L"List";
}

void OvReportCtrlDraw::FillRect(HDC dc, const RECT& rect, COLORREF colour)
{
    // Prefers the text-drawing service's opaque fill; otherwise a GDI brush is created and deleted
    // on each call.
    if (IOvTextDrawing* drawing = GetImageTextDrawing()) {
        drawing->Fill(dc, rect, colour, 255);
        return;
    }
    HBRUSH brush = CreateSolidBrush(colour);
    ::FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void OvReportCtrlDraw::DrawBackground(HDC dc, const RECT& bounds)
{
    // Falls back to the plain fill when the option is off, the element is missing, or the
    // element's Draw reports failure.
    if (DrawnLayout().HasOption(OvReportCtrlData::kSkinnedTree))
        if (IOvSkinElement* element = OvButtonBase::FindSkinElement(L"Tree", L"Background"))
            if (element->Draw(dc, bounds, 0, 255, true)) return;
    FillRect(dc, bounds, BackgroundColour());
}

void OvReportCtrlDraw::DrawSelectionBack(HDC dc, const RECT& row)
{
    if (IOvSkinElement* element = OvButtonBase::FindSkinElement(SkinSection(), L"Selection")) {
        // Picture 0 while the control has the focus, the last one (when there are two) without it.
        const int picture = !HasFocus() && element->GetPictureCount() > 1 ? 1 : 0;
        if (element->Draw(dc, row, picture, 255, true)) return;
    }
    FillRect(dc, row, colours_.selection);
}

void OvReportCtrlDraw::DrawExpandButton(HDC dc, const RECT& area, bool expanded)
{
    if (IOvSkinElement* element = OvButtonBase::FindSkinElement(L"Tree", L"ExpandButton")) {
        // The element's size is clamped to 1..16 before scaling, so a 20-pixel element is drawn at
        // Scale(16). It is then centred: in a 20-wide area a 16-wide box starts 2 pixels in.
        const int width = Scale(std::min(16, std::max(1, element->GetWidth())));
        const int height = Scale(std::min(16, std::max(1, element->GetHeight())));
        const int left = area.left + (area.right - area.left - width) / 2;
        const int top = area.top + (area.bottom - area.top - height) / 2;
        const RECT box = {left, top, left + width, top + height};
        const int picture = expanded ? kExpandedPicture : kCollapsedPicture;
        // The picture index is capped at the element's last picture, so an element with a single
        // picture shows picture 0 for both states.
        if (element->Draw(dc, box, std::min(picture, element->GetPictureCount() - 1), 255, true)) return;
    }
    // A 9 x 9 box with a minus, or a plus while collapsed.
    const int size = 9;
    // The box is always 9 unscaled pixels, centred: in a 20-wide area it starts at (20-9)/2 = 5.
    const int left = area.left + (area.right - area.left - size) / 2;
    const int top = area.top + (area.bottom - area.top - size) / 2;
    const COLORREF lines = colours_.buttonLines;
    // Four 1-pixel edges, then a horizontal bar on row 4 from column 2 to 6. A vertical bar on
    // column 4, rows 2 to 6, turns the minus into a plus.
    FillRect(dc, RECT{left, top, left + size, top + 1}, lines);
    FillRect(dc, RECT{left, top + size - 1, left + size, top + size}, lines);
    FillRect(dc, RECT{left, top, left + 1, top + size}, lines);
    FillRect(dc, RECT{left + size - 1, top, left + size, top + size}, lines);
    FillRect(dc, RECT{left + 2, top + size / 2, left + size - 2, top + size / 2 + 1}, lines);
    if (!expanded) FillRect(dc, RECT{left + size / 2, top + 2, left + size / 2 + 1, top + size - 2}, lines);
}

const wchar_t* OvReportCtrlDraw::CheckPictureName(int state)
{
    return state == OvReportCtrlRules::kChecked ? L"Checked"
           : state == OvReportCtrlRules::kGrayed ? L"GrayedCheck"
                                                  : L"Unchecked";
}

SIZE OvReportCtrlDraw::CheckSize()
{
    // The "Unchecked" picture's size is used for every state; a failed lookup or a zero dimension
    // keeps 16 x 16, and the result is scaled either way.
    SIZE size = {16, 16};
    if (IOvImageService* images = Images()) {
        SIZE natural = {0, 0};
        if (images->GetImageSize(L"Unchecked", natural) && natural.cx > 0 && natural.cy > 0) size = natural;
    }
    return {Scale(size.cx), Scale(size.cy)};
}

void OvReportCtrlDraw::DrawCheckPicture(HDC dc, const RECT& area, int state)
{
    // Falls back to the plain box, with its mark in the text colour, when there is no image
    // service or the named picture does not draw.
    if (IOvImageService* images = Images())
        if (images->DrawImage(dc, CheckPictureName(state), area, 255)) return;
    PaintPlainCheck(dc, area, state, colours_.text);
}

void OvReportCtrlDraw::DrawRowImage(HDC dc, const RECT& area, int image)
{
    // The image list draws at the area's top-left corner at the list's own size. Without a list,
    // the index becomes a decimal picture name, so 7 is looked up as "7". Nothing is drawn when
    // neither source exists.
    if (imageList_) {
        ImageList_Draw(imageList_, image, dc, area.left, area.top, ILD_TRANSPARENT);
        return;
    }
    if (IOvImageService* images = Images()) {
        wchar_t name[16];
        swprintf(name, 16, L"%d", image);
        images->DrawImage(dc, name, area, 255);
    }
}

void OvReportCtrlDraw::DrawRowText(HDC dc, const OvString& text, const RECT& box, COLORREF colour, bool markup)
{
    IOvTextDrawing* drawing = GetImageTextDrawing();
    // Nothing is drawn, and no width is noted, for empty text, an empty box or a missing
    // text-drawing service.
    if (!drawing || text.IsEmpty() || box.right <= box.left) return;
    unsigned flags = IOvTextDrawing::kSingleLine | IOvTextDrawing::kVCentre;
    if (!markup) flags |= IOvTextDrawing::kNoMarkup;
    // Wide texts run on to the right; the horizontal scroll bar reaches them.
    const RECT wide = {box.left, box.top, std::max(box.right, box.left + 4096), box.bottom};
    drawing->Draw(dc, text, wide, colour, flags);
    const SIZE size = drawing->Measure(dc, text, 0, flags);
    OvReportCtrlLayout& layout = DrawnLayout();
    const int before = layout.ContentWidth();
    const RECT rows = RowsRect();
    // The width is turned into a content coordinate: the offset from the rows' left edge, plus the
    // horizontal scroll, plus the text width, plus a scaled 6-pixel margin. For example, box.left
    // 120 with rows.left 0, scroll 30 and a 200-wide text notes 356 at 100 % scale.
    layout.NoteRowWidth(box.left - rows.left + layout.ScrollX() + size.cx + Scale(6));
    // The control is told only when noting the width actually changed the content width.
    if (layout.ContentWidth() != before) OnContentWidthSeen();
}

void OvReportCtrlDraw::Paint(OvPaintContext& context)
{
    HDC dc = context.Dc();
    const RECT bounds = context.Bounds();
    // Colours are read again before anything is drawn, so all parts of one paint use the same set.
    UpdateColours();
    // 1. Background.
    DrawBackground(dc, bounds);
    // 2. Rows, from the first one in view downwards.
    OvReportCtrlLayout& layout = DrawnLayout();
    const RECT rows = RowsRect();
    // The clip keeps rows inside the rows rectangle. It is restored before the after-draw hook and
    // the border, so those can draw outside it.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, rows.left, rows.top, rows.right, rows.bottom);
    const int count = layout.RowCount();
    // Starts at the row under the vertical scroll position; the clamp turns a -1 from the layout
    // into the first row.
    const int first = std::max(0, layout.RowIndexAtY(layout.ScrollY()));
    const int threads = std::max(1, DrawingThreads());
    (void)threads;   // rows are drawn on this thread: the base and its users ask for one
    for (int index = first; index < count; ++index) {
        RECT rect = layout.RowRect(index);
        // Moves the layout's row rectangle by the rows rectangle's origin into client coordinates.
        OffsetRect(&rect, rows.left, rows.top);
        // Rows are laid out top to bottom, so the first row starting at or below the bottom edge
        // ends the loop.
        if (rect.top >= rows.bottom) break;
        OvReportCtrlItem* item = layout.RowAt(index);
        const OvReportCtrlRules::RowParts parts = item->ComputeParts(rect);
        // Rows whose computed row part is empty are skipped entirely.
        if (IsRectEmpty(&parts.row)) continue;
        // All three passes of a row finish before the next row starts. The hover flag is true only
        // for the item stored in hoverRow_.
        for (int pass = 0; pass < 3; ++pass) item->DrawRow(*this, dc, parts, pass, index, item == hoverRow_);
    }
    RestoreDC(dc, saved);
    // 3. After-draw hook.
    AfterDraw(dc, rows);
    // 4. Border.
    if (border_)
        if (IOvTextDrawing* drawing = GetImageTextDrawing()) drawing->DrawFrame(dc, bounds, colours_.border, colours_.border);
    // 5. Child controls.
    PaintChildren(context);
}
