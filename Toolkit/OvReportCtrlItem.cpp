/*
 * Implements the report row: its children live in a vector owned by the parent, mirrored by
 * previous and next sibling pointers that LinkChild and UnlinkChild keep in step with the vector.
 * Text is held as a pointer obtained from the data's AcquireText and handed back through
 * ReleaseText. Drawing happens in pass 1 only, through the control's drawing calls, in a fixed
 * order from background to text. Geometry comes from the data when it is an OvReportCtrlLayout.
 * Destroying a row destroys its subtree first.
 */
#include "Toolkit/OvReportCtrlItem.h"

#include "Toolkit/OvReportCtrlData.h"
#include "Toolkit/OvReportCtrlDraw.h"
#include "Toolkit/OvReportCtrlLayout.h"

#include <algorithm>
#include <atomic>

namespace {

// Rows are named by accessibility events from this range (controls use low numbers).
std::atomic<LONG> nextRowAccId{0x40000000};

}  // namespace

// Each row takes the next value of a process-wide atomic counter, so rows made on different
// threads still get distinct ids, all above the low numbers controls use.
OvReportCtrlItem::OvReportCtrlItem(OvReportCtrlData* data) : data_(data), accId_(nextRowAccId++) {}

OvReportCtrlItem::~OvReportCtrlItem()
{
    // Children go first, each through Destroy, so a subtree is torn down from the leaves up before
    // this row leaves the data.
    RemoveAllChildren();
    if (data_) {
        data_->ForgetItem(this);
        data_->ReleaseText(text_);
    }
}

void OvReportCtrlItem::Destroy()
{
    delete this;
}

OvString OvReportCtrlItem::GetText() const
{
    return text_ ? OvString(text_->c_str()) : OvString();
}

void OvReportCtrlItem::SetText(const wchar_t* text)
{
    // Without data there is no text table, so the call leaves the text unchanged.
    if (!data_) return;
    const std::wstring* old = text_;
    // The new text is acquired before the old one is released, so setting the text a row already
    // has does not give it up in between.
    text_ = data_->AcquireText(text);
    data_->ReleaseText(old);
}

void OvReportCtrlItem::CreateChildren()
{
    if (!children_) children_ = std::make_unique<std::vector<OvReportCtrlItem*>>();
}

OvReportCtrlItem* OvReportCtrlItem::GetChild(int index) const
{
    // An index outside 0..count-1, or a row with no children array, gives null instead of reading
    // past the vector.
    if (!children_ || index < 0 || index >= static_cast<int>(children_->size())) return nullptr;
    return (*children_)[index];
}

int OvReportCtrlItem::ChildCount() const
{
    return children_ ? static_cast<int>(children_->size()) : 0;
}

int OvReportCtrlItem::IndexOf(const OvReportCtrlItem* child) const
{
    // A row whose parent_ is another row is rejected before the linear search.
    if (!children_ || !child || child->parent_ != this) return -1;
    const auto at = std::find(children_->begin(), children_->end(), child);
    return at == children_->end() ? -1 : static_cast<int>(at - children_->begin());
}

void OvReportCtrlItem::LinkChild(OvReportCtrlItem* child, OvReportCtrlItem* after)
{
    CreateChildren();
    // The default place is the end, also used when after is not a child of this row.
    int index = static_cast<int>(children_->size());
    if (after) {
        const int at = IndexOf(after);
        if (at >= 0) index = at + 1;
    }
    // Example: children A, B, C and after A give index 1, so the child sits between A and B, with
    // previous A and next B, and A and B are relinked to it.
    children_->insert(children_->begin() + index, child);
    child->parent_ = this;
    child->previous_ = index > 0 ? (*children_)[index - 1] : nullptr;
    child->next_ = index + 1 < static_cast<int>(children_->size()) ? (*children_)[index + 1] : nullptr;
    if (child->previous_) child->previous_->next_ = child;
    if (child->next_) child->next_->previous_ = child;
}

bool OvReportCtrlItem::UnlinkChild(OvReportCtrlItem* child)
{
    const int index = IndexOf(child);
    if (index < 0) return false;
    if (child->previous_) child->previous_->next_ = child->next_;
    if (child->next_) child->next_->previous_ = child->previous_;
    children_->erase(children_->begin() + index);
    // The unlinked row keeps no pointers into this tree.
    child->parent_ = child->previous_ = child->next_ = nullptr;
    // The array goes with the last child.
    if (children_->empty()) children_.reset();
    return true;
}

bool OvReportCtrlItem::RemoveChild(OvReportCtrlItem* child)
{
    // Nothing is destroyed when child is not a child of this row.
    if (!UnlinkChild(child)) return false;
    child->Destroy();
    return true;
}

void OvReportCtrlItem::RemoveAllChildren()
{
    while (children_ && !children_->empty()) RemoveChild(children_->back());
}

int OvReportCtrlItem::RowHeight() const
{
    // A hidden row gets 0 height, so Rebuild gives it a top equal to the next row's.
    if (IsHidden() || !data_) return 0;
    return data_->DefaultRowHeight();
}

int OvReportCtrlItem::Level() const
{
    // Counting starts at -1: the root has no parent (-1), a top-level row's only ancestor is the
    // root (0), and its child gets 1.
    int level = -1;
    for (const OvReportCtrlItem* up = parent_; up; up = up->parent_) ++level;
    return level;
}

bool OvReportCtrlItem::IsTopLevel() const
{
    return parent_ && !parent_->parent_;
}

COLORREF OvReportCtrlItem::TextColour(const OvReportCtrlDraw& control, bool hover) const
{
    const OvReportCtrlDraw::Colours& colours = control.GetColours();
    // Selected wins over hover, which wins over normal.
    COLORREF colour = IsSelected() ? colours.selectedText : hover ? colours.hoverText : colours.text;
    // Dimming is applied after the choice, so a dimmed selected row is drawn in a dimmed selected
    // colour.
    if (Has(kDimmed)) colour = OvReportCtrlRules::DimmedColour(colour, control.BackgroundColour());
    return colour;
}

OvReportCtrlRules::RowParts OvReportCtrlItem::ComputeParts(const RECT& rect) const
{
    // Only a layout knows the options and metrics; other data lays the row out with a default
    // shape and default metrics.
    if (const auto* layout = dynamic_cast<const OvReportCtrlLayout*>(data_)) return layout->RowParts(this, rect);
    return OvReportCtrlRules::LayoutRow(rect, {}, {});
}

RECT OvReportCtrlItem::CheckBoxArea(const RECT& rect) const
{
    return ComputeParts(rect).check;
}

void OvReportCtrlItem::DrawRow(OvReportCtrlDraw& control, HDC dc, const OvReportCtrlRules::RowParts& parts, int pass,
                               int index, bool hover)
{
    // A row with an empty rectangle draws nothing.
    if (pass != 1 || IsRectEmpty(&parts.row)) return;
    DrawSelection(control, dc, parts, index);
    if (CanExpand() && !IsRectEmpty(&parts.button)) control.DrawExpandButton(dc, parts.button, IsExpanded());
    if (!IsRectEmpty(&parts.check)) DrawCheckBox(control, dc, parts);
    if (image_ >= 0 && !IsRectEmpty(&parts.image)) control.DrawRowImage(dc, parts.image, image_);
    DrawText(control, dc, parts, hover);
}

void OvReportCtrlItem::DrawSelection(OvReportCtrlDraw& control, HDC dc, const OvReportCtrlRules::RowParts& parts,
                                     int index)
{
    // Selection takes precedence; unselected rows at odd indices get the alternate fill only when
    // the control alternates rows.
    if (IsSelected())
        control.DrawSelectionBack(dc, parts.row);
    else if (index % 2 == 1 && control.AlternateRows())
        control.FillRect(dc, parts.row, control.GetColours().alternate);
}

void OvReportCtrlItem::DrawText(OvReportCtrlDraw& control, HDC dc, const OvReportCtrlRules::RowParts& parts, bool hover)
{
    control.DrawRowText(dc, GetText(), parts.text, TextColour(control, hover), Has(kTextOption));
}

void OvReportCtrlItem::DrawCheckBox(OvReportCtrlDraw& control, HDC dc, const OvReportCtrlRules::RowParts& parts)
{
    control.DrawCheckPicture(dc, parts.check, GetCheck());
}

OvReportCtrlInternalRootItem::OvReportCtrlInternalRootItem(OvReportCtrlData* data) : OvReportCtrlItem(data)
{
    // The root starts expanded so that its children, the top-level rows, are shown.
    SetFlagBits(kExpanded, 0);
}
