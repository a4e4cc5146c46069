#pragma once
// The list inside the suggestion popup: a header row per category, its best results, a "See
// all" row and a "Searching..." row. Results can be chosen with the keys and the mouse.

#include "Toolkit/OvControlWnd.h"

#include <functional>
#include <vector>

class OvSuggestionReportCtrl : public OvControlWnd {
public:
    OV_WND_TYPE(OvSuggestionReportCtrl, OvControlWnd)
    enum Kind { kHeader, kResult, kMore, kSearching };
    struct Item {
        int kind = kResult;
        OvString text;
        int category = -1;
        int result = -1;
    };
    // A row for a category's header (its title).
    using OvSuggestionReportCtrlHeaderItem = Item;

    // Called with (category, result) when a result row is clicked.
    std::function<void(int, int)> onTake;

    void SetItems(const std::vector<Item>& items);
    const std::vector<Item>& Items() const { return items_; }
    // Moves the chosen row among the result rows (none before the first).
    void MoveSelection(int step);
    const Item* Selected() const;
    int SelectedIndex() const { return selected_; }
    int RowHeight() const;
    int ContentHeight() const { return RowHeight() * static_cast<int>(items_.size()); }
    // The widest row text.
    int ContentWidth() const;

    void Paint(OvPaintContext& context) override;
    bool OnMouseMove(const OvMouseEvent& event) override;
    bool OnLButtonUp(const OvMouseEvent& event) override;
    long AccRole() const override;
    OvString AccValue() const override;

private:
    int RowAt(int y) const;

    std::vector<Item> items_;
    int selected_ = -1;
};
