/*
 * OvThread runs the virtual Run on a thread from _beginthreadex. Start clears the stop request,
 * optionally registers with the tools thread service, creates a fresh stop event and starts the
 * thread suspended, so its handle, id and priority are set first. Stop signals the request, waits
 * by polling, may cancel synchronous I/O and then kill the thread, and finally unregisters and
 * releases the handle and event. The body and the owner share ended_, result_ and locksHeld_, the
 * count of OvLock locks the thread holds, which HardKill consults.
 */
#include "Core/Threads/OvThread.h"

#include "Core/Base/OvLock.h"
#include "Core/Text/OvLog.h"
#include "Core/Base/OvServiceSlots.h"

#include <objbase.h>
#include <process.h>

#include <cerrno>

namespace {

typedef BOOL(WINAPI* CancelSynchronousIoProc)(HANDLE thread);

// Absent before Windows Vista.
CancelSynchronousIoProc CancelSynchronousIoEntry()
{
    static const auto entry = reinterpret_cast<CancelSynchronousIoProc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CancelSynchronousIo")));
    return entry;
}

IOvThreadService* ThreadService()
{
    return OvServices().threads;
}

// A WM_QUIT is posted again and pumping stops, so the outer message loop still sees it.
void PumpWindowMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

OvThread::OvThread() = default;

OvThread::~OvThread()
{
    // Waits with the configured stop timeout. The event is closed only when this object created
    // it.
    Stop(-1);
    if (stopEvent_ && ownsStopEvent_) CloseHandle(stopEvent_);
    stopEvent_ = nullptr;
}

bool OvThread::Start(int priority, bool restart)
{
    if (IsRunning() && !restart) return true;
    Stop(-1);
    RequestStop(false);
    if (!BeforeStart()) return false;
    const bool registerNow = registerOnStart_ && !registered_;
    if (registerNow) RegisterWithTools();
    if (stopEvent_ && ownsStopEvent_) CloseHandle(stopEvent_);
    // The event is manual-reset and starts unsignalled, so once a stop is requested WaitForStop
    // keeps returning until the next Start.
    stopEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ownsStopEvent_ = true;
    if (!StartThread(priority)) {
        // No thread will ever unregister this object: the register must not keep it.
        if (registerNow) UnregisterFromTools();
        return false;
    }
    // Counted only on success; Stop does nothing while the count is 0.
    ++startCount_;
    return true;
}

bool OvThread::StartThread(int priority)
{
    unsigned id = 0;
    ended_ = false;
    // Started suspended, so handle_, threadId_ and the priority are in place before Run executes.
    const uintptr_t thread = _beginthreadex(nullptr, 0, ThreadProcedure, this, CREATE_SUSPENDED, &id);
    if (!thread) {
        ended_ = true;
        OvLogReport(L"OvThread::StartThread", L"Error starting thread, errno=%d", errno);
        return false;
    }
    handle_ = reinterpret_cast<HANDLE>(thread);
    threadId_ = id;
    if (priority != 0) SetThreadPriority(handle_, priority);
    ResumeThread(handle_);
    return true;
}

unsigned __stdcall OvThread::ThreadProcedure(void* self)
{
    auto* thread = static_cast<OvThread*>(self);
    // OvLock counts this thread's held locks into locksHeld_ until the count is cleared at the
    // end.
    OvLock::CountForCurrentThread(&thread->locksHeld_);
    const bool com = thread->initializeCom_ && SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    bool result = false;
    try {
        result = thread->Run();
    } catch (...) {
        OvLogWrite(L"OvThread::Run", L"The thread body ended with an exception");
    }
    thread->result_ = result;
    if (com) CoUninitialize();
    OvLock::CountForCurrentThread(nullptr);
    thread->threadId_ = 0;
    // Last touch of the object: from here on the owner may release and delete it.
    thread->ended_ = true;
    return 0;
}

bool OvThread::Stop(int timeout)
{
    if (startCount_ == 0) return true;
    if (!stopRequested_) RequestStop(true);
    // The body cannot wait for its own end (nor be suspended by itself): the request is all.
    if (threadId_ && GetCurrentThreadId() == threadId_) return false;
    // -1 stands for stopTimeout_, and a negative result waits without limit.
    if (timeout == -1) timeout = stopTimeout_;

    const DWORD start = GetTickCount();
    bool cancelTried = false;
    while (handle_ && !ended_ && WaitForSingleObject(handle_, 0) != WAIT_OBJECT_0) {
        const DWORD elapsed = GetTickCount() - start;
        // Polling continues while within the timeout, or when hard kill is not allowed.
        if (timeout < 0 || elapsed <= static_cast<DWORD>(timeout) || !AllowHardKill()) {
            // After a second, a failing GetThreadPriority ends the wait without a kill.
            if (elapsed >= 1000 && GetThreadPriority(handle_) == THREAD_PRIORITY_ERROR_RETURN) {
                OvLogReport(L"OvThread::Stop", L"GetThreadPriority returned error, errno=%d", GetLastError());
                break;
            }
            if (pumpWhileStopping_) PumpWindowMessages();
            Sleep(pollInterval_ > 0 ? pollInterval_ : 0);
            continue;
        }
        OvLogReport(L"OvThread::Stop", L"Hard killing thread (handle=%x, threadId=%d), it exceeded timeout=%d MS",
                    reinterpret_cast<uintptr_t>(handle_), threadId_.load(), timeout);
        if (!cancelTried) {
            // Blocking I/O is cancelled at most once, with 100 ms for the body to react, before a
            // kill.
            cancelTried = true;
            CancelSynchronousIoProc cancel = CancelSynchronousIoEntry();
            if (cancel && cancel(handle_)) {
                Sleep(100);
                continue;
            }
        }
        HardKill();
        break;
    }

    if (registered_) UnregisterFromTools();
    if (stopEvent_ && ownsStopEvent_) CloseHandle(stopEvent_);
    stopEvent_ = nullptr;
    ReleaseEndedThread();
    // Run's result is returned once: after a body that returned true, the first Stop gives true
    // and a second gives false.
    return result_.exchange(false);
}

void OvThread::HardKill()
{
    bool reported = false;
    for (;;) {
        if (ended_ || WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0) return;
        // If the thread cannot be suspended, it is terminated at once.
        if (SuspendThread(handle_) == static_cast<DWORD>(-1)) {
            TerminateThread(handle_, 1);
            break;
        }
        // The suspension has taken effect once the thread's context can be read.
        CONTEXT context = {};
        context.ContextFlags = CONTEXT_CONTROL;
        GetThreadContext(handle_, &context);
        // Terminating only outside OvLock locks keeps a killed thread from leaving one of them
        // held.
        if (locksHeld_ == 0) {
            TerminateThread(handle_, 1);
            break;
        }
        // Inside one of our locks: let it leave and look again.
        ResumeThread(handle_);
        if (!reported) {
            reported = true;
            OvLogReport(L"OvThread::Stop", L"Thread (threadId=%d) holds a lock, killing it once released", threadId_.load());
        }
        Sleep(1);
    }
    WaitForSingleObject(handle_, 5000);
}

// Resets every per-run field, so the object can be started again.
void OvThread::ReleaseEndedThread()
{
    if (handle_) CloseThreadHandle(handle_);
    handle_ = nullptr;
    threadId_ = 0;
    locksHeld_ = 0;
    ended_ = true;
}

void OvThread::CloseThreadHandle(HANDLE handle)
{
    CloseHandle(handle);
}

void OvThread::RequestStop(bool stop)
{
    stopRequested_ = stop;
    if (!stopEvent_) return;
    if (stop)
        SetEvent(stopEvent_);
    else
        ResetEvent(stopEvent_);
}

void OvThread::RegisterWithTools()
{
    IOvThreadService* service = ThreadService();
    registered_ = service && service->Register(this);
}

void OvThread::UnregisterFromTools()
{
    IOvThreadService* service = ThreadService();
    // With unregisterNotify_ set, the service is asked first, and Unregister is called only if it
    // still holds this thread.
    if (service && (!unregisterNotify_ || service->IsRegistered(this))) service->Unregister(this);
    registered_ = false;
}

bool OvThread::IsRegisteredWithTools()
{
    IOvThreadService* service = ThreadService();
    return service && service->IsRegistered(this);
}

void OvThread::SetPriority(int priority)
{
    if (handle_) SetThreadPriority(handle_, priority);
}

bool OvThread::IsRunning() const
{
    return handle_ && !ended_;
}

void OvThread::Wait()
{
    if (handle_) WaitForSingleObject(handle_, INFINITE);
}

DWORD OvThread::WaitForStop(DWORD timeout, HANDLE extra)
{
    HANDLE handles[3];
    DWORD count = 0;
    if (stopEvent_) handles[count++] = stopEvent_;
    if (handle_) handles[count++] = handle_;
    if (extra) handles[count++] = extra;
    if (count == 0) return WAIT_FAILED;
    // Return values follow WaitForMultipleObjects over the handles present. With all three,
    // WAIT_OBJECT_0 + 2 is the extra handle, but without a stop event the extra is WAIT_OBJECT_0 +
    // 1.
    return WaitForMultipleObjects(count, handles, FALSE, timeout);
}

// The default body only polls the stop flag every 100 ms.
bool OvThread::Run()
{
    while (!stopRequested_) Sleep(100);
    return true;
}

bool OvThread::OnMainThreadMessage(WPARAM, LPARAM)
{
    return false;
}
