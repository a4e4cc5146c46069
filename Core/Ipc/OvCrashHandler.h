#pragma once
// The process's crash handler: an unhandled exception, a pure virtual call or std::terminate (an
// uncaught C++ exception) publishes where the exception information lies in
// the block "OvCrashInfo<process id>" and runs the product's "OvCrashHandler.exe" with the
// block's name, waiting until it ends; the process then ends with the exception code.
//
// The crash path allocates no memory of its own: the block, the message texts and the command
// line live in static storage or on the stack. Lines go to the tools library's log only when
// every heap of the process passes validation (the library's log allocates); the system's
// CreateProcessW allocates inside the system all the same.

#include <windows.h>

#include <cstdint>

// The message being processed, for the crash report (may be absent).
struct OvCrashMessageContext {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// The crash information block (12 bytes).
struct OvCrashInfoBlock {
    uint32_t processId;
    uint32_t threadId;
    uint32_t exceptionInformation;   // address of the EXCEPTION_POINTERS in the crashed process
};
static_assert(sizeof(OvCrashInfoBlock) == 12);

class OvCrashHandler {
public:
    static constexpr UINT kCommandMessage = 33769;
    static constexpr const wchar_t* kProgramName = L"OvCrashHandler.exe";
    // The exception codes given to a crash through std::terminate and to a pure virtual call.
    static constexpr DWORD kTerminateCode = 0xE0000001;
    static constexpr DWORD kPureCallCode = 0xE0000002;

    // Remembers the context, opens the crash information block and sets the unhandled-exception
    // filter and the terminate handler. False when the block could not be made (the filter is
    // set all the same and logs that it cannot call the crash program).
    static bool Install(const OvCrashMessageContext* context);
    static LONG WINAPI Filter(EXCEPTION_POINTERS* information);
    // std::terminate and pure virtual calls: capture the processor context, run the filter and
    // end the process with their code.
    static void OnTerminate();
    static void OnPureCall(void* caller);

    // "OvCrashInfo<process id>"
    static void FormatBlockName(wchar_t (&name)[32], DWORD processId);
};
