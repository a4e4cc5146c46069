/*
 * Takes a named lock either through the tools library's posting service, when the tools interface
 * offers one, or else by waiting on a system mutex named by MutexName. Lock remembers the route
 * that succeeded in service_ or mutex_, so Unlock releases through that same route and clears
 * held_.
 */
#include "Core/Ipc/OvNamedLock.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvToolsInterface.h"
#include "Core/Text/OvErrorText.h"
#include "Core/Text/OvLog.h"

OvNamedLock::OvNamedLock(const wchar_t* name) : name_(name) {}

OvNamedLock::~OvNamedLock()
{
    if (held_) Unlock();
}

OvString OvNamedLock::MutexName(const wchar_t* lockName)
{
    OvString name(lockName);
    // For example "Post\Lock" becomes the mutex name "Post/Lock".
    name.Replace(L"\\", L"/");
    return name;
}

bool OvNamedLock::Lock(DWORD timeoutMs)
{
    if (held_) return true;
    IOvTools* tools = GetToolsInterface(false);
    if (IOvPostingService* service = tools ? tools->GetPosting() : nullptr) {
        // The service takes INFINITE as -1.
        held_ = service->Lock(name_, timeoutMs == INFINITE ? -1 : static_cast<int>(timeoutMs), 1);
        if (held_) service_ = service;
        return held_;
    }
    HANDLE mutex = CreateMutexW(nullptr, FALSE, MutexName(name_));
    if (!mutex) {
        OvLogReport(L"OvNamedLock::Lock", L"Lock %s not made: %s", name_, OvErrorText(GetLastError()));
        return false;
    }
    const DWORD wait = WaitForSingleObject(mutex, timeoutMs);
    // An abandoned mutex is still owned after the wait, so it counts as taken.
    if (wait == WAIT_ABANDONED) OvLogReport(L"OvNamedLock::Lock", L"Lock %s was left by a process that ended", name_);
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return false;
    }
    mutex_ = mutex;
    held_ = true;
    return true;
}

void OvNamedLock::Unlock()
{
    if (!held_) return;
    if (service_) {
        service_->Unlock(name_);
        service_ = nullptr;
    } else if (mutex_) {
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
        mutex_ = nullptr;
    }
    held_ = false;
}
