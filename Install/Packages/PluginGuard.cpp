#include "Install/Packages/PluginGuard.h"

#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"

#include <windows.h>

namespace {

// A registration record on the thread's exception chain, with the place to jump back to.
struct GuardFrame {
    EXCEPTION_REGISTRATION_RECORD record;
    void* jump[5];   // __builtin_setjmp buffer
    DWORD code = 0;
    void* address = nullptr;
};

EXCEPTION_REGISTRATION_RECORD* ChainHead()
{
    return reinterpret_cast<EXCEPTION_REGISTRATION_RECORD*>(__readfsdword(0));
}

void SetChainHead(EXCEPTION_REGISTRATION_RECORD* head)
{
    __writefsdword(0, reinterpret_cast<DWORD>(head));
}

extern "C" EXCEPTION_DISPOSITION __cdecl GuardHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT*, void*)
{
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
    GuardFrame* guard = static_cast<GuardFrame*>(frame);
    guard->code = record->ExceptionCode;
    guard->address = record->ExceptionAddress;
    // The module's own frames below this one are unwound (their termination handlers run),
    // then the call returns to the guard.
    RtlUnwind(frame, nullptr, record, nullptr);
    __builtin_longjmp(guard->jump, 1);
}

// Returns the exception code, or 0 when the call ended normally.
__attribute__((noinline)) DWORD RunUnderFrame(const std::function<void()>& call, void*& address)
{
    GuardFrame guard;
    guard.record.Next = ChainHead();
    guard.record.Handler = reinterpret_cast<PEXCEPTION_ROUTINE>(&GuardHandler);
    if (__builtin_setjmp(guard.jump) == 0) {
        SetChainHead(&guard.record);
        call();
        SetChainHead(guard.record.Next);
        return 0;
    }
    SetChainHead(guard.record.Next);
    address = guard.address;
    return guard.code ? guard.code : 0xFFFFFFFFu;
}

}  // namespace

bool CallPluginGuarded(const wchar_t* scope, const OvString& module, const wchar_t* what,
                       const std::function<void()>& call)
{
    DWORD code = 0;
    void* address = nullptr;
    try {
        code = RunUnderFrame(call, address);
    } catch (...) {
        OvLogWrite(scope, OvFormat(L"A C++ exception left %s of %s: taken as not of that kind", what, module));
        return false;
    }
    if (code == 0) return true;
    OvLogWrite(scope, OvFormat(L"Exception %h at %h in %s of %s: taken as not of that kind",
                               static_cast<int64_t>(code),
                               static_cast<int64_t>(reinterpret_cast<uintptr_t>(address)), what, module));
    return false;
}
