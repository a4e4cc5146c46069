#pragma once
// The column header bar of a column-report control: a row of column titles, each drawn with the
// skin element "List" "HeaderBar" in its state and, when the column is sorted, the sort arrow of
// its direction. A click on a column raises kColumnClickEvent (first: the column); dragging the
// divider at a column's right edge resizes it (kColumnResizedEvent: the column and its width).
// Every column is a column header for screen readers, whose default action is the click.

#include "Toolkit/OvControlWnd.h"

#include <vector>

struct IOvSkinElement;

class OvReportCtrlHeader : public OvControlWnd {
public:
    OV_WND_TYPE(OvReportCtrlHeader, OvControlWnd)

    static constexpr int kColumnClickEvent = 0x5C10;
    static constexpr int kColumnResizedEvent = 0x5C11;
    // Sort states (2 bits).
    enum Sort { kUnsorted = 0, kAscending = 1, kDescending = 2 };

    struct Column {
        OvString title;
        int width = 0;
        int sort = kUnsorted;
    };

    OvReportCtrlHeader();

    int AddColumn(const wchar_t* title, int width, int sort = kUnsorted);
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const Column& GetColumn(int index) const { return columns_[index]; }
    void SetColumnWidth(int index, int width);
    void SetSort(int index, int sort);
    // Sorts by one column: it takes the next direction, every other column none.
    void SortBy(int index);
    // The horizontal scroll offset of the report's content (columns move left by it).
    void SetScrollOffset(int offset);
    int GetScrollOffset() const { return offset_; }
    // The preferred height: the skin element's natural height (24 without it), scaled.
    int PreferredHeight() const;
    // Raises the click of a column (as a mouse click or the accessible default action does).
    void ClickColumn(int index);

    // Rules. The column at x (-1 past the last one); the column whose right edge lies within
    // grip pixels of x (-1 for none; the last such edge wins, so a column sized to 0 can be
    // widened again); the width while dragging; the sort after a click; the arrow's picture.
    static int ColumnAt(const std::vector<int>& widths, int offset, int x);
    static int DividerAt(const std::vector<int>& widths, int offset, int x, int grip);
    static int DraggedWidth(int startWidth, int startX, int x, int minimum);
    static int NextSort(int sort);
    static int ArrowFrame(int sort, int state);

    // The pressed column, the column under the pointer and the column being sized (-1: none).
    int PressedColumn() const { return pressed_; }
    int HoverColumn() const { return hover_; }
    int SizingColumn() const { return sizing_; }
    RECT ColumnRect(int index) const;

    void Paint(OvPaintContext& context) override;
    bool Move(const RECT& rect, HRGN clip = nullptr) override;
    bool OnLButtonDown(const OvMouseEvent& event) override;
    bool OnLButtonUp(const OvMouseEvent& event) override;
    bool OnMouseMove(const OvMouseEvent& event) override;
    bool OnCaptureChanged(HWND newCapture) override;
    void OnMouseLeave() override;
    long AccRole() const override;

    static IOvSkinElement* BarElement();
    static IOvSkinElement* ArrowElement();

private:
    std::vector<int> Widths() const;
    void PlaceItems();
    int Grip() const;

    std::vector<Column> columns_;
    std::vector<OvControlWnd*> items_;
    int offset_ = 0;
    int pressed_ = -1;
    bool pressedInside_ = false;
    int hover_ = -1;
    int sizing_ = -1;
    int sizingStartWidth_ = 0;
    int sizingStartX_ = 0;
};
