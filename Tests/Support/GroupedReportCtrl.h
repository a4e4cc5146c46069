#pragma once
// A two-level checkable list as the associations page uses the report control: group rows with
// description rows below them. Its three overrides: construction sets the options, only
// top-level rows derive their state, and a click on a description row toggles its check box
// first (a checked row becomes unchecked, others checked; rows without a box are left alone),
// then does what the base does.

#include "Toolkit/OvReportCtrl.h"

class GroupedReportCtrl : public OvReportCtrl {
public:
    GroupedReportCtrl()
    {
        SetOption(kCheckBoxes | kDerivedChecks | kSkinnedTree | kAlignLeaves | kTopLevelButtons, true);
        SetOption(kListMode, false);
    }
    bool DerivesCheckState(const OvReportCtrlItem* item) const override { return item && item->IsTopLevel(); }

protected:
    void OnItemClicked(OvReportCtrlItem* item, UINT keys) override
    {
        if (item->GetParent() != Root()) ToggleCheck(item);
        OvReportCtrl::OnItemClicked(item, keys);
    }
};
