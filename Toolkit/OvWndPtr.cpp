/*
 * Keeps the handle's mode and its delete-probe registration in step. A weak reference registers
 * itself on the window and unregisters on reset. An owned wrapper is deleted on reset. A deletion
 * notice empties only a weak reference to that window.
 */
#include "Toolkit/OvWndPtr.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Toolkit/OvBasicWnd.h"

OvWndPtr& OvWndPtr::operator=(const OvWndPtr& other)
{
    if (this != &other) {
        OvWnd* window = other.window_;
        // Assigning the weak window already held changes nothing; an owned wrapper always goes
        // through Set again, so copies never share it.
        if (window != window_ || mode_ == kOwnedWrapper) Set(window);
    }
    return *this;
}

OvWndPtr& OvWndPtr::operator=(OvWnd* window)
{
    if (window != window_ || mode_ == kOwnedWrapper) Set(window);
    return *this;
}

void OvWndPtr::Reset()
{
    // The fields are cleared before unregistering or deleting, so anything reached during that
    // step sees an empty handle.
    OvWnd* window = window_;
    const int mode = mode_;
    window_ = nullptr;
    mode_ = kEmpty;
    if (mode == kWeak)
        window->RemoveDeleteProbe(this);
    else if (mode == kOwnedWrapper)
        delete window;
}

void OvWndPtr::Set(OvWnd* window)
{
    // The new window may be the wrapper this handle owns: its system handle is taken first.
    const bool wrapper = window && window->GetState() == OvWnd::kWrapper;
    HWND handle = wrapper ? window->GetHandle() : nullptr;
    if (window == window_ && mode_ == kWeak) return;
    Reset();
    if (!window) return;
    if (wrapper) {
        if (handle) {
            window_ = new OvBasicWnd(handle);
            mode_ = kOwnedWrapper;
        }
        return;
    }
    window_ = window;
    mode_ = kWeak;
    window->AddDeleteProbe(this);
}

void OvWndPtr::Set(HWND handle)
{
    Reset();
    if (!handle) return;
    IOvWindowServices* services = GetWindowServices();
    IOvToolkitWindow* registered = services ? services->FindWindow(handle) : nullptr;
    OvWnd* window = dynamic_cast<OvWnd*>(registered);
    // A registered toolkit window is held weakly; a wrapper or an unregistered handle gets a fresh
    // owned wrapper.
    if (window && window->GetState() != OvWnd::kWrapper) {
        Set(window);
        return;
    }
    window_ = new OvBasicWnd(handle);
    mode_ = kOwnedWrapper;
}

HWND OvWndPtr::Handle() const
{
    return window_ ? window_->GetHandle() : nullptr;
}

void OvWndPtr::OnWindowDeleted(OvWnd* window)
{
    if (window == window_ && mode_ == kWeak) {
        window_ = nullptr;
        mode_ = kEmpty;
    }
}
