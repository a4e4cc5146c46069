#pragma once
// The report control's item tree and its data-level operations: rows made, inserted, removed and
// sorted; check states with the states that rows with children derive from them; expansion with
// filling on demand; selection with the focus and anchor rows; the rows in display order; the
// type-ahead text. It needs no window: the control (OvReportCtrl) hears of changes through the
// protected hooks.

#include "Core/Threads/OvQSort.h"
#include "Toolkit/OvReportCtrlItem.h"

#include <string>
#include <unordered_map>

class OvReportCtrlData : public IOvQSortCompare {
public:
    // Option switches.
    enum Option : UINT {
        kCheckBoxes = 0x1,        // rows show a check box, and Space toggles it
        kDerivedChecks = 0x2,     // a row with children shows the state of its children
        kSkinnedTree = 0x4,       // background, colours and selection from the skin section "Tree"
        kAlignLeaves = 0x8,       // rows without children keep the space of an expand button
        kTopLevelButtons = 0x10,  // expand buttons on top-level rows
        kListMode = 0x20,         // Left and Right do not collapse and expand
    };
    // What a change touched (OnDataChanged).
    enum Change { kRowsChanged = 1, kLookChanged = 2 };

    OvReportCtrlData();
    virtual ~OvReportCtrlData();
    OvReportCtrlData(const OvReportCtrlData&) = delete;
    OvReportCtrlData& operator=(const OvReportCtrlData&) = delete;

    OvReportCtrlItem* Root() const { return root_; }
    UINT Options() const { return options_; }
    bool HasOption(UINT option) const { return (options_ & option) != 0; }
    void SetOption(UINT option, bool on);

    // Rows.
    // Makes a row for parent (not yet in the tree).
    virtual OvReportCtrlItem* CreateItem(OvReportCtrlItem* parent);
    // Makes and inserts a row under parent (null: the root) after another child (null: at the end).
    OvReportCtrlItem* InsertItem(OvReportCtrlItem* parent, const wchar_t* text,
                                 int check = OvReportCtrlRules::kUnchecked, OvReportCtrlItem* after = nullptr);
    // Inserts a row made by CreateItem; false when it cannot be placed there.
    bool InsertMadeItem(OvReportCtrlItem* parent, OvReportCtrlItem* item, OvReportCtrlItem* after = nullptr);
    // Removes and destroys a row with its children.
    void RemoveItem(OvReportCtrlItem* item);
    void RemoveAllItems();
    void SetItemText(OvReportCtrlItem* item, const wchar_t* text);
    OvString GetItemText(const OvReportCtrlItem* item) const;
    // Sets or clears flags that are not state (hidden, dimmed, ignores clicks, text option,
    // expandable) and updates the view.
    void SetItemFlags(OvReportCtrlItem* item, UINT set, UINT clear);
    // Sorts the children of a row by their text (ignoring case).
    void SortChildren(OvReportCtrlItem* parent);
    int ItemCount() const { return itemCount_; }
    int SelectedCount() const { return selectedCount_; }

    // Check states.
    // Sets a row's state; a row that derives its state and has children passes it to each child
    // (rows without a check box keep having none). The derived states are then recomputed.
    void SetCheck(OvReportCtrlItem* item, int state);
    // Nothing for a row without a check box; else unchecked for a checked row, checked otherwise.
    void ToggleCheck(OvReportCtrlItem* item);
    int GetCheck(const OvReportCtrlItem* item) const;
    // Whether a row shows the state of its children (the base: with the derived-checks option,
    // rows that have children). A row that derives its state shows unchecked without children.
    virtual bool DerivesCheckState(const OvReportCtrlItem* item) const;
    // Recomputes every derived state from the root down.
    void UpdateDerivedChecks();

    // Expansion: state 0 collapses, 1 expands, -1 toggles; with ensureVisible an expanded row and
    // as many of its children as fit are scrolled into view. True when the row changed.
    bool SetExpanded(OvReportCtrlItem* item, int state, bool ensureVisible);

    // Selection. Select marks a row (alone, or keeping the others) and makes it the focus and
    // anchor row; select false unmarks it.
    void Select(OvReportCtrlItem* item, bool select = true, bool alone = true);
    // Selects the rows in display order from the anchor to item (the others cleared unless
    // keepOthers); item becomes the focus row.
    void SelectRange(OvReportCtrlItem* item, bool keepOthers);
    void ClearSelection();
    OvReportCtrlItem* FirstSelected() const;
    OvReportCtrlItem* FocusItem() const { return focus_; }
    OvReportCtrlItem* AnchorItem() const { return anchor_; }
    void SetFocusItem(OvReportCtrlItem* item);
    void SetAnchorItem(OvReportCtrlItem* item) { anchor_ = item; }

    // Rows in display order: visible rows are those whose ancestors are expanded and that are not
    // hidden.
    bool IsRowVisible(const OvReportCtrlItem* item) const;
    OvReportCtrlItem* NextVisible(const OvReportCtrlItem* item) const;
    OvReportCtrlItem* PreviousVisible(const OvReportCtrlItem* item) const;
    OvReportCtrlItem* FirstVisible() const;
    OvReportCtrlItem* LastVisible() const;
    // The row count rows away (negative: upward), stopping at the first or last row.
    OvReportCtrlItem* VisibleAway(const OvReportCtrlItem* item, int count) const;
    // The next row in tree order (every row, expanded or not); null after the last.
    OvReportCtrlItem* NextInTree(const OvReportCtrlItem* item) const;

    // The type-ahead text and its counter (-1: the next character starts a new text).
    const OvString& TypeAheadText() const { return typeAhead_; }
    int TypeAheadCounter() const { return typeAheadCounter_; }
    // Adds a character (starting a new text after a pause); the counter becomes 0.
    void AddTypeAheadCharacter(wchar_t character);
    // One tick of the timer; false when the timer should stop.
    bool TypeAheadTick();
    void ResetTypeAhead();

    // IOvQSortCompare: rows by text, ignoring case.
    int Compare(void* a, void* b) override;

    // The shared text table: every distinct text once (for tests).
    int TextTableSize() const { return static_cast<int>(texts_.size()); }

protected:
    friend class OvReportCtrlItem;
    // Gives derived controls the chance to fill a row's children before it expands.
    virtual void FillChildren(OvReportCtrlItem*) {}
    // The rows or the look changed (kRowsChanged: rows came, went, expanded or were hidden).
    virtual void OnDataChanged(int) {}
    // Scrolls a row (and with children, as many of its children as fit) into view.
    virtual void EnsureRowVisible(OvReportCtrlItem*, bool /*withChildren*/) {}
    // A row's check state, selection or focus changed.
    virtual void OnCheckChanged(OvReportCtrlItem*) {}
    virtual void OnSelectionChanged(OvReportCtrlItem*) {}
    virtual void OnFocusItemChanged(OvReportCtrlItem*) {}
    virtual void OnExpansionChanged(OvReportCtrlItem*) {}
    // Whether a ToggleCheck of the row goes ahead (the base: always).
    virtual bool AllowToggle(OvReportCtrlItem*) { return true; }
    // A row is about to be destroyed.
    virtual void OnItemRemoving(OvReportCtrlItem*) {}
    // The row height of a row that is not hidden.
    virtual int DefaultRowHeight() const { return 18; }

    // Text table.
    const std::wstring* AcquireText(const wchar_t* text);
    void ReleaseText(const std::wstring* text);

private:
    void ForgetItem(OvReportCtrlItem* item);
    void SetCheckWithoutUpdate(OvReportCtrlItem* item, int state);
    int UpdateDerived(OvReportCtrlItem* item);
    // Recomputes the derived states of a row's ancestors (its own subtree being up to date).
    void UpdateDerivedUpward(OvReportCtrlItem* item);
    void SetSelectedBit(OvReportCtrlItem* item, bool selected);
    OvReportCtrlItem* LastVisibleBelow(OvReportCtrlItem* item) const;

    OvReportCtrlItem* root_ = nullptr;
    int itemCount_ = 0;
    int selectedCount_ = 0;
    OvReportCtrlItem* focus_ = nullptr;
    OvReportCtrlItem* anchor_ = nullptr;
    std::unordered_map<std::wstring, int> texts_;
    OvString typeAhead_;
    int typeAheadCounter_ = -1;
    UINT options_ = kTopLevelButtons;
    bool destroying_ = false;
};
