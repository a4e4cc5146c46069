/*
 * Wraps a critical section and, around each enter and leave, adjusts a per-thread counter found
 * through one process-wide TLS slot. A thread with no counter registered skips the counting.
 */
#include "Core/Base/OvLock.h"

namespace {

// The thread-local slot holding the calling thread's counter, allocated once.
DWORD CounterSlot()
{
    static const DWORD slot = TlsAlloc();
    return slot;
}

volatile LONG* Counter()
{
    const DWORD slot = CounterSlot();
    if (slot == TLS_OUT_OF_INDEXES) return nullptr;
    // Keeps the caller's error code unchanged across the lock's own bookkeeping.
    const DWORD error = GetLastError();   // TlsGetValue clears it
    auto* counter = static_cast<volatile LONG*>(TlsGetValue(slot));
    SetLastError(error);
    return counter;
}

}  // namespace

OvLock::OvLock()
{
    InitializeCriticalSection(&section_);
}

OvLock::~OvLock()
{
    DeleteCriticalSection(&section_);
}

void OvLock::Enter()
{
    // Counting happens before entering, so a thread still waiting for the section already shows as
    // inside it.
    NoteEntering();
    EnterCriticalSection(&section_);
}

bool OvLock::TryEnter()
{
    NoteEntering();
    // A failed try takes its count back, leaving the counter as it was.
    if (TryEnterCriticalSection(&section_)) return true;
    NoteLeft();
    return false;
}

void OvLock::Leave()
{
    LeaveCriticalSection(&section_);
    NoteLeft();
}

void OvLock::CountForCurrentThread(volatile LONG* counter)
{
    const DWORD slot = CounterSlot();
    if (slot != TLS_OUT_OF_INDEXES) TlsSetValue(slot, const_cast<LONG*>(counter));
}

void OvLock::NoteEntering()
{
    if (volatile LONG* counter = Counter()) InterlockedIncrement(counter);
}

void OvLock::NoteLeft()
{
    if (volatile LONG* counter = Counter()) InterlockedDecrement(counter);
}
