#pragma once
// The toolkit's handle to a window, held by value. Mode 0 is empty; mode 1 is a weak reference
// to a toolkit window (emptied when the window is destroyed); mode 2 owns a wrapper around a
// system window that has no toolkit window of its own. A copy never shares an owned wrapper.

#include "Toolkit/IOvWndDeleteProbe.h"

#include <windows.h>

class OvWnd;

class OvWndPtr : public IOvWndDeleteProbe {
public:
    enum Mode { kEmpty = 0, kWeak = 1, kOwnedWrapper = 2 };

    OvWndPtr() = default;
    OvWndPtr(OvWnd* window) { Set(window); }   // NOLINT: converts like a pointer
    explicit OvWndPtr(HWND handle) { Set(handle); }
    OvWndPtr(const OvWndPtr& other) { Set(other.window_); }
    OvWndPtr& operator=(const OvWndPtr& other);
    OvWndPtr& operator=(OvWnd* window);
    ~OvWndPtr() { Reset(); }

    void Set(OvWnd* window);
    void Set(HWND handle);
    void Reset();

    OvWnd* Get() const { return window_; }
    OvWnd* operator->() const { return window_; }
    explicit operator bool() const { return window_ != nullptr; }
    int GetMode() const { return mode_; }
    // The system handle of the window (null when empty or windowless).
    HWND Handle() const;
    bool operator==(const OvWnd* window) const { return window_ == window; }

    void OnWindowDeleted(OvWnd* window) override;

private:
    OvWnd* window_ = nullptr;
    int mode_ = kEmpty;
};

// The same handle for a window known to be of class T.
template <class T>
class OvTypedWndPtr : public OvWndPtr {
public:
    OvTypedWndPtr() = default;
    OvTypedWndPtr(T* window) : OvWndPtr(window) {}   // NOLINT
    T* Get() const { return static_cast<T*>(OvWndPtr::Get()); }
    T* operator->() const { return Get(); }
};
