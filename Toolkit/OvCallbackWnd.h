#pragma once
// The callback list of a window: records matched by event code or by source window, and the
// dispatch of events and queries to them.

#include "Toolkit/OvCompositeWnd.h"

#include <functional>
#include <memory>
#include <vector>

// An event or query handed to callbacks.
struct OvCallbackEvent {
    int code = 0;
    OvWnd* source = nullptr;
    WPARAM first = 0;
    LPARAM second = 0;
    bool query = false;
    LRESULT result = 0;
};

struct OvCallbackInformation {
    enum Kind { kByCode = 0, kBySource = 1 };
    int kind = kByCode;
    OvWndPtr source;
    OvWnd* owner = nullptr;
    int code = 0;
    OvWndPtr target;
    std::function<void(OvWnd* target)> call;
    std::function<void(OvWnd* target, OvCallbackEvent& event)> callWithEvent;
    std::function<LRESULT(OvWnd* target, WPARAM first, LPARAM second)> callWithValues;
};

class OvCallbackWnd : public OvCompositeWnd {
public:
    OV_WND_TYPE(OvCallbackWnd, OvCompositeWnd)

    // Appends a record: kind 0 matches code, kind 1 matches source. Exactly one call form is
    // expected; the first present one is used.
    void RegisterCallback(int kind, OvWnd* source, int code, OvWnd* target,
                          std::function<void(OvWnd*)> call = nullptr,
                          std::function<void(OvWnd*, OvCallbackEvent&)> callWithEvent = nullptr,
                          std::function<LRESULT(OvWnd*, WPARAM, LPARAM)> callWithValues = nullptr);
    // Convenience forms.
    void OnEvent(int code, std::function<void(OvCallbackEvent&)> handler);
    void OnQuery(int code, std::function<LRESULT(WPARAM, LPARAM)> handler);
    int CallbackCount() const { return static_cast<int>(callbacks_.size()); }

    // Dispatches an event (source: this window unless given); the number of calls made.
    int FireCallbacks(int code, WPARAM first = 0, LPARAM second = 0, OvWnd* source = nullptr);
    // Dispatches a query; handled when a callback ran, with the last value-returning result.
    bool QueryCallbacks(int code, WPARAM first, LPARAM second, LRESULT& result);

protected:
    OvCallbackWnd() = default;

private:
    int Dispatch(OvCallbackEvent& event);

    std::vector<std::unique_ptr<OvCallbackInformation>> callbacks_;
};
