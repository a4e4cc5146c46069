/*
 * Install stores the message context and the process-info block, opens this process's shared crash
 * block, and routes unhandled exceptions, std::terminate and pure virtual calls to Filter. Filter
 * lets only the first crashing thread proceed and logs the message context when every heap
 * validates. It then writes the process id, thread id and address of the exception pointers into
 * the shared block. Finally it starts the crash program with the block's name and waits for it.
 * Captured contexts live in file-scope statics, so their addresses stay valid while the crash
 * program runs.
 */
#include "Core/Ipc/OvCrashHandler.h"

#include "Core/Runtime/OvProcessInfo.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvSharedMemory.h"
#include "Core/Runtime/OvToolsInterface.h"

#include <cstdio>
#include <cwchar>
#include <exception>

namespace {

// Made at installation and kept for the life of the process.
OvSharedMemory* crashBlock = nullptr;
const OvCrashMessageContext* messageContext = nullptr;
OvProcessInfoBlock* processBlock = nullptr;
// Filled in Install, so Filter does not format it during a crash.
wchar_t blockName[32];
// Zero until a thread enters Filter; InterlockedExchange lets exactly one thread see zero.
volatile LONG crashing = 0;
// The first handler's id, telling a crash inside the handling apart from another thread's crash.
volatile DWORD handlingThread = 0;

// The information of a crash that did not come with any (std::terminate).
CONTEXT capturedContext;
EXCEPTION_RECORD capturedRecord;
EXCEPTION_POINTERS capturedPointers;

constexpr const wchar_t* kScope = L"TopLevelExceptionFilter";

bool HeapsHealthy()
{
    HANDLE heaps[64];
    DWORD count = GetProcessHeaps(64, heaps);
    // The count the system returns can exceed the array, so it is clamped to 64; any heap failing
    // HeapValidate gives false.
    if (count > 64) count = 64;
    for (DWORD i = 0; i < count; ++i)
        if (!HeapValidate(heaps[i], 0, nullptr)) return false;
    return true;
}

IOvDiagnostics* CrashLog()
{
    // With a damaged heap no log is used, and every Log call becomes a no-op.
    if (!HeapsHealthy()) return nullptr;
    IOvTools* tools = GetToolsInterface(false);
    return tools ? tools->GetDiagnostics() : nullptr;
}

void Log(IOvDiagnostics* log, const wchar_t* text)
{
    if (log) log->Log(kScope, text);
}

// Gives std::terminate and pure calls the same EXCEPTION_POINTERS shape as a real exception:
// current registers plus a record holding only the code and address. Each call overwrites the
// previous capture.
EXCEPTION_POINTERS* CaptureCurrent(void* address, DWORD code)
{
    capturedContext = CONTEXT{};
    capturedContext.ContextFlags = CONTEXT_FULL;
    RtlCaptureContext(&capturedContext);
    capturedRecord = EXCEPTION_RECORD{};
    capturedRecord.ExceptionCode = code;
    capturedRecord.ExceptionAddress = address;
    capturedPointers.ExceptionRecord = &capturedRecord;
    capturedPointers.ContextRecord = &capturedContext;
    return &capturedPointers;
}

// The crash program's path: in the install folder, else in the folder the product's libraries
// were loaded from (where the product's files lie while nothing is installed yet).
bool CrashProgramPath(wchar_t (&path)[MAX_PATH + 32])
{
    if (!processBlock) return false;
    const wchar_t* folders[2] = {processBlock->installFolder, processBlock->librariesFolder};
    for (const wchar_t* folder : folders) {
        size_t n = 0;
        while (n < OvProcessInfoBlock::kPathUnits - 1 && folder[n]) ++n;
        if (n == 0) continue;
        wmemcpy(path, folder, n);
        // Example: "C:\Prog" becomes "C:\Prog\OvCrashHandler.exe"; a trailing backslash is not
        // doubled.
        if (path[n - 1] != L'\\') path[n++] = L'\\';
        wcscpy(path + n, OvCrashHandler::kProgramName);
        if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) return true;
    }
    return false;
}

}  // namespace

void OvCrashHandler::FormatBlockName(wchar_t (&name)[32], DWORD processId)
{
    // Process 4242 gives "OvCrashInfo4242".
    swprintf(name, 32, L"OvCrashInfo%lu", static_cast<unsigned long>(processId));
}

bool OvCrashHandler::Install(const OvCrashMessageContext* context)
{
    messageContext = context;
    processBlock = OvProcessInfo::Block();
    FormatBlockName(blockName, GetCurrentProcessId());
    // The object is made once and never freed; a second Install reuses a block that is already
    // open.
    if (!crashBlock) crashBlock = new OvSharedMemory;
    const bool opened = crashBlock->IsOpen() || crashBlock->Open(blockName, sizeof(OvCrashInfoBlock));
    // Set even when the block failed to open, so the crash is still logged.
    SetUnhandledExceptionFilter(Filter);
    std::set_terminate(OnTerminate);
    return opened;
}

void OvCrashHandler::OnTerminate()
{
    // The address this function returns to stands in as the exception address.
    Filter(CaptureCurrent(__builtin_return_address(0), kTerminateCode));
    // Ends the process with the code here because Filter returns.
    TerminateProcess(GetCurrentProcess(), kTerminateCode);
}

void OvCrashHandler::OnPureCall(void* caller)
{
    Filter(CaptureCurrent(caller, kPureCallCode));
    TerminateProcess(GetCurrentProcess(), kPureCallCode);
}

// The slot of every pure virtual function. The static C++ library's own is only a weak reference
// in these programs, which leaves the slot at address zero; this one hands the call to the filter.
extern "C" void __cxa_pure_virtual()
{
    OvCrashHandler::OnPureCall(__builtin_return_address(0));
}

LONG WINAPI OvCrashHandler::Filter(EXCEPTION_POINTERS* information)
{
    // A direct call without information gets a captured context under the terminate code.
    if (!information) information = CaptureCurrent(__builtin_return_address(0), kTerminateCode);
    LockSetForegroundWindow(LSFW_UNLOCK);
    // Lets any process, the crash program among them, bring a window to the foreground.
    AllowSetForegroundWindow(ASFW_ANY);
    if (InterlockedExchange(&crashing, 1) != 0) {
        // A crash inside the handling itself ends the process at once. Another thread waits: its
        // return would end the process while the first crash is still being handed over.
        if (handlingThread == GetCurrentThreadId()) return EXCEPTION_EXECUTE_HANDLER;
        Sleep(INFINITE);
    }
    handlingThread = GetCurrentThreadId();

    wchar_t text[512];
    IOvDiagnostics* log = CrashLog();
    Log(log, L"Unhandled exception -- program crashing");
    if (messageContext) {
        swprintf(text, 512, L"Message: %d, wParam: %d, lParam: %d", static_cast<int>(messageContext->message),
                 static_cast<int>(messageContext->wParam), static_cast<int>(messageContext->lParam));
        Log(log, text);
        // wParam is read as a record only when VirtualQuery shows committed memory covering its
        // first 8 bytes.
        if (messageContext->message == kCommandMessage && messageContext->wParam) {
            // The command record: its second 32-bit field is the command number.
            const uint32_t* record = reinterpret_cast<const uint32_t*>(messageContext->wParam);
            MEMORY_BASIC_INFORMATION memory;
            if (VirtualQuery(record, &memory, sizeof memory) && memory.State == MEM_COMMIT &&
                reinterpret_cast<const uint8_t*>(record) + 8 <=
                    static_cast<const uint8_t*>(memory.BaseAddress) + memory.RegionSize) {
                swprintf(text, 512, L"AHC: %d, Param: %d", static_cast<int>(record[1]),
                         static_cast<int>(messageContext->lParam));
                Log(log, text);
            }
        }
    }
    if (!crashBlock || !crashBlock->IsOpen()) {
        Log(log, L"Unable to call crash handler, crash info struct not available");
        return EXCEPTION_EXECUTE_HANDLER;
    }
    OvCrashInfoBlock* block = static_cast<OvCrashInfoBlock*>(crashBlock->Data());
    block->processId = GetCurrentProcessId();
    block->threadId = GetCurrentThreadId();
    block->exceptionInformation = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(information));

    wchar_t program[MAX_PATH + 32];
    if (!CrashProgramPath(program)) {
        Log(log, L"Unable to call crash handler, OvCrashHandler.exe not found in the install or libraries folder");
        return EXCEPTION_EXECUTE_HANDLER;
    }
    wchar_t commandLine[MAX_PATH + 80];
    // Example: "\"C:\Prog\OvCrashHandler.exe\" OvCrashInfo4242"; the block's name is the only
    // argument.
    swprintf(commandLine, MAX_PATH + 80, L"\"%ls\" %ls", program, blockName);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program, commandLine, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                        &startup, &process)) {
        swprintf(text, 512, L"Unable to run %ls (error %lu)", program, GetLastError());
        Log(log, text);
        return EXCEPTION_EXECUTE_HANDLER;
    }
    swprintf(text, 512, L"Crash handler %ls started (process %lu), waiting", program, process.dwProcessId);
    Log(log, text);
    // The block and the captured structures stay untouched until the crash program ends.
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    Log(log, L"Crash handler finished");
    // Every path returns EXCEPTION_EXECUTE_HANDLER, which for a top-level filter ends the process.
    return EXCEPTION_EXECUTE_HANDLER;
}
