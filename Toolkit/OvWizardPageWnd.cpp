/*
 * Supplies a wizard page's default button captions, Back permission, first focus and accessible
 * role, all derived from the page's position in the wizard it was added to.
 */
#include "Toolkit/OvWizardPageWnd.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Toolkit/OvToolkitTexts.h"
#include "Toolkit/OvWizardPopupWnd.h"

#include <oleacc.h>

OvString OvWizardPageWnd::GetBackText() const
{
    return TranslateText(kToolkitCaptionBack);
}

OvString OvWizardPageWnd::GetNextText() const
{
    // Example: in a three-page wizard, index 2 gives Finish; a page with no wizard always gives
    // Next.
    const bool last = wizard_ && PageIndex() == wizard_->PageCount() - 1;
    return TranslateText(last ? kToolkitCaptionFinish : kToolkitCaptionNext);
}

bool OvWizardPageWnd::CanGoBack() const
{
    // Also false before the page is added, when the index is -1.
    return PageIndex() > 0;
}

OvWnd* OvWizardPageWnd::InitialFocus() const
{
    const std::vector<OvWnd*> stops = BuildTabList();
    return stops.empty() ? nullptr : stops.front();
}

int OvWizardPageWnd::PageIndex() const
{
    return wizard_ ? wizard_->IndexOfPage(this) : -1;
}

long OvWizardPageWnd::AccRole() const
{
    return ROLE_SYSTEM_PROPERTYPAGE;
}
