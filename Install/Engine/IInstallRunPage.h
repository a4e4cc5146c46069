#pragma once
// What the installation stages need of the copy-and-install page: its header, status line and
// progress bar, the message pump that keeps the window alive, and the moves of the wizard.

#include "Core/Text/OvString.h"
#include "Install/Engine/CFileCopier.h"

struct IInstallRunPage : ICopyProgress {
    // Sets the wizard header's title (the bold line) and subtitle and repaints it.
    virtual void SetHeaderTexts(const OvString& title, const OvString& subtitle) = 0;
    // Shows the status line and pumps pending messages, so that it paints at once.
    virtual void SetStatusText(const OvString& text) = 0;
    // The stage is done: the page starts the next one.
    virtual void NextStage() = 0;
    // Ends the wizard (2: cancelled) when a stage is abandoned.
    virtual void EndWizard(int result) = 0;
    // Offers Cancel (only around a setup-file download) and refreshes the wizard's buttons.
    virtual void SetCanCancel(bool canCancel) = 0;
};
