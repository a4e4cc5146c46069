/*
 * Fills a two-level checkable report control from a file-type catalogue and reads the ticks back
 * as extensions. Fill builds one group row for each catalogue group that has handled descriptions
 * and puts those descriptions under it, ticking each row according to the association writer.
 * SelectAll and SelectDefault change the ticks afterwards, and CheckedTypes collects the
 * extensions of the ticked description rows. The group rows' state is derived from their children.
 * The control owns the writer and only asks it IsAssociated here.
 */
#include "Install/OvFileAssociationsReportCtrl.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Associations/CAssociationWriter.h"
#include "Install/Associations/CFileTypeCatalogue.h"
#include "Install/InstallTexts.h"

#include <algorithm>
#include <vector>

namespace {

// Indexed by catalogue group minus one: group 1 takes the first title and group 6 the last, so
// this order must match the loop in Fill.
constexpr const wchar_t* kGroupTitles[] = {kTextGroupAudio, kTextGroupImage,     kTextGroupVideo,
                                           kTextGroupData,  kTextGroupPlaylists, kTextGroupOther};

}  // namespace

// Delegates with a newly built writer, so both constructors set the same options.
OvFileAssociationsReportCtrl::OvFileAssociationsReportCtrl()
    : OvFileAssociationsReportCtrl(std::make_unique<CAssociationWriter>())
{
}

OvFileAssociationsReportCtrl::OvFileAssociationsReportCtrl(std::unique_ptr<CAssociationWriter> writer)
    : writer_(std::move(writer))
{
    // Check boxes with derived group states and top-level expand buttons; list mode is switched
    // off so the rows show as a tree.
    SetOption(kCheckBoxes | kDerivedChecks | kSkinnedTree | kAlignLeaves | kTopLevelButtons, true);
    SetOption(kListMode, false);
}

OvFileAssociationsReportCtrl::~OvFileAssociationsReportCtrl() = default;

// Only top-level rows (the groups) take their state from their children; description rows keep
// their own tick, and a null item derives nothing.
bool OvFileAssociationsReportCtrl::DerivesCheckState(const OvReportCtrlItem* item) const
{
    return item && item->IsTopLevel();
}

void OvFileAssociationsReportCtrl::OnItemClicked(OvReportCtrlItem* item, UINT keys)
{
    // A description row toggles (ToggleCheck leaves a row without a box alone); group rows do not.
    if (item && item->GetParent() != Root()) ToggleCheck(item);
    // The base handler runs after the toggle, for every click, including clicks on group rows and
    // null items.
    OvReportCtrl::OnItemClicked(item, keys);
}

void OvFileAssociationsReportCtrl::Fill(const CFileTypeCatalogue& catalogue)
{
    OvLogScope scope(L"OvFileAssociationsReportCtrl::Fill");
    // The list is cleared first, so a second Fill rebuilds it instead of appending to it.
    RemoveAllItems();
    OvStringArray handled;
    catalogue.GetHandledDescriptions(handled);
    // Groups 1 to 6 match the six entries of kGroupTitles.
    for (int group = 1; group <= 6; ++group) {
        OvStringArray descriptions;
        catalogue.GetList(group, descriptions, true);
        std::vector<OvString> kept;
        // A catalogue description is kept only when it also appears among the handled
        // descriptions.
        for (const OvString& description : descriptions)
            if (handled.FindInArray(description, true) >= 0) kept.push_back(description);
        const OvString title = TranslateText(kGroupTitles[group - 1]);
        if (kept.empty()) {
            scope.Log(OvFormat(L"%s: no handled descriptions, no group", title));
            continue;
        }
        // A stable sort with a case-insensitive comparison, so descriptions that differ only in
        // case keep their catalogue order.
        std::stable_sort(kept.begin(), kept.end(),
                         [](const OvString& a, const OvString& b) { return CompareNoCase(a, b) < 0; });
        OvReportCtrlItem* groupRow = InsertItem(nullptr, title);
        int ticked = 0;
        for (const OvString& description : kept) {
            OvStringArray types;
            CFileTypeCatalogue::GetTypesOfDescription(description, types);
            bool associated = false;
            // The first associated extension ends the search; with no writer, every row starts
            // unticked.
            for (const OvString& type : types)
                if ((associated = writer_ && writer_->IsAssociated(type))) break;
            InsertItem(groupRow, description, associated ? OvReportCtrlRules::kChecked : OvReportCtrlRules::kUnchecked);
            ticked += associated ? 1 : 0;
        }
        SetExpanded(groupRow, 1, false);
        scope.Log(OvFormat(L"%s: %d descriptions, %d associated now", title, static_cast<int64_t>(kept.size()),
                           static_cast<int64_t>(ticked)));
    }
    // Group states are derived once, after all rows have been inserted with their own ticks.
    UpdateDerivedChecks();
}

void OvFileAssociationsReportCtrl::SelectAll(bool select)
{
    // Only the top-level group rows are set directly here.
    for (int i = 0; i < Root()->ChildCount(); ++i)
        SetCheck(Root()->GetChild(i), select ? OvReportCtrlRules::kChecked : OvReportCtrlRules::kUnchecked);
}

void OvFileAssociationsReportCtrl::SelectDefault(const CFileTypeCatalogue& catalogue)
{
    for (int i = 0; i < Root()->ChildCount(); ++i) {
        OvReportCtrlItem* group = Root()->GetChild(i);
        for (int k = 0; k < group->ChildCount(); ++k) {
            OvReportCtrlItem* row = group->GetChild(k);
            OvStringArray types;
            CFileTypeCatalogue::GetTypesOfDescription(GetItemText(row), types);
            // A row is ticked when any of its extensions is in the default list and unticked
            // otherwise, so every earlier tick is overwritten.
            const bool on = catalogue.FindInList(CFileTypeCatalogue::kDefaultAssociatedTypes, types) >= 0;
            SetCheck(row, on ? OvReportCtrlRules::kChecked : OvReportCtrlRules::kUnchecked);
        }
    }
}

OvStringArray OvFileAssociationsReportCtrl::CheckedTypes() const
{
    OvStringArray types;
    for (int i = 0; i < Root()->ChildCount(); ++i) {
        const OvReportCtrlItem* group = Root()->GetChild(i);
        for (int k = 0; k < group->ChildCount(); ++k) {
            const OvReportCtrlItem* row = group->GetChild(k);
            // Only fully ticked rows count; any other state is skipped.
            if (row->GetCheck() != OvReportCtrlRules::kChecked) continue;
            OvStringArray rowTypes;
            CFileTypeCatalogue::GetTypesOfDescription(GetItemText(row), rowTypes);
            // An extension already collected is not added again, so a type shared by two
            // descriptions appears once, at its first position.
            for (const OvString& type : rowTypes)
                if (types.FindInArray(type, false) < 0) types.Add(type);
        }
    }
    return types;
}

int OvFileAssociationsReportCtrl::GroupCount() const
{
    // Groups that Fill left out for having no handled descriptions are not counted, so the result
    // can be below six.
    return Root()->ChildCount();
}
