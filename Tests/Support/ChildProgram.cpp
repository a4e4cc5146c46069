// A console program for the process runner's tests. Its arguments are steps, run in order:
//   print TEXT      write TEXT and a line break to standard output
//   bulk N          write N lines of 1022 'x' (1024 bytes with the line break)
//   sleep MS        wait
//   record FILE     append the command line, the working folder and the priority class to FILE
//                   (UTF-8, tab-separated, one line)
//   exit N          end with exit code N
// Without an exit step it ends with 0.

#include <windows.h>

#include <cwchar>
#include <string>

namespace {

void Write(HANDLE handle, const std::string& bytes)
{
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::string Utf8(const std::wstring& text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring step = argv[i];
        const wchar_t* value = argv[i + 1];
        if (step == L"print") {
            int n = WideCharToMultiByte(CP_ACP, 0, value, -1, nullptr, 0, nullptr, nullptr);
            std::string bytes(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
            if (n > 1) WideCharToMultiByte(CP_ACP, 0, value, -1, &bytes[0], n, nullptr, nullptr);
            Write(GetStdHandle(STD_OUTPUT_HANDLE), bytes + "\r\n");
        } else if (step == L"bulk") {
            const std::string line = std::string(1022, 'x') + "\r\n";
            for (int n = _wtoi(value); n > 0; --n) Write(GetStdHandle(STD_OUTPUT_HANDLE), line);
        } else if (step == L"sleep") {
            Sleep(static_cast<DWORD>(_wtoi(value)));
        } else if (step == L"record") {
            wchar_t folder[MAX_PATH + 1] = {};
            GetCurrentDirectoryW(MAX_PATH, folder);
            HANDLE file = CreateFileW(value, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                Write(file, Utf8(std::wstring(GetCommandLineW()) + L"\t" + folder + L"\t" +
                                 std::to_wstring(GetPriorityClass(GetCurrentProcess())) + L"\n"));
                CloseHandle(file);
            }
        } else if (step == L"exit") {
            return _wtoi(value);
        }
    }
    return 0;
}
