/*
 * Implements named locks on top of system mutexes and remembers which thread holds which. Lock
 * creates or opens the mutex, waits for it and records the handle under the calling thread and
 * name. Unlock takes that pair's newest record, then releases and closes it. A critical section
 * guards the record map, because any thread may change it.
 */
#include "Product/OvTools/PostingService.h"

#include "Core/Text/OvErrorText.h"
#include "Core/Ipc/OvNamedLock.h"
#include "Core/Text/OvStringFormat.h"
#include "Product/OvTools/LogFile.h"

PostingService::PostingService(LogFile& log) : log_(log)
{
    InitializeCriticalSection(&section_);
}

PostingService::~PostingService()
{
    for (auto& entry : held_)
        for (HANDLE mutex : entry.second) CloseHandle(mutex);
    DeleteCriticalSection(&section_);
}

bool PostingService::Lock(const wchar_t* name, int timeoutMs, int)
{
    // A null or empty name takes no lock.
    if (!name || !*name) return false;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, OvNamedLock::MutexName(name));
    if (!mutex) {
        log_.Log(L"OvTools::Lock", OvFormat(L"Lock %s not made: %s", name, OvErrorText(GetLastError())));
        return false;
    }
    // A negative time-out waits without limit; zero tests the lock once.
    const DWORD wait = WaitForSingleObject(mutex, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
    if (wait == WAIT_ABANDONED) log_.Log(L"OvTools::Lock", OvFormat(L"Lock %s was left by a process that ended", name));
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return false;
    }
    EnterCriticalSection(&section_);
    // Repeated Locks of one name by one thread stack their handles, and each needs its own Unlock.
    held_[{GetCurrentThreadId(), name}].push_back(mutex);
    LeaveCriticalSection(&section_);
    return true;
}

void PostingService::Unlock(const wchar_t* name)
{
    if (!name) return;
    HANDLE mutex = nullptr;
    EnterCriticalSection(&section_);
    auto found = held_.find({GetCurrentThreadId(), name});
    if (found != held_.end()) {
        mutex = found->second.back();
        found->second.pop_back();
        if (found->second.empty()) held_.erase(found);
    }
    LeaveCriticalSection(&section_);
    // An Unlock with no matching Lock by this thread does nothing.
    if (!mutex) return;
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}
