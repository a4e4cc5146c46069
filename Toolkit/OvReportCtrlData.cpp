/*
 * Holds the row tree and every data-level change to it. It owns the root row and keeps the row
 * count, the selected count, the focus and anchor rows, and a table of texts shared by reference
 * count. Most public changes end in OnDataChanged with kRowsChanged or kLookChanged, and check,
 * selection, focus, expansion and removal are also reported through their own hooks. With
 * kDerivedChecks, UpdateDerived recomputes a subtree from the bottom up and UpdateDerivedUpward
 * walks the ancestors; inserts, removals, check and expansion changes run them. Display-order
 * walks skip hidden rows and the children of collapsed rows, while NextInTree visits every row.
 */
#include "Toolkit/OvReportCtrlData.h"

#include "Core/Text/OvStringSearch.h"

#include <unordered_set>
#include <vector>

OvReportCtrlData::OvReportCtrlData()
{
    // The root belongs to this data but is never counted, so ForgetItem and the row count leave it
    // out.
    root_ = new OvReportCtrlInternalRootItem(this);
}

OvReportCtrlData::~OvReportCtrlData()
{
    // Set before the delete so that ForgetItem, run by each row as the tree is torn down, skips
    // the OnItemRemoving hook; in a base destructor the control's override would not be reached
    // anyway.
    destroying_ = true;
    focus_ = anchor_ = nullptr;
    delete root_;
    root_ = nullptr;
}

void OvReportCtrlData::SetOption(UINT option, bool on)
{
    const UINT before = options_;
    options_ = on ? (options_ | option) : (options_ & ~option);
    // Setting an option to the state it already has raises no hook. For example, options 0x10 with
    // SetOption(kCheckBoxes, true) becomes 0x11 and is reported, while a second identical call
    // returns here.
    if (options_ == before) return;
    // Switching derived checks on recomputes every group; switched off, DerivesCheckState is
    // false, so the pass changes nothing.
    if (option & kDerivedChecks) UpdateDerivedChecks();
    OnDataChanged(kRowsChanged | kLookChanged);
}

// Text table

const std::wstring* OvReportCtrlData::AcquireText(const wchar_t* text)
{
    // try_emplace adds the text with a count of 0 only when it is absent, and a null text is
    // stored as the empty string. The returned pointer stays valid while the entry exists, because
    // unordered_map nodes do not move on rehash.
    auto entry = texts_.try_emplace(std::wstring(text ? text : L""), 0).first;
    ++entry->second;
    return &entry->first;
}

void OvReportCtrlData::ReleaseText(const std::wstring* text)
{
    if (!text) return;
    auto entry = texts_.find(*text);
    // The entry is erased when its last user releases it; a text that is not in the table is
    // ignored.
    if (entry != texts_.end() && --entry->second <= 0) texts_.erase(entry);
}

// Rows

OvReportCtrlItem* OvReportCtrlData::CreateItem(OvReportCtrlItem*)
{
    // The base ignores the parent and always makes a tree row.
    return new OvTreeReportCtrlItem(this);
}

OvReportCtrlItem* OvReportCtrlData::InsertItem(OvReportCtrlItem* parent, const wchar_t* text, int check,
                                               OvReportCtrlItem* after)
{
    if (!parent) parent = root_;
    OvReportCtrlItem* item = CreateItem(parent);
    if (!item) return nullptr;
    item->SetText(text);
    item->SetCheckBits(check);
    // A row that cannot be placed is destroyed here, so the caller gets null and nothing leaks.
    if (!InsertMadeItem(parent, item, after)) {
        item->Destroy();
        return nullptr;
    }
    return item;
}

bool OvReportCtrlData::InsertMadeItem(OvReportCtrlItem* parent, OvReportCtrlItem* item, OvReportCtrlItem* after)
{
    if (!parent) parent = root_;
    // Rejects a row from another tree, one already linked, the root itself, or a parent that
    // belongs to another tree.
    if (!item || item->GetData() != this || item->GetParent() || item == root_ || parent->GetData() != this) return false;
    if (after && after->GetParent() != parent) return false;
    parent->LinkChild(item, after);
    // counted_ marks the row, so ForgetItem later decrements the counts only for rows that were
    // added here.
    item->counted_ = true;
    ++itemCount_;
    // A row made already selected is added to selectedCount_, keeping the count equal to the
    // selected rows in the tree.
    if (item->IsSelected()) ++selectedCount_;
    if (HasOption(kDerivedChecks)) {
        // The new subtree derives its own states first; then the parent chain reads those fresh
        // states.
        UpdateDerived(item);
        UpdateDerivedUpward(parent);
    }
    OnDataChanged(kRowsChanged);
    return true;
}

void OvReportCtrlData::ForgetItem(OvReportCtrlItem* item)
{
    // Called by every row as it is destroyed (children first).
    if (item == root_ || !item->counted_) return;
    // Each row is forgotten as it is destroyed, so the counts drop row by row and focus or anchor
    // never point at a freed row.
    --itemCount_;
    if (item->IsSelected()) --selectedCount_;
    if (item == focus_) focus_ = nullptr;
    if (item == anchor_) anchor_ = nullptr;
    if (!destroying_) OnItemRemoving(item);
}

void OvReportCtrlData::RemoveItem(OvReportCtrlItem* item)
{
    if (!item || item == root_ || item->GetData() != this) return;
    OvReportCtrlItem* parent = item->GetParent();
    // Either way the row and its children are destroyed; a row without a parent is destroyed
    // directly.
    if (parent)
        parent->RemoveChild(item);
    else
        item->Destroy();
    // The parent chain is recomputed only after the child has gone, so the removed row no longer
    // counts in the groups' states.
    if (HasOption(kDerivedChecks) && parent) UpdateDerivedUpward(parent);
    OnDataChanged(kRowsChanged);
}

void OvReportCtrlData::RemoveAllItems()
{
    root_->RemoveAllChildren();
    focus_ = anchor_ = nullptr;
    OnDataChanged(kRowsChanged);
}

void OvReportCtrlData::SetItemText(OvReportCtrlItem* item, const wchar_t* text)
{
    if (!item) return;
    item->SetText(text);
    OnDataChanged(kLookChanged);
}

OvString OvReportCtrlData::GetItemText(const OvReportCtrlItem* item) const
{
    return item ? item->GetText() : OvString();
}

void OvReportCtrlData::SetItemFlags(OvReportCtrlItem* item, UINT set, UINT clear)
{
    if (!item) return;
    // Selection, check and expansion bits are masked out; they change only through their own
    // methods, which keep the counts and raise the hooks.
    const UINT state = OvReportCtrlItem::kSelected | OvReportCtrlItem::kCheckMask | OvReportCtrlItem::kExpanded;
    const UINT before = item->GetFlags();
    item->SetFlagBits(set & ~state, clear & ~state);
    if (item->GetFlags() == before) return;
    // A row that becomes hidden loses its selection, so a hidden row is never selected.
    if (item->IsHidden() && item->IsSelected()) SetSelectedBit(item, false);
    // Only a change to hidden or expandable alters which rows are shown. For example, setting
    // kHidden puts kHidden in before ^ after and gives kRowsChanged; a dimmed change gives
    // kLookChanged.
    OnDataChanged((before ^ item->GetFlags()) & (OvReportCtrlItem::kHidden | OvReportCtrlItem::kExpandable)
                      ? kRowsChanged
                      : kLookChanged);
}

int OvReportCtrlData::Compare(void* a, void* b)
{
    const auto* first = static_cast<OvReportCtrlItem*>(a);
    const auto* second = static_cast<OvReportCtrlItem*>(b);
    return CompareText(first->GetText().c_str(), second->GetText().c_str(), 1, 0);
}

void OvReportCtrlData::SortChildren(OvReportCtrlItem* parent)
{
    if (!parent) parent = root_;
    const int count = parent->ChildCount();
    // With fewer than two children there is nothing to sort and no hook is raised.
    if (count < 2) return;
    std::vector<OvReportCtrlItem*> rows;
    for (int i = 0; i < count; ++i) rows.push_back(parent->GetChild(i));
    // OvQSort orders the copied pointers through Compare, leaving the children's links untouched
    // until the relink below.
    OvQSort sorter(reinterpret_cast<void**>(rows.data()), count, this);
    sorter.Sort();
    for (OvReportCtrlItem* row : rows) parent->UnlinkChild(row);
    // All children are unlinked first, then appended again in sorted order.
    for (OvReportCtrlItem* row : rows) parent->LinkChild(row, nullptr);
    OnDataChanged(kRowsChanged);
}

// Check states

bool OvReportCtrlData::DerivesCheckState(const OvReportCtrlItem* item) const
{
    // With the option, rows with children show their children's state; leaves keep their own.
    return HasOption(kDerivedChecks) && item && item->HasChildren();
}

int OvReportCtrlData::GetCheck(const OvReportCtrlItem* item) const
{
    return item ? item->GetCheck() : OvReportCtrlRules::kNoCheck;
}

void OvReportCtrlData::SetCheckWithoutUpdate(OvReportCtrlItem* item, int state)
{
    // A group's state is pushed down to its leaves; the group itself is not written here, and
    // SetCheck's UpdateDerived sets it afterwards. For example, setting a group checked over
    // children checked, unchecked and no-check checks the first two and skips the third.
    if (DerivesCheckState(item) && item->HasChildren()) {
        for (int i = 0; i < item->ChildCount(); ++i) {
            OvReportCtrlItem* child = item->GetChild(i);
            // A row without a check box keeps having none when its group is set.
            if (child->GetCheck() == OvReportCtrlRules::kNoCheck && state != OvReportCtrlRules::kNoCheck) continue;
            SetCheckWithoutUpdate(child, state);
        }
        return;
    }
    // Leaves already in the state raise no hook.
    if (item->GetCheck() == state) return;
    item->SetCheckBits(state);
    OnCheckChanged(item);
}

void OvReportCtrlData::SetCheck(OvReportCtrlItem* item, int state)
{
    // States outside 0..kNoCheck and the root are ignored.
    if (!item || item == root_ || state < 0 || state > OvReportCtrlRules::kNoCheck) return;
    SetCheckWithoutUpdate(item, state);
    // Only the row's subtree and its ancestors changed: the rest keeps its derived states.
    UpdateDerived(item);
    // For an unlinked row the parent is null, and the upward walk stops at once.
    UpdateDerivedUpward(item->GetParent());
    OnDataChanged(kLookChanged);
}

void OvReportCtrlData::ToggleCheck(OvReportCtrlItem* item)
{
    if (!item || item == root_) return;
    const int next = OvReportCtrlRules::ToggledCheckState(item->GetCheck());
    // A negative next state means the row has no toggle; AllowToggle is asked only when a toggle
    // exists.
    if (next < 0 || !AllowToggle(item)) return;
    SetCheck(item, next);
}

int OvReportCtrlData::UpdateDerived(OvReportCtrlItem* item)
{
    std::vector<int> states;
    const int count = item->ChildCount();
    states.reserve(count);
    // Post-order: each child returns its freshly derived state before its parent combines them.
    for (int i = 0; i < count; ++i) states.push_back(UpdateDerived(item->GetChild(i)));
    // The root and rows that keep their own state return it unchanged, but their subtrees were
    // still updated above.
    if (item == root_ || !DerivesCheckState(item)) return item->GetCheck();
    const int derived = OvReportCtrlRules::DerivedCheckState(states);
    if (derived != item->GetCheck()) {
        item->SetCheckBits(derived);
        OnCheckChanged(item);
    }
    return derived;
}

void OvReportCtrlData::UpdateDerivedUpward(OvReportCtrlItem* item)
{
    std::vector<int> states;
    for (OvReportCtrlItem* up = item; up && up != root_; up = up->GetParent()) {
        // Rows that keep their own state are stepped over, not stopped at, so groups above them
        // are still updated.
        if (!DerivesCheckState(up)) continue;
        states.clear();
        for (int i = 0; i < up->ChildCount(); ++i) states.push_back(up->GetChild(i)->GetCheck());
        const int derived = OvReportCtrlRules::DerivedCheckState(states);
        // An ancestor that did not change does not end the walk; every ancestor up to the root is
        // checked.
        if (derived == up->GetCheck()) continue;
        up->SetCheckBits(derived);
        OnCheckChanged(up);
    }
}

void OvReportCtrlData::UpdateDerivedChecks()
{
    UpdateDerived(root_);
}

// Expansion

bool OvReportCtrlData::SetExpanded(OvReportCtrlItem* item, int state, bool ensureVisible)
{
    if (!item || item == root_) return false;
    // A leaf that is not marked expandable cannot expand or collapse.
    if (!item->HasChildren() && !item->Has(OvReportCtrlItem::kExpandable)) return false;
    // A negative state toggles; any other non-zero value expands.
    const bool expand = state < 0 ? !item->IsExpanded() : state != 0;
    if (expand == item->IsExpanded()) return false;
    // Children are filled before the bit is set, so a row can get its children on demand.
    if (expand) FillChildren(item);
    const UINT expanded = OvReportCtrlItem::kExpanded;
    item->SetFlagBits(expand ? expanded : 0u, expand ? 0u : expanded);
    // When filling left the row childless, it loses both expansion and the expandable mark, so it
    // shows no button and a later attempt fails the check above; the call still reports a change.
    if (item->IsExpanded() && !item->HasChildren())
        item->SetFlagBits(0, OvReportCtrlItem::kExpanded | OvReportCtrlItem::kExpandable);
    if (!item->IsExpanded()) {
        // Rows folded away give up the selection and the focus to the row that folds.
        bool movedFocus = false;
        // Tree order from the row visits its descendants, folded or not, and stops at the first
        // row at its level or above.
        for (OvReportCtrlItem* row = NextInTree(item); row && row->Level() > item->Level(); row = NextInTree(row)) {
            if (row->IsSelected()) SetSelectedBit(row, false);
            if (row == focus_) movedFocus = true;
            if (row == anchor_) anchor_ = item;
        }
        // When the focus was folded away, the folding row is selected and becomes the focus;
        // selections outside the subtree stay.
        if (movedFocus) {
            SetSelectedBit(item, true);
            SetFocusItem(item);
        }
    }
    if (HasOption(kDerivedChecks)) {
        UpdateDerived(item);
        UpdateDerivedUpward(item->GetParent());
    }
    OnExpansionChanged(item);
    OnDataChanged(kRowsChanged);
    // Scrolling into view happens only when the row ended up expanded.
    if (ensureVisible && item->IsExpanded()) EnsureRowVisible(item, true);
    return true;
}

// Selection

void OvReportCtrlData::SetSelectedBit(OvReportCtrlItem* item, bool selected)
{
    // Returning on an unchanged bit keeps selectedCount_ exact and avoids empty hooks.
    if (!item || item == root_ || item->IsSelected() == selected) return;
    const UINT bit = OvReportCtrlItem::kSelected;
    item->SetFlagBits(selected ? bit : 0u, selected ? 0u : bit);
    selectedCount_ += selected ? 1 : -1;
    // Only the hook is raised here; callers raise OnDataChanged once after their loops.
    OnSelectionChanged(item);
}

void OvReportCtrlData::ClearSelection()
{
    if (selectedCount_ == 0) return;
    // Tree order clears selected rows that are hidden or folded away too, and the walk stops as
    // soon as the count reaches zero.
    for (OvReportCtrlItem* row = NextInTree(root_); row && selectedCount_ > 0; row = NextInTree(row))
        SetSelectedBit(row, false);
    OnDataChanged(kLookChanged);
}

void OvReportCtrlData::SetFocusItem(OvReportCtrlItem* item)
{
    // The root is never the focus; passing it clears the focus.
    if (item == root_) item = nullptr;
    if (item == focus_) return;
    focus_ = item;
    OnFocusItemChanged(item);
    OnDataChanged(kLookChanged);
}

void OvReportCtrlData::Select(OvReportCtrlItem* item, bool select, bool alone)
{
    if (!item || item == root_) return;
    if (alone) {
        // The walk stops once only the item's own selection, if any, remains. For example, with 3
        // selected rows including the item, it stops when the count is 1.
        for (OvReportCtrlItem* row = NextInTree(root_); row && selectedCount_ > (item->IsSelected() ? 1 : 0);
             row = NextInTree(row))
            if (row != item) SetSelectedBit(row, false);
    }
    SetSelectedBit(item, select);
    // Only selecting moves the anchor and focus; unselecting leaves them where they were.
    if (select) {
        anchor_ = item;
        SetFocusItem(item);
    }
    OnDataChanged(kLookChanged);
}

void OvReportCtrlData::SelectRange(OvReportCtrlItem* item, bool keepOthers)
{
    if (!item || item == root_) return;
    // A missing or hidden anchor falls back to the focus row when that is shown, else to the item
    // itself, giving a range of one row.
    if (!anchor_ || !IsRowVisible(anchor_)) anchor_ = focus_ && IsRowVisible(focus_) ? focus_ : item;
    // Which end comes first in display order.
    bool anchorFirst = false;
    // Walking down from the anchor and reaching the item means the anchor comes first; otherwise
    // the item is earlier in display order.
    for (OvReportCtrlItem* row = anchor_; row; row = NextVisible(row))
        if (row == item) {
            anchorFirst = true;
            break;
        }
    OvReportCtrlItem* from = anchorFirst ? anchor_ : item;
    OvReportCtrlItem* to = anchorFirst ? item : anchor_;
    if (!keepOthers) {
        // Rows inside the range are kept selected, so they are not cleared and selected again with
        // extra hooks.
        std::unordered_set<const OvReportCtrlItem*> inRange;
        for (OvReportCtrlItem* row = from; row; row = NextVisible(row)) {
            inRange.insert(row);
            if (row == to) break;
        }
        for (OvReportCtrlItem* row = NextInTree(root_); row && selectedCount_ > 0; row = NextInTree(row))
            if (row->IsSelected() && !inRange.count(row)) SetSelectedBit(row, false);
    }
    for (OvReportCtrlItem* row = from; row; row = NextVisible(row)) {
        SetSelectedBit(row, true);
        if (row == to) break;
    }
    // The focus moves to the item while the anchor stays, so a further Shift click ranges from the
    // same row.
    SetFocusItem(item);
    OnDataChanged(kLookChanged);
}

OvReportCtrlItem* OvReportCtrlData::FirstSelected() const
{
    // With nothing selected, the tree walk is skipped.
    if (selectedCount_ == 0) return nullptr;
    for (OvReportCtrlItem* row = NextInTree(root_); row; row = NextInTree(row))
        if (row->IsSelected()) return row;
    return nullptr;
}

// Display order

OvReportCtrlItem* OvReportCtrlData::NextInTree(const OvReportCtrlItem* item) const
{
    if (!item) return nullptr;
    // Pre-order: the first child, else the next sibling of the row or of its nearest ancestor that
    // has one.
    if (item->HasChildren()) return item->GetChild(0);
    while (item && item != root_) {
        if (item->GetNext()) return item->GetNext();
        item = item->GetParent();
    }
    return nullptr;
}

bool OvReportCtrlData::IsRowVisible(const OvReportCtrlItem* item) const
{
    if (!item || item == root_ || item->GetData() != this) return false;
    if (item->IsHidden()) return false;
    for (const OvReportCtrlItem* up = item->GetParent(); up && up != root_; up = up->GetParent())
        if (!up->IsExpanded() || up->IsHidden()) return false;
    // An unlinked row has no parent and is never visible; the root's children reach here with the
    // root as parent.
    return item->GetParent() != nullptr;
}

OvReportCtrlItem* OvReportCtrlData::NextVisible(const OvReportCtrlItem* item) const
{
    if (!item) return nullptr;
    // Into the first shown child of an expanded row, else on to the next shown sibling of the row
    // or of an ancestor.
    if ((item == root_ || (item->IsExpanded() && !item->IsHidden())) && item->HasChildren()) {
        // A shown row whose children are all hidden falls through to the sibling search below.
        for (OvReportCtrlItem* child = item->GetChild(0); child; child = child->GetNext())
            if (!child->IsHidden()) return child;
    }
    for (const OvReportCtrlItem* at = item; at && at != root_; at = at->GetParent()) {
        for (OvReportCtrlItem* sibling = at->GetNext(); sibling; sibling = sibling->GetNext())
            if (!sibling->IsHidden()) return sibling;
    }
    return nullptr;
}

OvReportCtrlItem* OvReportCtrlData::LastVisibleBelow(OvReportCtrlItem* item) const
{
    // The last shown row of an expanded subtree (the row itself when nothing shows below it).
    for (;;) {
        if (!item->IsExpanded() || !item->HasChildren()) return item;
        OvReportCtrlItem* child = item->GetChild(item->ChildCount() - 1);
        while (child && child->IsHidden()) child = child->GetPrevious();
        if (!child) return item;
        item = child;
    }
}

OvReportCtrlItem* OvReportCtrlData::PreviousVisible(const OvReportCtrlItem* item) const
{
    if (!item || item == root_) return nullptr;
    OvReportCtrlItem* previous = item->GetPrevious();
    while (previous && previous->IsHidden()) previous = previous->GetPrevious();
    // The row just above is the deepest last shown row under the previous shown sibling.
    if (previous) return LastVisibleBelow(previous);
    OvReportCtrlItem* parent = item->GetParent();
    if (!parent || parent == root_) return nullptr;
    // A hidden parent is not shown, so the search continues above it.
    return parent->IsHidden() ? PreviousVisible(parent) : parent;
}

OvReportCtrlItem* OvReportCtrlData::FirstVisible() const
{
    return NextVisible(root_);
}

OvReportCtrlItem* OvReportCtrlData::LastVisible() const
{
    OvReportCtrlItem* last = nullptr;
    // Finds the last top-level row that is not hidden, then descends to its deepest last shown
    // row.
    for (int i = root_->ChildCount() - 1; i >= 0 && !last; --i)
        if (!root_->GetChild(i)->IsHidden()) last = root_->GetChild(i);
    return last ? LastVisibleBelow(last) : nullptr;
}

OvReportCtrlItem* OvReportCtrlData::VisibleAway(const OvReportCtrlItem* item, int count) const
{
    OvReportCtrlItem* at = const_cast<OvReportCtrlItem*>(item);
    if (!at) return nullptr;
    for (; count > 0; --count) {
        OvReportCtrlItem* next = NextVisible(at);
        // Clamps at the ends: for example, five rows down from a row with two shown rows below it
        // gives the last row.
        if (!next) break;
        at = next;
    }
    for (; count < 0; ++count) {
        OvReportCtrlItem* previous = PreviousVisible(at);
        if (!previous) break;
        at = previous;
    }
    return at;
}

// Type-ahead

void OvReportCtrlData::AddTypeAheadCharacter(wchar_t character)
{
    // TypeAheadStartsNewText decides from the counter whether the pause since the last character
    // was long enough to start over.
    if (OvReportCtrlRules::TypeAheadStartsNewText(typeAheadCounter_)) typeAhead_ = OvString();
    const wchar_t text[2] = {character, 0};
    typeAhead_ += text;
    // The counter restarts at 0, so each character restarts the pause.
    typeAheadCounter_ = 0;
}

bool OvReportCtrlData::TypeAheadTick()
{
    typeAheadCounter_ = OvReportCtrlRules::TypeAheadTick(typeAheadCounter_);
    return typeAheadCounter_ >= 0;
}

void OvReportCtrlData::ResetTypeAhead()
{
    typeAhead_ = OvString();
    // -1 makes the next character start a new text.
    typeAheadCounter_ = -1;
}
