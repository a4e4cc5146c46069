/*
 * Finish-page decisions from inputs alone: skip on silent runs or Express runs that run the
 * product, a needed restart takes priority over running, and an unchecked box means nothing.
 */
#include "Install/FinishPageRules.h"

namespace FinishPageRules {

bool ShouldSkip(bool silent, bool express, int outcome) { return silent || (express && outcome == kFinishRunProduct); }

CheckBox OfferedCheckBox(bool restartNeeded, bool noRun, bool noRestart)
{
    if (restartNeeded) return noRestart ? kNoCheckBox : kRestartCheckBox;
    return noRun ? kNoCheckBox : kRunCheckBox;
}

int ChosenOutcome(CheckBox offered, bool checked)
{
    if (!checked) return kFinishNothing;
    switch (offered) {
    case kRestartCheckBox: return kFinishRestart;
    case kRunCheckBox: return kFinishRunProduct;
    default: return kFinishNothing;
    }
}

}  // namespace FinishPageRules
