/*
 * Answers the tooltip window's ITooltipGetInfo queries for one control. The control's screen
 * rectangle is the tool, and the texts are either stored or produced by the fetch function on a
 * worker thread. The OvTooltipWnd is made on the first mouse move and then tracks the cursor.
 */
#include "Toolkit/OvControlTooltip.h"

#include "Toolkit/OvTooltipWnd.h"

OvControlTooltip::OvControlTooltip(OvWnd* control) : control_(control) {}

OvControlTooltip::~OvControlTooltip()
{
    // The window waits for a running text thread before this object goes.
    window_.reset();
}

void OvControlTooltip::SetText(const wchar_t* body, const wchar_t* title)
{
    body_ = body;
    title_ = title;
    // Fixed text clears the fetch function, because GetTexts defers to a fetch whenever one is
    // set.
    fetch_ = nullptr;
}

void OvControlTooltip::SetFetch(std::function<OvString()> fetch)
{
    fetch_ = std::move(fetch);
}

void OvControlTooltip::SetActive(bool active)
{
    active_ = active;
    if (!active && window_) window_->Cancel();
}

void OvControlTooltip::OnMouseMove()
{
    OvWnd* control = control_.Get();
    if (!control) return;
    if (!window_) window_ = std::make_unique<OvTooltipWnd>(this, control);
    POINT cursor = {};
    GetCursorPos(&cursor);
    window_->Track(cursor);
}

void OvControlTooltip::Cancel()
{
    if (window_) window_->Cancel();
}

bool OvControlTooltip::GetToolRect(POINT point, RECT& tool)
{
    OvWnd* control = control_.Get();
    // A control that is switched off, gone, or hidden through any ancestor has no tool, so nothing
    // shows.
    if (!active_ || !control || !control->IsVisible(true)) return false;
    tool = control->GetWindowRect();
    return PtInRect(&tool, point) != FALSE;
}

int OvControlTooltip::GetTexts(const RECT&, OvString& title, OvString& body)
{
    // With a fetch set, the texts are asked for again through GetTextsOnWorker, which still takes
    // the stored title. An empty fetched body shows nothing.
    if (fetch_) return kAskOnWorker;
    title = title_;
    body = body_;
    return body.IsEmpty() && title.IsEmpty() ? kNoTooltip : kTexts;
}

bool OvControlTooltip::GetTextsOnWorker(const RECT&, OvString& title, OvString& body)
{
    if (!fetch_) return false;
    body = fetch_();
    title = title_;
    return !body.IsEmpty();
}
