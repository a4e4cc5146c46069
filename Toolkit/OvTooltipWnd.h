#pragma once
// The tooltip: a popup of the class "Orvane Tooltip Class" (tool window, transparent, never
// activated) that shows the texts of its owner's tool under the pointer.
//
// The owner relays the pointer's moves over it (Track); when the pointer comes onto a tool, timer
// 2 runs the show delay; then the owner is asked for the texts, if need be again on a worker
// thread (CTooltipGetInfoThread); the tooltip is measured, placed on the tool's monitor and shown
// without activation. Timer 3 hides it at the first 100 ms check after the pointer has left the
// tool, timer 1 after the display time. The window is made on first use and hidden, not
// destroyed, between tools.

#include "Toolkit/CTooltipGetInfoThread.h"
#include "Toolkit/OvDrawWnd.h"

#include <memory>
#include <vector>

class OvTooltipWnd : public OvDrawWnd {
public:
    OV_WND_TYPE(OvTooltipWnd, OvDrawWnd)

    enum Timer : UINT { kHideTimer = 1, kShowTimer = 2, kCheckTimer = 3 };
    static constexpr int kDefaultDelay = 750;
    static constexpr int kDefaultDisplayTime = 30000;
    static constexpr int kCheckInterval = 100;

    // ownerWindow: the window the popup is owned by (its top-level window is used).
    OvTooltipWnd(ITooltipGetInfo* owner, OvWnd* ownerWindow);
    ~OvTooltipWnd() override;

    // The pointer is at this screen point over the owner.
    void Track(POINT point);
    // Hides the tooltip and forgets the tool (a press, the owner going away).
    void Cancel();

    bool IsShown() const { return shown_; }
    bool HasTool() const { return hasTool_; }
    const RECT& ToolRect() const { return tool_; }
    const OvString& Title() const { return title_; }
    const OvString& Body() const { return body_; }
    int ShowDelay() const { return delay_; }
    int DisplayTime() const { return displayTime_; }
    void SetDisplayTime(int ms) { displayTime_ = ms; }
    // The text width limit as a number of "A" letters (0: 1280 pixels).
    void SetCharacterCount(int count) { characters_ = count; }
    // Running or abandoned worker threads.
    int WorkerCount() const { return static_cast<int>(workers_.size()); }

    // Rules of the size: the text width limit for a letter width and character count (1280
    // without a count); the height limit on a monitor: four fifths of its height, less the
    // margins and 12 pixels.
    static int MaxTextWidth(int letterWidth, int characters);
    static int MaxHeight(int monitorHeight, int margins);
    // The default place: below the pointer (below, at cursorHeight), moved left to stay on the
    // monitor's work area, above the tool when there is no room below.
    static POINT DefaultPlace(POINT pointer, int cursorHeight, SIZE size, const RECT& tool, const RECT& workArea);
    // The colours: background (colour 1 lightened by 30), border (colour 1 darkened by 30), text
    // (colour 0).
    static COLORREF BackgroundColour();
    static COLORREF BorderColour();
    static COLORREF TextColour();

    // Whether a system window is a tooltip (it never counts as taking the focus).
    static bool IsTooltipWindow(HWND window);

    void Paint(OvPaintContext& context) override;
    void DispatchTimer(UINT id) override;
    bool OnCommand(WPARAM command, LPARAM argument) override;
    bool OnNcHitTest(int, int, LRESULT& result) override;
    long AccRole() const override;
    OvString AccName() const override;

private:
    bool EnsureCreated();
    void StartShowDelay();
    void AskOwner();
    void OnWorkerResult(CTooltipGetInfoThread& thread);
    void ShowTexts(const OvString& title, const OvString& body, SIZE size);
    void HideTip();
    void AbandonWorker();
    void ReapWorkers(bool wait);
    SIZE Measure(const OvString& title, const OvString& body) const;
    int Margin() const;

    ITooltipGetInfo* owner_;
    OvWndPtr ownerWindow_;
    int delay_ = kDefaultDelay;
    int displayTime_ = kDefaultDisplayTime;
    int characters_ = 80;
    RECT tool_ = {0, 0, 0, 0};
    bool hasTool_ = false;
    OvString title_;
    OvString body_;
    bool shown_ = false;
    unsigned generation_ = 0;
    CTooltipGetInfoThread* current_ = nullptr;
    std::vector<std::unique_ptr<CTooltipGetInfoThread>> workers_;
};
