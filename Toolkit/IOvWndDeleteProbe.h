#pragma once
// Something that watches a toolkit window and is told when the window is destroyed.

class OvWnd;

class IOvWndDeleteProbe {
public:
    virtual void OnWindowDeleted(OvWnd* window) = 0;

protected:
    ~IOvWndDeleteProbe() = default;
};
