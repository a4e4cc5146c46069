/*
 * Implements the column header bar of the report control. It keeps a list of columns, each with a
 * title, a width and a sort state, plus a horizontal offset that follows the rows' scroll. Paint
 * draws each column's face from the skin's "List"/"HeaderBar" element or as a flat framed face,
 * adds a sort arrow and clips the title. A press near a column's right edge starts a resize that
 * fires a resized event while the width changes. A press elsewhere tracks one column and fires a
 * click event if released over it. PlaceItems lays one accessible child item over each column's
 * visible part whenever widths, the offset or the bar's rectangle change.
 */
#include "Toolkit/OvReportCtrlHeader.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Toolkit/OvScrollRules.h"
#include "Toolkit/OvWndDeleteProbe.h"

#include <oleacc.h>

#include <algorithm>

namespace {

// One column as screen readers see it: a column header whose default action clicks it. The
// header draws and handles the mouse; the item only stands for the column.
class HeaderItem : public OvControlWnd {
public:
    // Keeps the header pointer and a column index; the index must stay valid for the header's
    // column list.
    HeaderItem(OvReportCtrlHeader* header, int index) : header_(header), index_(index) {}
    // Never hit, so the mouse always reaches the header itself.
    bool HitTest(int, int, UINT) const override { return false; }
    OvString AccName() const override { return header_->GetColumn(index_).title; }
    OvString AccValue() const override
    {
        switch (header_->GetColumn(index_).sort) {
        case OvReportCtrlHeader::kAscending: return L"Ascending";
        case OvReportCtrlHeader::kDescending: return L"Descending";
        // An unsorted column reports an empty value.
        default: return OvString();
        }
    }
    long AccRole() const override { return ROLE_SYSTEM_COLUMNHEADER; }
    OvString AccDefaultAction() const override { return L"Click"; }
    bool AccDoDefaultAction() override
    {
        // Takes the same path as a mouse click, firing the column click event.
        header_->ClickColumn(index_);
        return true;
    }

private:
    OvReportCtrlHeader* header_;
    int index_;
};

COLORREF ProductColour(int number, COLORREF fallback)
{
    // The fallback is used only when there is no product info; otherwise the product's numbered
    // colour is returned.
    OvProductInfo* product = GetProductInfo();
    return product ? product->GetColour(number) : fallback;
}

IOvSkinElement* FindSkinElement(const wchar_t* group, const wchar_t* name)
{
    // Returns null when the tools interface, its skin service or the element is absent.
    IOvTools* tools = GetToolsInterface(false);
    IOvSkinService* skin = tools ? tools->GetSkin() : nullptr;
    return skin ? skin->FindElement(group, name) : nullptr;
}

}  // namespace

OvReportCtrlHeader::OvReportCtrlHeader() = default;

IOvSkinElement* OvReportCtrlHeader::BarElement()
{
    return FindSkinElement(L"List", L"HeaderBar");
}

IOvSkinElement* OvReportCtrlHeader::ArrowElement()
{
    // The bar's own "SortArrows" picture first, then the element of its own.
    if (IOvSkinElement* arrows = FindSkinElement(L"List::HeaderBar", L"SortArrows")) return arrows;
    return FindSkinElement(L"List", L"HeaderBarArrow");
}

int OvReportCtrlHeader::ColumnAt(const std::vector<int>& widths, int offset, int x)
{
    // Columns lie end to end from -offset, each over the half-open range [left, right), with
    // negative widths counted as zero. For widths {100, 80} and offset 30, column 0 covers -30..70
    // and column 1 covers 70..150. So x = 70 gives 1, and x = 150 gives -1.
    int left = -offset;
    for (size_t i = 0; i < widths.size(); ++i) {
        const int right = left + std::max(0, widths[i]);
        if (x >= left && x < right) return static_cast<int>(i);
        left = right;
    }
    return -1;
}

int OvReportCtrlHeader::DividerAt(const std::vector<int>& widths, int offset, int x, int grip)
{
    // Matches a column's right edge within grip pixels on either side. Later matches overwrite
    // earlier ones, so with widths {100, 2} and grip 4, x = 101 picks column 1. The loop stops
    // once an edge lies beyond x + grip. With widths {100, 80}, offset 0 and grip 4, x = 97 gives
    // 0 and x = 150 gives -1.
    int found = -1;
    int edge = -offset;
    for (size_t i = 0; i < widths.size(); ++i) {
        edge += std::max(0, widths[i]);
        if (x >= edge - grip && x <= edge + grip) found = static_cast<int>(i);
        if (edge - grip > x) break;
    }
    return found;
}

int OvReportCtrlHeader::DraggedWidth(int startWidth, int startX, int x, int minimum)
{
    // The width follows the pointer's travel since the press and never drops below the minimum. A
    // width of 100 pressed at x 200 becomes 50 at x 150 and the minimum at x 80.
    return std::max(minimum, startWidth + (x - startX));
}

int OvReportCtrlHeader::NextSort(int sort)
{
    // Ascending turns to descending; descending, unsorted or any other value turns to ascending.
    return sort == kAscending ? kDescending : kAscending;
}

int OvReportCtrlHeader::ArrowFrame(int sort, int state)
{
    // Frames: ascending, descending, then both again for a column under the pointer or pressed.
    const int base = sort == kDescending ? 1 : 0;
    // Descending adds 1, and any state above 0 (hover, pressed or disabled) adds 2. A descending
    // pressed column therefore uses frame 3.
    return base + (state > 0 ? 2 : 0);
}

int OvReportCtrlHeader::AddColumn(const wchar_t* title, int width, int sort)
{
    Column column;
    column.title = title;
    // Negative widths become 0, and the sort keeps only its low two bits.
    column.width = std::max(0, width);
    column.sort = sort & 3;
    columns_.push_back(column);
    // The item gets the new column's index, is created with an empty rectangle, and is then
    // positioned by PlaceItems.
    auto* item = new HeaderItem(this, ColumnCount() - 1);
    item->Create(this, RECT{0, 0, 0, 0});
    AddChild(item);
    items_.push_back(item);
    PlaceItems();
    Invalidate();
    return ColumnCount() - 1;
}

void OvReportCtrlHeader::SetColumnWidth(int index, int width)
{
    if (index < 0 || index >= ColumnCount()) return;
    columns_[index].width = std::max(0, width);
    PlaceItems();
    Invalidate();
}

void OvReportCtrlHeader::SetSort(int index, int sort)
{
    if (index < 0 || index >= ColumnCount()) return;
    columns_[index].sort = sort & 3;
    Invalidate();
}

void OvReportCtrlHeader::SortBy(int index)
{
    if (index < 0 || index >= ColumnCount()) return;
    // The next state is read before every column is cleared, so afterwards only this column is
    // sorted. No event is fired here.
    const int next = NextSort(columns_[index].sort);
    for (Column& column : columns_) column.sort = kUnsorted;
    columns_[index].sort = next;
    Invalidate();
}

void OvReportCtrlHeader::SetScrollOffset(int offset)
{
    // An unchanged offset skips re-placing the items and the repaint.
    if (offset == offset_) return;
    offset_ = offset;
    PlaceItems();
    Invalidate();
}

int OvReportCtrlHeader::PreferredHeight() const
{
    IOvSkinElement* bar = BarElement();
    // The skin bar's height, or 24 without it, scaled.
    return Scale(bar ? bar->GetHeight() : 24);
}

void OvReportCtrlHeader::ClickColumn(int index)
{
    if (index < 0 || index >= ColumnCount()) return;
    FireCallbacks(kColumnClickEvent, static_cast<WPARAM>(index), 0);
}

std::vector<int> OvReportCtrlHeader::Widths() const
{
    std::vector<int> widths;
    for (const Column& column : columns_) widths.push_back(column.width);
    return widths;
}

RECT OvReportCtrlHeader::ColumnRect(int index) const
{
    // Left is the sum of the earlier columns' widths from -offset. An index outside the list gets
    // zero width, and the height is the bar's own.
    int left = -offset_;
    for (int i = 0; i < index && i < ColumnCount(); ++i) left += columns_[i].width;
    const int width = index >= 0 && index < ColumnCount() ? columns_[index].width : 0;
    return {left, 0, left + width, rect_.bottom - rect_.top};
}

void OvReportCtrlHeader::PlaceItems()
{
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        RECT rect = ColumnRect(i);
        const RECT client = GetClientRect();
        RECT visible;
        // Items are clipped to the client area. A column wholly outside it gets a zero-width
        // rectangle at its left edge.
        if (!IntersectRect(&visible, &rect, &client)) visible = {rect.left, rect.top, rect.left, rect.bottom};
        items_[i]->Move(visible);
    }
}

bool OvReportCtrlHeader::Move(const RECT& rect, HRGN clip)
{
    // The client rectangle may have changed, so the items are clipped again.
    const bool moved = OvControlWnd::Move(rect, clip);
    PlaceItems();
    return moved;
}

int OvReportCtrlHeader::Grip() const
{
    return Scale(4);
}

bool OvReportCtrlHeader::OnLButtonDown(const OvMouseEvent& event)
{
    // Dividers are tested before columns, so a press within the grip of an edge resizes rather
    // than presses the column.
    const int divider = DividerAt(Widths(), offset_, event.x, Grip());
    if (divider >= 0) {
        sizing_ = divider;
        sizingStartWidth_ = columns_[divider].width;
        sizingStartX_ = event.x;
        SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
    } else {
        pressed_ = ColumnAt(Widths(), offset_, event.x);
        pressedInside_ = pressed_ >= 0;
    }
    // The mouse is captured only when a resize or a column press began; a press on the empty rest
    // only repaints.
    if (sizing_ >= 0 || pressed_ >= 0) SetCapture();
    Invalidate();
    return true;
}

bool OvReportCtrlHeader::OnMouseMove(const OvMouseEvent& event)
{
    if (sizing_ >= 0) {
        // With a minimum of 0 a column can be dragged to nothing. The event fires only when the
        // width really changes, after SetColumnWidth has re-placed the items.
        const int width = DraggedWidth(sizingStartWidth_, sizingStartX_, event.x, 0);
        SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
        if (width != columns_[sizing_].width) {
            SetColumnWidth(sizing_, width);
            FireCallbacks(kColumnResizedEvent, static_cast<WPARAM>(sizing_), width);
        }
        return true;
    }
    const int column = ColumnAt(Widths(), offset_, event.x);
    const RECT client = GetClientRect();
    // Only the vertical position is checked here; the horizontal one is covered by the column
    // match.
    const bool inside = event.y >= 0 && event.y < client.bottom;
    // While a column is pressed, only its pressed look toggles as the pointer leaves or returns;
    // hover is not updated.
    if (pressed_ >= 0) {
        const bool now = inside && column == pressed_;
        if (now != pressedInside_) {
            pressedInside_ = now;
            Invalidate();
        }
        return true;
    }
    if (DividerAt(Widths(), offset_, event.x, Grip()) >= 0) SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
    const int hover = inside ? column : -1;
    if (hover != hover_) {
        hover_ = hover;
        Invalidate();
    }
    return true;
}

bool OvReportCtrlHeader::OnLButtonUp(const OvMouseEvent& event)
{
    const int pressed = pressed_;
    // A click needs the release over the same column with the pressed look still on. The index is
    // kept because the state is cleared before the callback runs.
    const bool click = pressed_ >= 0 && pressedInside_ && ColumnAt(Widths(), offset_, event.x) == pressed_;
    pressed_ = -1;
    pressedInside_ = false;
    sizing_ = -1;
    ReleaseCapture();
    Invalidate();
    if (click) ClickColumn(pressed);
    return true;
}

bool OvReportCtrlHeader::OnCaptureChanged(HWND)
{
    // Losing capture cancels a press or resize without firing a click.
    pressed_ = -1;
    pressedInside_ = false;
    sizing_ = -1;
    Invalidate();
    return false;
}

void OvReportCtrlHeader::OnMouseLeave()
{
    if (hover_ >= 0) {
        hover_ = -1;
        Invalidate();
    }
}

void OvReportCtrlHeader::Paint(OvPaintContext& context)
{
    HDC dc = context.Dc();
    const RECT bounds = context.Bounds();
    IOvSkinElement* bar = BarElement();
    IOvSkinElement* arrows = ArrowElement();
    IOvTextDrawing* drawing = GetImageTextDrawing();
    // Product colours 1, 2, 3 and 34 or 35 are used, each with a system colour as fallback.
    const COLORREF face = ProductColour(1, GetSysColor(COLOR_BTNFACE));
    const COLORREF light = ProductColour(2, GetSysColor(COLOR_BTNHILIGHT));
    const COLORREF dark = ProductColour(3, GetSysColor(COLOR_BTNSHADOW));
    const bool enabled = IsEnabled(true);
    const COLORREF text = ProductColour(enabled ? 34 : 35, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));

    // The empty rest of the bar right of the last column.
    RECT rest = bounds;
    // The area right of the last column is drawn as an idle face, or as the disabled face when the
    // control is disabled.
    if (ColumnCount() > 0) rest.left = std::max<LONG>(bounds.left, ColumnRect(ColumnCount() - 1).right);
    const auto drawFace = [&](const RECT& rect, int frame) {
        if (bar) {
            // The skin's frame is capped at its last picture. Without a skin, the pressed frame 2
            // gets a face shaded by -16 with its light and dark frame colours swapped.
            bar->Draw(dc, rect, std::min(frame, std::max(0, bar->GetPictureCount() - 1)), 255, true);
            return;
        }
        HBRUSH brush = CreateSolidBrush(frame == 2 ? OvScrollRules::ShadeColour(face, -16) : face);
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
        if (drawing) drawing->DrawFrame(dc, rect, frame == 2 ? dark : light, frame == 2 ? light : dark);
    };
    if (rest.right > rest.left) drawFace(rest, enabled ? 0 : 3);

    const int padding = Scale(6);
    for (int i = 0; i < ColumnCount(); ++i) {
        const RECT rect = ColumnRect(i);
        // Columns with zero width or wholly outside the paint bounds are skipped.
        if (rect.right <= bounds.left || rect.left >= bounds.right || rect.right <= rect.left) continue;
        // The state is 3 when disabled, 2 while pressed with the pointer inside, and 1 for hover
        // only when nothing is pressed or being resized; otherwise it is 0.
        int state = 0;
        if (!enabled) state = 3;
        else if (pressed_ == i && pressedInside_) state = 2;
        else if (hover_ == i && pressed_ < 0 && sizing_ < 0) state = 1;
        drawFace(rect, state);
        RECT label = {rect.left + padding, rect.top, rect.right - padding, rect.bottom};
        const Column& column = columns_[i];
        if (column.sort != kUnsorted) {
            // The arrow is a square as wide as the skin element, or 8 pixels, scaled. It is
            // right-aligned in the padded label, vertically centred, and drawn only if it fits
            // entirely right of the label's left edge.
            const int size = Scale(arrows ? arrows->GetWidth() : 8);
            const RECT arrow = {label.right - size, rect.top + (rect.bottom - rect.top - size) / 2, label.right,
                                rect.top + (rect.bottom - rect.top - size) / 2 + size};
            if (arrow.left > label.left) {
                if (arrows) {
                    arrows->Draw(dc, arrow, std::min(ArrowFrame(column.sort, state), arrows->GetPictureCount() - 1),
                                 255, false);
                } else {
                    // A plain triangle: up for ascending, down for descending.
                    const int cx = (arrow.left + arrow.right) / 2;
                    // For a size of 8, h is 4, so the triangle is 8 wide and 4 tall, centred in
                    // the square.
                    const int h = size / 2;
                    const int top = arrow.top + (size - h) / 2;
                    POINT points[3];
                    if (column.sort == kAscending)
                        points[0] = {cx - h, top + h}, points[1] = {cx + h, top + h}, points[2] = {cx, top};
                    else
                        points[0] = {cx - h, top}, points[1] = {cx + h, top}, points[2] = {cx, top + h};
                    HBRUSH brush = CreateSolidBrush(text);
                    HPEN pen = CreatePen(PS_SOLID, 1, text);
                    HGDIOBJ oldBrush = SelectObject(dc, brush);
                    HGDIOBJ oldPen = SelectObject(dc, pen);
                    Polygon(dc, points, 3);
                    SelectObject(dc, oldBrush);
                    SelectObject(dc, oldPen);
                    DeleteObject(brush);
                    DeleteObject(pen);
                }
                // The title then ends 2 scaled pixels before the arrow.
                label.right = arrow.left - Scale(2);
            }
        }
        if (drawing && label.right > label.left) {
            // The title is clipped to the padded label and drawn without markup.
            const int saved = SaveDC(dc);
            IntersectClipRect(dc, label.left, label.top, label.right, label.bottom);
            drawing->Draw(dc, column.title, label, text,
                          IOvTextDrawing::kSingleLine | IOvTextDrawing::kVCentre | IOvTextDrawing::kNoMarkup);
            RestoreDC(dc, saved);
        }
    }
}

long OvReportCtrlHeader::AccRole() const
{
    // The bar itself is a grouping; its child items are the column headers.
    return ROLE_SYSTEM_GROUPING;
}
