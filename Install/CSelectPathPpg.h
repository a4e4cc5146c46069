#pragma once
// The destination folder page: computes the default folder once, lets the user change it with
// the folder chooser and checks the choice (the same checks whether Next was pressed or the page
// is passed over), creating the folder. The test seam "FreeDiskSpaceMB" stands for the free space
// the drive reports.

#include "Install/CWizardPropertyPage.h"
#include "Install/DestinationFolder.h"

class OvFilenameWnd;

class CSelectPathPpg : public CWizardPropertyPage {
public:
    OV_WND_TYPE(CSelectPathPpg, CWizardPropertyPage)
    CSelectPathPpg();

    bool ShouldSkip() override;
    // A change between normal and portable since the default was made makes a new default for
    // the new mode (a portable install starts empty; a normal one never reuses that emptiness).
    bool ShouldShow() override;
    void InitializeDefaults() override;
    bool Apply() override;
    bool OnNext() override;
    int FailureExitCode() const override { return DestinationFolder::ExitCodeFor(lastVerdict_); }
    OvString FailureReason() const override;

    OvFilenameWnd* Chooser() const { return chooser_; }
    DestinationFolder::Verdict LastVerdict() const { return lastVerdict_; }

    // The machine as the checks see it: the Windows folder, the other installations, the folder
    // creation and the free space (or the seam's figure).
    static DestinationFolder::Machine ThisMachine();

protected:
    void CreateControls() override;
    void LayoutPage(CLayoutHelper& layout) override;

private:
    OvFilenameWnd* chooser_ = nullptr;
    bool defaultsPortable_ = false;
    DestinationFolder::Verdict lastVerdict_ = DestinationFolder::Verdict::kAccepted;
};
