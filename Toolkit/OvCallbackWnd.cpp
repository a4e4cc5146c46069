/*
 * Keeps a window's list of callback records and runs the matching ones for an event or a query.
 * RegisterCallback appends a record, and OnEvent and OnQuery wrap a handler into the event form or
 * the value form. FireCallbacks and QueryCallbacks build an OvCallbackEvent and hand it to
 * Dispatch, which walks the records in registration order, asks OvWndRules::CallbackMatches
 * whether each applies, and runs the first call form the record holds. A query counts as handled
 * when at least one call ran.
 */
#include "Toolkit/OvCallbackWnd.h"

#include "Toolkit/OvWndDeleteProbe.h"

void OvCallbackWnd::RegisterCallback(int kind, OvWnd* source, int code, OvWnd* target,
                                     std::function<void(OvWnd*)> call,
                                     std::function<void(OvWnd*, OvCallbackEvent&)> callWithEvent,
                                     std::function<LRESULT(OvWnd*, WPARAM, LPARAM)> callWithValues)
{
    auto record = std::make_unique<OvCallbackInformation>();
    record->kind = kind;
    record->source = source;
    record->owner = this;
    record->code = code;
    record->target = target;
    record->call = std::move(call);
    record->callWithEvent = std::move(callWithEvent);
    record->callWithValues = std::move(callWithValues);
    // Records are only ever appended here, so dispatch order is registration order.
    callbacks_.push_back(std::move(record));
}

void OvCallbackWnd::OnEvent(int code, std::function<void(OvCallbackEvent&)> handler)
{
    // Only the event form is filled, so Dispatch takes its second branch; the handler is captured
    // by value.
    RegisterCallback(OvCallbackInformation::kByCode, nullptr, code, nullptr, nullptr,
                     [handler](OvWnd*, OvCallbackEvent& event) { handler(event); });
}

void OvCallbackWnd::OnQuery(int code, std::function<LRESULT(WPARAM, LPARAM)> handler)
{
    // Only the value form is filled, so the handler's return value becomes event.result.
    RegisterCallback(OvCallbackInformation::kByCode, nullptr, code, nullptr, nullptr, nullptr,
                     [handler](OvWnd*, WPARAM first, LPARAM second) { return handler(first, second); });
}

int OvCallbackWnd::Dispatch(OvCallbackEvent& event)
{
    if (callbacks_.empty()) return 0;
    // Once the probe fires, this window has been deleted and callbacks_ must not be read, so the
    // loop checks it before touching the next record.
    OvWndDeleteProbe probe(this);
    int calls = 0;
    // Records added during the dispatch are not called in it; the list may grow meanwhile.
    const size_t count = callbacks_.size();
    // count keeps records appended by a call out of this dispatch; the size check keeps the index
    // in range if the list is shorter than at the start.
    for (size_t i = 0; i < count && i < callbacks_.size(); ++i) {
        if (probe.Fired() || GetState() == kDestroyed || GetState() == kDestroying) break;
        OvCallbackInformation& record = *callbacks_[i];
        OvWnd* target = record.target.Get();
        const OvWndRules::CallbackKey key{record.kind, record.code, record.source.Get()};
        // Whether a target exists and whether it is created and enabled are passed separately, so
        // a record whose target is disabled can still be told apart from one with no target.
        const bool targetUsable = target && target->IsCreated() && target->IsEnabled();
        if (!OvWndRules::CallbackMatches(key, event.code, event.source, event.query, target != nullptr, targetUsable))
            continue;
        // A copy: the call may destroy this window and its records.
        if (record.call) {
            auto call = record.call;
            call(target);
        } else if (record.callWithEvent) {
            auto call = record.callWithEvent;
            call(target, event);
        } else if (record.callWithValues) {
            auto call = record.callWithValues;
            event.result = call(target, event.first, event.second);
        } else {
            // A record with no call form is skipped and not counted.
            continue;
        }
        ++calls;
    }
    return calls;
}

int OvCallbackWnd::FireCallbacks(int code, WPARAM first, LPARAM second, OvWnd* source)
{
    OvCallbackEvent event;
    event.code = code;
    // A null source stands for this window, which is what source-matched records registered with
    // this window compare against.
    event.source = source ? source : this;
    event.first = first;
    event.second = second;
    return Dispatch(event);
}

bool OvCallbackWnd::QueryCallbacks(int code, WPARAM first, LPARAM second, LRESULT& result)
{
    OvCallbackEvent event;
    event.code = code;
    event.source = this;
    event.first = first;
    event.second = second;
    event.query = true;
    // When no call ran, result is left as the caller set it, so a default given by the caller
    // survives.
    const bool handled = Dispatch(event) > 0;
    if (handled) result = event.result;
    return handled;
}
