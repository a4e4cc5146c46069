/*
 * Sets up the toolkit window fixture and gives ways to keep this thread's messages flowing. SetUp
 * builds on the tools fixture, copies the image library into the test folder, loads it with the
 * product information, starts OLE and parks the pointer; TearDown drains waiting messages before
 * OLE and the base fixture shut down. RunWhilePumping sends a child's output to a temporary file,
 * pumps through PumpThroughServices until the child ends or is killed, then reads that file back.
 */
#include "Tests/Unit/Toolkit/ToolkitWindows.h"

#include "Tests/Support/BuildPaths.h"

void ToolkitWindowTest::SetUp()
{
    ToolsLoadedTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so this check stops the steps
    // that need its folder.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(CopyFileW(BuildFile(OV_IMAGE_DLL_PATH), folder_ + L"OvImage.dll", FALSE));
    ASSERT_TRUE(LoadProductInformation(false, false));
    ASSERT_TRUE(LoadImageLibrary(L""));
    OleInitialize(nullptr);
    // The pointer is put where no test window lies, so that no window sees moves of its own.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
}

void ToolkitWindowTest::TearDown()
{
    // Messages still queued are handled while OLE and the loaded libraries are still up.
    PumpPendingMessages();
    OleUninitialize();
    ToolsLoadedTest::TearDown();
}

void PumpThroughServices()
{
    IOvWindowServices* services = GetWindowServices();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // With no window services, messages take the standard translate and dispatch path.
        if (services) {
            services->DispatchMessage(message);
        } else {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

ProgramResult RunWhilePumping(const std::wstring& commandLine, DWORD timeoutMs)
{
    ProgramResult result;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    wchar_t outputPath[MAX_PATH];
    GetTempFileNameW(temp, L"acc", 0, outputPath);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileW(outputPath, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    std::wstring line = commandLine;
    // The command line is copied because CreateProcessW may write into its buffer; TRUE lets the
    // child inherit the output handle.
    if (CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        const DWORD start = GetTickCount();
        while (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 20, QS_ALLINPUT) != WAIT_OBJECT_0) {
            PumpThroughServices();
            // Unsigned subtraction keeps the elapsed time right across a tick count wrap.
            if (GetTickCount() - start > timeoutMs) {
                TerminateProcess(process.hProcess, 99);
                WaitForSingleObject(process.hProcess, 5000);
                break;
            }
        }
        // If the process never started, exitCode keeps 0xFFFFFFFF; after a timeout it reads 99.
        GetExitCodeProcess(process.hProcess, &result.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(output);
    HANDLE read = CreateFileW(outputPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string bytes;
    char block[4096];
    DWORD got = 0;
    while (read != INVALID_HANDLE_VALUE && ReadFile(read, block, sizeof block, &got, nullptr) && got > 0)
        bytes.append(block, got);
    if (read != INVALID_HANDLE_VALUE) CloseHandle(read);
    DeleteFileW(outputPath);
    // The first call counts UTF-16 units and the second fills them; empty output gives an empty
    // string.
    const int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    result.output.assign(units, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &result.output[0], units);
    return result;
}
