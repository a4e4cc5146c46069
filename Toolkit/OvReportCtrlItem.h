#pragma once
// A row of the report control: its place in the item tree (parent, siblings, children), its text
// (shared through the data's text table), image number, caller value and flags. The rows the data
// creates on request are OvTreeReportCtrlItem; the invisible root is OvReportCtrlInternalRootItem.

#include "Core/Text/OvString.h"
#include "Toolkit/OvReportCtrlRules.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class OvReportCtrlData;
class OvReportCtrlDraw;

class OvReportCtrlItem {
public:
    enum Flag : UINT {
        kExpanded = 0x1,
        kSelected = 0x2,
        kExpandable = 0x4,       // shows an expand button although it has no children yet
        kCheckMask = 0x18,       // check state (OvReportCtrlRules::Check)
        kTextOption = 0x40,      // the text is drawn with its "<b>" markup
        kIgnoresClicks = 0x100,
        kDimmed = 0x200,
        kHidden = 0x400,         // no height: not shown, not reached by the keys
    };
    static constexpr int kCheckShift = 3;

    explicit OvReportCtrlItem(OvReportCtrlData* data);
    virtual ~OvReportCtrlItem();
    OvReportCtrlItem(const OvReportCtrlItem&) = delete;
    OvReportCtrlItem& operator=(const OvReportCtrlItem&) = delete;

    // Destroys the row (its children first).
    virtual void Destroy();
    virtual OvString GetText() const;
    virtual void SetText(const wchar_t* text);
    // Makes the children array (done when the first child is added).
    virtual void CreateChildren();
    virtual OvReportCtrlItem* GetChild(int index) const;
    virtual int ChildCount() const;
    // Unlinks a child and destroys it; false when it is not a child of this row.
    virtual bool RemoveChild(OvReportCtrlItem* child);
    virtual void RemoveAllChildren();
    // 0 when hidden; otherwise the data's row height.
    virtual int RowHeight() const;
    // The text colour: selected, hover or normal, dimmed when the flag is set.
    virtual COLORREF TextColour(const OvReportCtrlDraw& control, bool hover) const;
    // Draws the row for one pass (0, 1, 2); the base draws in pass 1 only.
    virtual void DrawRow(OvReportCtrlDraw& control, HDC dc, const OvReportCtrlRules::RowParts& parts, int pass,
                         int index, bool hover);
    virtual void DrawSelection(OvReportCtrlDraw& control, HDC dc, const OvReportCtrlRules::RowParts& parts,
                               int index);
    virtual void DrawText(OvReportCtrlDraw& control, HDC dc, const OvReportCtrlRules::RowParts& parts, bool hover);
    virtual void DrawCheckBox(OvReportCtrlDraw& control, HDC dc, const OvReportCtrlRules::RowParts& parts);
    // The parts of the row in rect: the row, the expand button, the check box and image, the text.
    virtual OvReportCtrlRules::RowParts ComputeParts(const RECT& rect) const;
    virtual RECT CheckBoxArea(const RECT& rect) const;

    // The tree.
    OvReportCtrlItem* GetParent() const { return parent_; }
    OvReportCtrlItem* GetPrevious() const { return previous_; }
    OvReportCtrlItem* GetNext() const { return next_; }
    OvReportCtrlData* GetData() const { return data_; }
    bool HasChildren() const { return ChildCount() > 0; }
    // 0 for a top-level row (the root is -1).
    int Level() const;
    int IndexOf(const OvReportCtrlItem* child) const;
    bool IsTopLevel() const;

    // Image number (-1: none) and the caller's value.
    int GetImage() const { return image_; }
    void SetImage(int image) { image_ = image; }
    UINT_PTR GetValue() const { return value_; }
    void SetValue(UINT_PTR value) { value_ = value; }

    // Flags. Changing them directly does not update the view: the data's operations do.
    UINT GetFlags() const { return flags_; }
    bool Has(UINT flag) const { return (flags_ & flag) != 0; }
    int GetCheck() const { return static_cast<int>((flags_ & kCheckMask) >> kCheckShift); }
    bool IsExpanded() const { return Has(kExpanded); }
    bool IsSelected() const { return Has(kSelected); }
    bool IsHidden() const { return Has(kHidden); }
    // Has children or the expandable flag.
    bool CanExpand() const { return HasChildren() || Has(kExpandable); }

    // The identifier accessibility events name the row by (unique in the process).
    LONG AccId() const { return accId_; }

protected:
    friend class OvReportCtrlData;
    void SetFlagBits(UINT set, UINT clear) { flags_ = (flags_ & ~clear) | set; }
    void SetCheckBits(int state)
    {
        flags_ = (flags_ & ~static_cast<UINT>(kCheckMask)) | ((static_cast<UINT>(state) << kCheckShift) & kCheckMask);
    }

private:
    // Links a new child after another (null: at the end).
    void LinkChild(OvReportCtrlItem* child, OvReportCtrlItem* after);
    // Unlinks a child without destroying it.
    bool UnlinkChild(OvReportCtrlItem* child);

    OvReportCtrlItem* parent_ = nullptr;
    OvReportCtrlItem* previous_ = nullptr;
    OvReportCtrlItem* next_ = nullptr;
    OvReportCtrlData* data_;
    std::unique_ptr<std::vector<OvReportCtrlItem*>> children_;
    const std::wstring* text_ = nullptr;
    int image_ = -1;
    UINT_PTR value_ = 0;
    UINT flags_ = static_cast<UINT>(OvReportCtrlRules::kUnchecked) << kCheckShift;
    LONG accId_;
    bool counted_ = false;   // inserted into the data's tree (and counted there)
};

// A row made by the data on request.
class OvTreeReportCtrlItem : public OvReportCtrlItem {
public:
    using OvReportCtrlItem::OvReportCtrlItem;
};

// The invisible root: created expanded with the data; its children are the top-level rows.
class OvReportCtrlInternalRootItem : public OvReportCtrlItem {
public:
    explicit OvReportCtrlInternalRootItem(OvReportCtrlData* data);
    int RowHeight() const override { return 0; }
};
