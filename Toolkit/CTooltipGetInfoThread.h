#pragma once
// The worker thread of a tooltip: asks the owner for a tool's texts off the user-interface thread,
// measures them, and hands the result back to the user-interface thread through the tools
// library's thread service (or, without it, a command posted to the tooltip window).

#include "Core/Threads/OvThread.h"
#include "Toolkit/ITooltipGetInfo.h"

#include <functional>

class CTooltipGetInfoThread : public OvThread {
public:
    struct Result {
        bool found = false;
        OvString title;
        OvString body;
        SIZE size = {0, 0};   // the measured tooltip
    };
    // measure runs on the worker after the owner answered; deliver runs on the user-interface
    // thread with this thread's result (postWindow receives fallback command kDeliverCommand).
    CTooltipGetInfoThread(ITooltipGetInfo* owner, const RECT& tool, unsigned generation,
                          std::function<SIZE(const OvString&, const OvString&)> measure,
                          std::function<void(CTooltipGetInfoThread&)> deliver, HWND postWindow);
    ~CTooltipGetInfoThread() override;

    static constexpr WPARAM kDeliverCommand = 0x7711;

    unsigned Generation() const { return generation_; }
    const Result& GetResult() const { return result_; }
    // Called on the user-interface thread for the posted fallback.
    void Deliver();

protected:
    bool Run() override;
    bool OnMainThreadMessage(WPARAM first, LPARAM second) override;

private:
    ITooltipGetInfo* owner_;
    RECT tool_;
    unsigned generation_;
    std::function<SIZE(const OvString&, const OvString&)> measure_;
    std::function<void(CTooltipGetInfoThread&)> deliver_;
    HWND postWindow_;
    Result result_;
    bool delivered_ = false;
};
