/*
 * Loads the tools library from the test's own folder, reads back this process's log lines, and
 * drains pending window messages. A LogReader records the log's length when it is made. Texts
 * later returns only lines appended after that point, filtered by this process id and a scope.
 */
#include "Tests/Support/ToolsLoaded.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvStringFormat.h"

#include <string>

void ToolsLoadedTest::SetUp()
{
    ToolsFolderTest::SetUp();
    if (HasFatalFailure()) return;
    // LoadToolsModule(L"") runs only after the libraries folder points at the test folder, which
    // holds the copied OvTools.dll.
    SetLibrariesFolder(folder_);
    ASSERT_TRUE(LoadToolsModule(L""));
}

LogReader::LogReader()
{
    IOvTools* tools = GetToolsInterface(false);
    IOvDiagnostics* log = tools ? tools->GetDiagnostics() : nullptr;
    if (!log) return;
    OvDllString receiver(path_);
    log->QueryLogPath(receiver);
    // A missing log reports a negative size, so reading then starts at the beginning.
    start_ = GetLocalFileSize(path_);
    if (start_ < 0) start_ = 0;
}

std::vector<OvString> LogReader::Texts(const wchar_t* scope) const
{
    std::vector<OvString> texts;
    // Shared write and delete access leaves the tools library free to keep writing the log; with
    // an empty log path the open fails and no texts are returned.
    HANDLE file = CreateFileW(path_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return texts;
    LARGE_INTEGER position;
    position.QuadPart = start_;
    SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
    std::string bytes;
    char block[4096];
    DWORD read = 0;
    while (ReadFile(file, block, sizeof block, &read, nullptr) && read > 0) bytes.append(block, read);
    CloseHandle(file);

    const int units = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(units, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], units);
    // "<date> <time> [<process id>] <scope>: <text>"
    const std::wstring marker =
        OvFormat(L"[%d] %s: ", static_cast<int64_t>(GetCurrentProcessId()), scope).c_str();
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find(L"\r\n", lineStart);
        if (lineEnd == std::wstring::npos) lineEnd = text.size();
        const std::wstring line = text.substr(lineStart, lineEnd - lineStart);
        // For scope L"Net" under process 1234, the line "... [1234] Net: done" gives "done".
        const size_t at = line.find(marker);
        if (at != std::wstring::npos) {
            const std::wstring rest = line.substr(at + marker.size());
            texts.push_back(OvString(rest.c_str(), static_cast<int>(rest.size())));
        }
        // Skips the CRLF; a final line without one ends the loop, because lineStart then passes
        // the text's size.
        lineStart = lineEnd + 2;
    }
    return texts;
}

void PumpPendingMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
