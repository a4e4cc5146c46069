#pragma once
// A tooltip for one control: the whole control is the tool, with a text given, or fetched on a
// worker thread by a function (which must read only what is safe to read there), and an optional
// show delay. The control relays its mouse moves (OnMouseMove) and may cancel the tooltip on a
// press (Cancel); the tooltip hides itself when the pointer leaves the control.
//
//   tooltip_.SetText(L"The whole text");          // or SetFetch([copy] { return copy; })
//   bool OnMouseMove(const OvMouseEvent& e) override { tooltip_.OnMouseMove(); ... }

#include "Toolkit/ITooltipGetInfo.h"
#include "Toolkit/OvWndPtr.h"

#include <functional>
#include <memory>

class OvTooltipWnd;
class OvWnd;

class OvControlTooltip : public ITooltipGetInfo {
public:
    explicit OvControlTooltip(OvWnd* control);
    ~OvControlTooltip() override;
    OvControlTooltip(const OvControlTooltip&) = delete;
    OvControlTooltip& operator=(const OvControlTooltip&) = delete;

    void SetText(const wchar_t* body, const wchar_t* title = L"");
    // Called on a worker thread when the tooltip is about to show; an empty text shows nothing.
    void SetFetch(std::function<OvString()> fetch);
    // The show delay (0 or less: the tooltip's default of 750 ms).
    void SetDelay(int ms) { delay_ = ms; }
    // Switched off, the control has no tool (a text that is not cut, for instance).
    void SetActive(bool active);
    bool IsActive() const { return active_; }

    // The pointer moved over the control.
    void OnMouseMove();
    void Cancel();
    // The tooltip window (none before the first move).
    OvTooltipWnd* Window() const { return window_.get(); }

    // ITooltipGetInfo.
    bool GetToolRect(POINT point, RECT& tool) override;
    int GetTexts(const RECT& tool, OvString& title, OvString& body) override;
    bool GetTextsOnWorker(const RECT& tool, OvString& title, OvString& body) override;
    int GetShowDelay(const RECT&) override { return delay_; }

private:
    OvWndPtr control_;
    OvString title_;
    OvString body_;
    std::function<OvString()> fetch_;
    int delay_ = 0;
    bool active_ = true;
    std::unique_ptr<OvTooltipWnd> window_;
};
