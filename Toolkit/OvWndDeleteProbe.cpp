/*
 * Registers on the window when built and unregisters when destroyed, unless the window's deletion
 * has already fired it.
 */
#include "Toolkit/OvWndDeleteProbe.h"

#include "Toolkit/OvWnd.h"

OvWndDeleteProbe::OvWndDeleteProbe(OvWnd* window) : window_(window)
{
    // A null window counts as already fired.
    if (window_)
        window_->AddDeleteProbe(this);
    else
        fired_ = true;
}

OvWndDeleteProbe::~OvWndDeleteProbe()
{
    if (!fired_ && window_) window_->RemoveDeleteProbe(this);
}

void OvWndDeleteProbe::OnWindowDeleted(OvWnd*)
{
    fired_ = true;
}
