#pragma once
// A lock shared by the processes of one session, known by its name.
//
// Taken through the tools library's posting service when the library is loaded, otherwise
// directly as a system mutex of the same name; both routes meet on the same kernel object, so
// processes with and without the tools library exclude each other. A lock belongs to the thread
// that took it; an owner that died holding it leaves it free (the next taker gets it).

#include "Core/Text/OvString.h"

#include <windows.h>

struct IOvPostingService;

class OvNamedLock {
public:
    explicit OvNamedLock(const wchar_t* name);
    ~OvNamedLock();   // releases the lock when still held
    OvNamedLock(const OvNamedLock&) = delete;
    OvNamedLock& operator=(const OvNamedLock&) = delete;

    // Waits up to timeoutMs (INFINITE: for ever); true when the calling thread now holds the lock.
    bool Lock(DWORD timeoutMs);
    void Unlock();
    bool IsHeld() const { return held_; }
    const OvString& Name() const { return name_; }

    // The name of the system mutex behind a lock name (backslashes are not allowed in it).
    static OvString MutexName(const wchar_t* lockName);

private:
    OvString name_;
    IOvPostingService* service_ = nullptr;
    HANDLE mutex_ = nullptr;
    bool held_ = false;
};

// Holds a lock for a scope when Lock succeeded.
class OvNamedLockGuard {
public:
    OvNamedLockGuard(OvNamedLock& lock, DWORD timeoutMs) : lock_(lock), held_(lock.Lock(timeoutMs)) {}
    ~OvNamedLockGuard()
    {
        if (held_) lock_.Unlock();
    }
    OvNamedLockGuard(const OvNamedLockGuard&) = delete;
    OvNamedLockGuard& operator=(const OvNamedLockGuard&) = delete;
    bool Held() const { return held_; }

private:
    OvNamedLock& lock_;
    bool held_;
};
