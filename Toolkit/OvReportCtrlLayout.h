#pragma once
// Row positions, hit-testing and scrolling of the report control, over its item tree: the shown
// rows in display order with their tops, the view (its size and scroll position, in pixels), the
// keyboard table and the type-ahead search. It needs no window; the control supplies the view
// size and metrics and hears of scrolling through OnScrollChanged.

#include "Toolkit/OvReportCtrlData.h"

#include <vector>

class OvReportCtrlLayout : public OvReportCtrlData {
public:
    // What a key did (ProcessKey).
    enum KeyResult { kKeyIgnored = 0, kKeyHandled = 1, kKeyActivate = 2 };

    OvReportCtrlLayout() = default;

    // The view: its size (without the scroll bars) and scroll position.
    void SetViewSize(int width, int height);
    int ViewWidth() const { return viewWidth_; }
    int ViewHeight() const { return viewHeight_; }
    int ScrollX() const { return scrollX_; }
    int ScrollY() const { return scrollY_; }
    // Sets the scroll position, each coordinate kept within its range; true when it moved.
    bool SetScrollPos(int x, int y);
    int MaxScrollX();
    int MaxScrollY();

    // The metrics rows are laid out with.
    void SetRowMetrics(const OvReportCtrlRules::RowMetrics& metrics) { metrics_ = metrics; }
    const OvReportCtrlRules::RowMetrics& RowMetrics() const { return metrics_; }
    void SetRowHeight(int height);
    int GetRowHeight() const { return rowHeight_; }

    // The shown rows in display order (rebuilt after the rows changed).
    int RowCount();
    OvReportCtrlItem* RowAt(int index);
    int IndexOfRow(const OvReportCtrlItem* item);
    // The top of a row in content coordinates (0 at the first row).
    int RowTop(int index);
    int ContentHeight();
    // The widest row seen so far (rows report their width as they are laid out).
    int ContentWidth() const { return contentWidth_; }
    void NoteRowWidth(int right);
    // The first row at or below a content y (-1 when none).
    int RowIndexAtY(int y);
    // The row's rectangle in view coordinates (scroll position applied; x from 0).
    RECT RowRect(int index);
    // The parts of a row in view coordinates.
    OvReportCtrlRules::RowParts RowParts(const OvReportCtrlItem* item, const RECT& rect) const;
    // The row at a point in view coordinates (null when none) and its index.
    OvReportCtrlItem* RowFromPoint(POINT point, int* index = nullptr);
    // The number of whole rows that fit in the view (at least 1).
    int RowsPerPage() const;

    // Scrolls a row (and with withChildren as many of its children as fit) into view.
    void EnsureRowVisible(OvReportCtrlItem* item, bool withChildren) override;

    // The keyboard table (key-down, with Shift and Ctrl as read at the time). kKeyActivate: the
    // first selected row was activated (ActivatedItem).
    int ProcessKey(UINT key, bool shift, bool ctrl);
    OvReportCtrlItem* ActivatedItem() const { return activated_; }
    // A move to target as the keys make it: Shift selects the range from the anchor, Ctrl moves
    // only the focus and anchor, otherwise target is selected alone; then it is scrolled into view.
    void MoveTo(OvReportCtrlItem* target, bool shift, bool ctrl);

    // Type-ahead: a typed character (true when taken: the search ran) and the search itself.
    bool TypeAheadCharacter(wchar_t character, bool ctrl);
    // The first shown row from the start (see OvReportCtrlRules::TypeAheadStart), wrapping,
    // whose text begins with text as the text service compares; null when none.
    OvReportCtrlItem* FindTypeAhead(const wchar_t* text);

protected:
    void OnDataChanged(int change) override;
    // The scroll position changed.
    virtual void OnScrollChanged() {}
    int DefaultRowHeight() const override { return rowHeight_; }
    void Rebuild();

private:
    std::vector<OvReportCtrlItem*> rows_;
    std::vector<int> tops_;   // tops_[i] of rows_[i]; one more: the content height
    bool rowsValid_ = false;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    int scrollX_ = 0;
    int scrollY_ = 0;
    int rowHeight_ = 18;
    int contentWidth_ = 0;
    OvReportCtrlRules::RowMetrics metrics_;
    OvReportCtrlItem* activated_ = nullptr;
};
