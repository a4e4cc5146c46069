#pragma once
// The toolkit's list and tree control: a windowless control over an item tree (OvReportCtrlData,
// with its layout OvReportCtrlLayout), painted by OvReportCtrlDraw, with the keyboard table, the
// type-ahead search (timer 3004), mouse handling, two scroll bars (left out where the space across
// them is under 40 units; enlarged by the setting "Properties" / "List Enlarge Scrollbars"),
// middle-button scrolling (CMiddleScrollHelper) and an outline for accessibility (each shown row
// an outline item: its name, its level as the value, check, expansion, selection and focus
// states, and a default action that toggles its check box).
//
// A checkable two-level list:
//     auto* list = new OvReportCtrl;
//     list->Create(page, rect);
//     page->AddChild(list);
//     list->SetOption(OvReportCtrlData::kCheckBoxes | OvReportCtrlData::kDerivedChecks, true);
//     OvReportCtrlItem* group = list->InsertItem(nullptr, L"Pictures");
//     list->InsertItem(group, L"PNG image", OvReportCtrlRules::kChecked);
//
// Callback events raised on the control: kItemActivatedEvent (Enter or a double click; first: the
// row, second: its position in client coordinates as MAKELPARAM), kFocusLeftEvent (1002: the focus
// went to a window outside the control that is not a tooltip), kCheckChangedEvent (first: the
// row), kSelectionChangedEvent, kExpandedEvent (first: the row).

#include "Toolkit/CMiddleScrollHelper.h"
#include "Toolkit/IMiddleScrollOwner.h"
#include "Toolkit/IOvAccessibleItems.h"
#include "Toolkit/OvReportCtrlDraw.h"
#include "Toolkit/OvReportCtrlLayout.h"

#include <memory>

class OvScrollbar;
class OvScrollbarStumpWnd;

class OvReportCtrl : public OvReportCtrlDraw,
                     public OvReportCtrlLayout,
                     public IMiddleScrollOwner,
                     public IOvAccessibleItems {
public:
    OV_WND_TYPE(OvReportCtrl, OvReportCtrlDraw)
    enum Event {
        kItemActivatedEvent = 1001,
        kFocusLeftEvent = 1002,
        kCheckChangedEvent = 1003,
        kSelectionChangedEvent = 1004,
        kExpandedEvent = 1005,
    };
    static constexpr UINT kTypeAheadTimer = OvReportCtrlRules::kTypeAheadTimer;
    // A middle-scroll tick's interval in ms.
    static constexpr UINT kMiddleScrollInterval = 20;

    OvReportCtrl();
    ~OvReportCtrl() override;

    OvScrollbar* VerticalBar() const { return vertical_; }
    OvScrollbar* HorizontalBar() const { return horizontal_; }
    // The rows' area in client coordinates (without the scroll bars and border).
    RECT RowsRect() const override;
    // A row's rectangle in client coordinates (empty when it is not shown).
    RECT ItemRect(const OvReportCtrlItem* item);
    // The row at a point in client coordinates (null when none).
    OvReportCtrlItem* ItemFromPoint(POINT point);
    // Scrolls a row into view.
    void EnsureVisible(OvReportCtrlItem* item) { EnsureRowVisible(item, false); }
    bool IsMiddleScrolling() const { return middle_ && middle_->IsActive(); }
    // Lays the bars and rows out again (after options or sizes changed).
    void UpdateLayout();

    // OvWnd.
    bool OnCreate() override;
    void OnDestroy() override;
    void Layout(CLayoutHelper&) override { UpdateLayout(); }
    void Paint(OvPaintContext& context) override;
    // Enter activates the first selected row (on by default); off, Enter goes to the dialog.
    void SetEnterActivates(bool on) { enterActivates_ = on; }
    bool WantsKey(UINT key, UINT message) override;
    bool OnKeyDown(UINT key, UINT flags) override;
    bool OnChar(UINT character, UINT flags) override;
    bool OnLButtonDown(const OvMouseEvent& event) override;
    void OnLeftClick(int x, int y) override;
    void OnLeftDoubleClick(int x, int y) override;
    bool OnMouseMove(const OvMouseEvent& event) override;
    void OnMouseLeave() override;
    bool OnMouseWheel(const OvMouseEvent& event) override;
    bool OnMouseHWheel(const OvMouseEvent& event) override;
    bool OnMButtonDown(const OvMouseEvent& event) override;
    bool OnVScroll(UINT code, int position, HWND bar) override;
    bool OnHScroll(UINT code, int position, HWND bar) override;
    void OnTimer(UINT id) override;
    void OnFocusChanged(bool gained) override;
    long AccRole() const override;
    long AccState() const override;

    // IMiddleScrollOwner.
    void MiddleScroll(int horizontal, int vertical) override;
    void MiddleScrollEnded() override;

    // IOvAccessibleItems: the shown rows.
    int AccItemCount() override;
    LONG AccItemId(int index) override;
    int AccItemFromId(LONG id) override;
    OvString AccItemName(int index) override;
    OvString AccItemValue(int index) override;
    long AccItemRole(int index) override;
    long AccItemState(int index) override;
    RECT AccItemScreenRect(int index) override;
    OvString AccItemDefaultAction(int index) override;
    bool AccItemDoDefaultAction(int index) override;
    bool AccItemSelect(int index, long flags) override;
    int AccItemFocus() override;
    int AccItemAtScreen(POINT point) override;

protected:
    // The item-clicked hook: a left click on a row that is not hidden, does not ignore clicks and
    // was not pressed in its expand button. The base: Shift selects the range from the anchor
    // (Ctrl keeps the others), Ctrl toggles the row's selection, otherwise the row is selected
    // alone unless StartInPlaceEdit takes it. When the press already toggled the row's check box,
    // a ToggleCheck of that row from within the hook does nothing, so one click toggles once.
    virtual void OnItemClicked(OvReportCtrlItem* item, UINT keys);
    virtual bool StartInPlaceEdit(OvReportCtrlItem*) { return false; }

    // OvReportCtrlDraw.
    OvReportCtrlLayout& DrawnLayout() override { return *this; }
    void OnContentWidthSeen() override;

    // OvReportCtrlData / OvReportCtrlLayout hooks.
    void OnDataChanged(int change) override;
    void OnScrollChanged() override;
    void OnCheckChanged(OvReportCtrlItem* item) override;
    void OnSelectionChanged(OvReportCtrlItem* item) override;
    void OnFocusItemChanged(OvReportCtrlItem* item) override;
    void OnItemRemoving(OvReportCtrlItem* item) override;
    void OnExpansionChanged(OvReportCtrlItem* item) override;
    bool AllowToggle(OvReportCtrlItem* item) override;

private:
    // Applies the metrics (row height, check size) for the screen.
    void UpdateMetrics();
    void UpdateBars();
    void NotifyRow(DWORD event, const OvReportCtrlItem* item) const;
    // Mouse keys from the event's MK_ flags, or the keyboard's state when none.
    static UINT KeysNow();

    OvScrollbar* vertical_ = nullptr;
    OvScrollbar* horizontal_ = nullptr;
    OvScrollbarStumpWnd* stump_ = nullptr;
    RECT rows_ = {0, 0, 0, 0};
    bool layingOut_ = false;
    bool layoutPending_ = false;
    bool redrawPending_ = false;
    bool enterActivates_ = true;
    std::unique_ptr<CMiddleScrollHelper> middle_;
    // The press on a row: the row, whether it hit the expand button, whether it toggled the check.
    OvReportCtrlItem* pressedRow_ = nullptr;
    bool pressedButton_ = false;
    OvReportCtrlItem* pressToggled_ = nullptr;
    // While the item-clicked hook runs after a press that toggled this row.
    OvReportCtrlItem* swallowToggle_ = nullptr;
};
