#pragma once
// The file associations page: the file types the product is to open, chosen in a checkable list
// grouped by kind, with buttons beside it to tick all, untick all or tick the default set. The
// list opens with the types associated now; a first choice (no stored selection, associations
// allowed, not portable) then takes the default set. The choice is stored in the product's
// settings ("Properties": "File Associations - Selected Media Types", the extensions joined with
// ";", and "File Associations - Set" = 1 once the user passed the page) and handed to the
// companion program with "/RegFileAssociations", waited for. Passed over in silent runs, Express
// updates and portable installs, where the stored or default selection is applied the same way.

#include "Core/Text/OvStringArray.h"
#include "Install/CWizardPropertyPage.h"

class CFileTypeCatalogue;
class OvButton;
class OvFileAssociationsReportCtrl;

class CFileAssociationPpg : public CWizardPropertyPage {
public:
    OV_WND_TYPE(CFileAssociationPpg, CWizardPropertyPage)
    CFileAssociationPpg();
    ~CFileAssociationPpg() override;

    static constexpr const wchar_t* kSelectionValue = L"File Associations - Selected Media Types";
    static constexpr const wchar_t* kSetValue = L"File Associations - Set";

    const wchar_t* PageName() const override { return L"CFileAssociationPpg"; }
    bool ShouldSkip() override;
    // The page before it is the copy page, which runs once.
    bool CanGoBack() const override { return false; }
    void InitializeDefaults() override;
    bool OnNext() override;
    bool Apply() override;

    const OvStringArray& Selection() const { return selection_; }
    bool HasStoredSelection() const { return hasStoredSelection_; }

protected:
    void CreateControls() override;
    void LayoutPage(CLayoutHelper& layout) override;

private:
    // Whether the default set replaces the registry state: no stored choice and associations allowed.
    bool TakesDefaults() const;
    const CFileTypeCatalogue* Catalogue() const;

    OvStringArray selection_;
    bool hasStoredSelection_ = false;
    OvFileAssociationsReportCtrl* list_ = nullptr;
    OvButton* selectAll_ = nullptr;
    OvButton* unselectAll_ = nullptr;
    OvButton* selectDefault_ = nullptr;
};
