#pragma once
// The rules of the finish page that depend only on their inputs: when it is passed over, which
// check box it offers, and the outcome the user's choice makes. The outcome it starts with is the
// completion's finish mode (CInstallCompletion::PrepareFinish).

#include "Install/Engine/CInstallCompletion.h"

namespace FinishPageRules {

enum CheckBox { kNoCheckBox, kRestartCheckBox, kRunCheckBox };

// Passed over in silent runs, and in Express runs whose outcome is to run the product.
bool ShouldSkip(bool silent, bool express, int outcome);
// "Restart Windows now" when a restart is needed (none with /NoRestart: the restart is left to
// whoever started the installer); otherwise "Run installed program now", or none with /NoRun.
CheckBox OfferedCheckBox(bool restartNeeded, bool noRun, bool noRestart);
// The outcome of Finish on a shown page: the offered box's outcome when it is checked, else
// nothing.
int ChosenOutcome(CheckBox offered, bool checked);

}  // namespace FinishPageRules
