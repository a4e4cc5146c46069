/*
 * Keeps the popup's rows and the index of the chosen one, draws them as fixed-height bands, and
 * turns key steps, hover and clicks into a new chosen row or an onTake call with the row's
 * category and result indices. SetItems and MoveSelection raise accessibility events so the value
 * read back through AccValue stays current, while hover changes the chosen row quietly. Only
 * result rows can be chosen; header, "See all" and searching rows are drawn but ignored by the
 * keys and the mouse.
 */
#include "Toolkit/OvSuggestionReportCtrl.h"

#include "Core/Runtime/OvProductLibraries.h"

#include <oleacc.h>

#include <algorithm>

void OvSuggestionReportCtrl::SetItems(const std::vector<Item>& items)
{
    // The chosen result stays chosen when it is still listed.
    const Item* old = Selected();
    // The category and result are copied before items_ is replaced, because old points into the
    // vector that the assignment overwrites; with nothing chosen both are -1.
    const int category = old ? old->category : -1;
    const int result = old ? old->result : -1;
    items_ = items;
    selected_ = -1;
    // If several result rows match, the last one becomes chosen; with no match nothing is.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].kind == kResult && items_[i].category == category && items_[i].result == result) selected_ = static_cast<int>(i);
    Invalidate();
    NotifyAccessibility(EVENT_OBJECT_VALUECHANGE);
}

const OvSuggestionReportCtrl::Item* OvSuggestionReportCtrl::Selected() const
{
    return selected_ >= 0 && selected_ < static_cast<int>(items_.size()) ? &items_[selected_] : nullptr;
}

void OvSuggestionReportCtrl::MoveSelection(int step)
{
    std::vector<int> rows;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].kind == kResult) rows.push_back(static_cast<int>(i));
    if (rows.empty()) return;
    int at = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == selected_) at = static_cast<int>(i);
    // With nothing chosen, a forward step picks the first result and a backward step keeps none.
    // Otherwise the clamp makes stepping back from the first result clear the choice and stepping
    // past the last stay there: rows {1,2,4} with row 4 chosen and step +1 gives 3, clamped to 2,
    // still row 4.
    at = at < 0 ? (step > 0 ? 0 : -1) : at + step;
    at = std::clamp(at, -1, static_cast<int>(rows.size()) - 1);
    selected_ = at < 0 ? -1 : rows[at];
    Invalidate();
    NotifyAccessibility(EVENT_OBJECT_SELECTION);
    NotifyAccessibility(EVENT_OBJECT_VALUECHANGE);
}

int OvSuggestionReportCtrl::RowHeight() const
{
    IOvFontService* fonts = GetImageFonts();
    return (fonts ? fonts->GetLineHeight() : 16) + Scale(4);
}

int OvSuggestionReportCtrl::ContentWidth() const
{
    IOvTextDrawing* drawing = GetImageTextDrawing();
    int width = 0;
    for (const Item& item : items_)
        if (drawing) width = std::max(width, static_cast<int>(drawing->Measure(nullptr, item.text, 0, IOvTextDrawing::kSingleLine | IOvTextDrawing::kNoMarkup).cx));
    return width + Scale(24);
}

int OvSuggestionReportCtrl::RowAt(int y) const
{
    // max(1, ...) guards the division, and y is tested on its own because integer division
    // truncates toward zero, so y = -5 would otherwise give row 0.
    const int row = y / std::max(1, RowHeight());
    return y >= 0 && row < static_cast<int>(items_.size()) ? row : -1;
}

void OvSuggestionReportCtrl::Paint(OvPaintContext& context)
{
    IOvTextDrawing* drawing = GetImageTextDrawing();
    if (!drawing) return;
    HDC dc = context.Dc();
    drawing->Fill(dc, context.Bounds(), RGB(255, 255, 255), 255);
    const int height = RowHeight();
    const int indent = Scale(6);
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        RECT row = {0, static_cast<LONG>(i) * height, context.Size().cx, static_cast<LONG>(i + 1) * height};
        COLORREF ink = RGB(32, 32, 32);
        unsigned flags = IOvTextDrawing::kSingleLine | IOvTextDrawing::kVCentre | IOvTextDrawing::kNoMarkup;
        RECT text = row;
        text.left += indent;
        if (item.kind == kHeader) {
            drawing->Fill(dc, row, RGB(232, 236, 244), 255);
            // Bold through the library's markup.
            drawing->Draw(dc, (L"<b>" + item.text + L"</b>").c_str(), text, RGB(48, 56, 72),
                          IOvTextDrawing::kSingleLine | IOvTextDrawing::kVCentre);
            continue;
        }
        // Non-header rows sit three indents in, below their header's text.
        text.left += indent * 2;
        if (static_cast<int>(i) == selected_) {
            drawing->Fill(dc, row, GetSysColor(COLOR_HIGHLIGHT), 255);
            ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
        } else if (item.kind != kResult) {
            ink = RGB(112, 112, 128);
        }
        drawing->Draw(dc, item.text, text, ink, flags);
    }
}

bool OvSuggestionReportCtrl::OnMouseMove(const OvMouseEvent& event)
{
    const int row = RowAt(event.y);
    // Hover moves the choice only onto result rows and raises no accessibility event, unlike
    // MoveSelection.
    if (row >= 0 && items_[row].kind == kResult && row != selected_) {
        selected_ = row;
        Invalidate();
    }
    return true;
}

bool OvSuggestionReportCtrl::OnLButtonUp(const OvMouseEvent& event)
{
    const int row = RowAt(event.y);
    if (row >= 0 && items_[row].kind == kResult && onTake) onTake(items_[row].category, items_[row].result);
    return true;
}

long OvSuggestionReportCtrl::AccRole() const
{
    return ROLE_SYSTEM_LIST;
}

// The rows, one per line, the chosen one marked with "> ".
OvString OvSuggestionReportCtrl::AccValue() const
{
    OvString value;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (i) value += L"\n";
        if (static_cast<int>(i) == selected_) value += L"> ";
        value += items_[i].text;
    }
    return value;
}
