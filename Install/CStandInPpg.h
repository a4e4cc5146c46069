#pragma once
// The pages after the destination page, standing in for them until they are built: each keeps
// its place in the page list, its header and its rule for being passed over, so that the frame,
// the cancel policy and unattended runs behave as with the real pages. The copy page has nothing
// to install yet: it moves on by itself after a moment (the test seam "CopyPageHoldMs" keeps it
// on screen longer), with Back, Next and Cancel disabled meanwhile.

#include "Install/CWizardPropertyPage.h"

#include <memory>

class OvLabelCtrl;

class CStandInPpg : public CWizardPropertyPage {
public:
    OV_WND_TYPE(CStandInPpg, CWizardPropertyPage)
    enum Kind { kCopyAndInstall, kFileAssociations, kShortcuts, kFinish };

    static std::unique_ptr<CStandInPpg> CopyAndInstall();
    static std::unique_ptr<CStandInPpg> FileAssociations();
    static std::unique_ptr<CStandInPpg> Shortcuts();
    static std::unique_ptr<CStandInPpg> Finish();

    CStandInPpg(Kind kind, const wchar_t* subtitle, const wchar_t* description);
    Kind GetKind() const { return kind_; }

    const wchar_t* PageName() const override;
    bool ShouldSkip() override;
    bool CanGoBack() const override { return false; }
    bool CanGoNext() const override { return kind_ != kCopyAndInstall || done_; }
    bool CanCancel() const override { return kind_ != kCopyAndInstall; }
    void OnTimer(UINT id) override;

protected:
    void CreateControls() override;
    void LayoutPage(CLayoutHelper& layout) override;

private:
    Kind kind_;
    bool done_ = false;
    OvLabelCtrl* note_ = nullptr;
};
