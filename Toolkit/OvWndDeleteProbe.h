#pragma once
// Guards a call out of a window: registered on the window first and tested afterwards. When it
// has fired, the window was destroyed meanwhile and must not be touched again.

#include "Toolkit/IOvWndDeleteProbe.h"

class OvWndDeleteProbe : public IOvWndDeleteProbe {
public:
    explicit OvWndDeleteProbe(OvWnd* window);
    ~OvWndDeleteProbe();
    OvWndDeleteProbe(const OvWndDeleteProbe&) = delete;
    OvWndDeleteProbe& operator=(const OvWndDeleteProbe&) = delete;

    bool Fired() const { return fired_; }
    void OnWindowDeleted(OvWnd* window) override;

private:
    OvWnd* window_;
    bool fired_ = false;
};
