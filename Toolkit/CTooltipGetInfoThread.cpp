/*
 * Run executes on the worker: it asks the owner for a tool's texts, measures them when found and
 * stores the result. Unless a stop was requested, it posts the result to the user-interface thread
 * with its generation, through the thread service when registered there and otherwise as a command
 * to postWindow. Both routes end in Deliver.
 */
#include "Toolkit/CTooltipGetInfoThread.h"

#include "Core/Base/OvServiceSlots.h"
#include "Toolkit/OvSystemWnd.h"

CTooltipGetInfoThread::CTooltipGetInfoThread(ITooltipGetInfo* owner, const RECT& tool, unsigned generation,
                                             std::function<SIZE(const OvString&, const OvString&)> measure,
                                             std::function<void(CTooltipGetInfoThread&)> deliver, HWND postWindow)
    : owner_(owner), tool_(tool), generation_(generation), measure_(std::move(measure)), deliver_(std::move(deliver)),
      postWindow_(postWindow)
{
    registerOnStart_ = true;
}

CTooltipGetInfoThread::~CTooltipGetInfoThread()
{
    Stop(-1);
}

bool CTooltipGetInfoThread::Run()
{
    Result result;
    result.found = owner_ && owner_->GetTextsOnWorker(tool_, result.title, result.body);
    if (result.found && measure_) result.size = measure_(result.title, result.body);
    result_ = result;
    if (StopRequested()) return false;   // abandoned: nobody waits for the answer
    IOvThreadService* service = OvServices().threads;
    if (!(service && service->IsRegistered(this) && service->PostToMainThread(this, generation_, 0)))
        PostMessageW(postWindow_, OvSystemWnd::kPostedCommandMessage, kDeliverCommand, generation_);
    return result.found;
}

bool CTooltipGetInfoThread::OnMainThreadMessage(WPARAM, LPARAM)
{
    Deliver();
    return true;
}

void CTooltipGetInfoThread::Deliver()
{
    // delivered_ makes the deliver callback run at most once.
    if (delivered_) return;
    delivered_ = true;
    if (deliver_) deliver_(*this);
}
