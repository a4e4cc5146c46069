#pragma once
// The file associations list: a two-level checkable report control with group rows (Audio,
// Image, Video, Data, Playlists, Other) and the handled file-type descriptions of the catalogue
// below them, sorted. A group row's tick follows its rows (grayed when they differ); a click on a
// description row toggles it. Rows start ticked when the product is associated with one of their
// extensions (asked through an association writer that is closed without writing anything).

#include "Core/Text/OvStringArray.h"
#include "Toolkit/OvReportCtrl.h"

#include <memory>

class CAssociationWriter;
class CFileTypeCatalogue;

class OvFileAssociationsReportCtrl : public OvReportCtrl {
public:
    OV_WND_TYPE(OvFileAssociationsReportCtrl, OvReportCtrl)
    // With a writer of the product's values on the machine's registry.
    OvFileAssociationsReportCtrl();
    explicit OvFileAssociationsReportCtrl(std::unique_ptr<CAssociationWriter> writer);
    ~OvFileAssociationsReportCtrl() override;

    // Only the group rows show the state of their rows.
    bool DerivesCheckState(const OvReportCtrlItem* item) const override;

    // For the groups 1 to 6 of the catalogue in order: the group's descriptions (honouring the
    // product's features) that are handled, sorted; no group row when none is left. Each row is
    // ticked when one of its extensions is associated with the product.
    void Fill(const CFileTypeCatalogue& catalogue);
    // Ticks or unticks every row.
    void SelectAll(bool select);
    // Ticks exactly the rows with an extension among the default-associated types.
    void SelectDefault(const CFileTypeCatalogue& catalogue);
    // The extensions of the ticked description rows, in list order, each once (ignoring case).
    OvStringArray CheckedTypes() const;
    // The number of group rows.
    int GroupCount() const;

protected:
    void OnItemClicked(OvReportCtrlItem* item, UINT keys) override;

private:
    std::unique_ptr<CAssociationWriter> writer_;
};
