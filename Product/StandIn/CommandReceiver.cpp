/*
 * OpenCommandChannel reads Name3, fixes the log path and opens the receiver, keeping both in
 * file-level state. HandleCommandMessage later drains the receiver on each wake-up and hands every
 * string to Record, which appends it to that log. The log file is opened and closed again for each
 * line.
 */
#include "Product/StandIn/CommandReceiver.h"

#include "Core/Ipc/OvPostStringReceiver.h"
#include "Core/Ipc/OvStringRing.h"

#include <memory>
#include <string>

namespace {

std::unique_ptr<OvPostStringReceiver> channel;
std::wstring recordPath;

void Record(const OvString& text)
{
    // The line break is added before conversion. The first WideCharToMultiByte call only measures
    // the UTF-8 length and the second fills a buffer of exactly that size.
    const std::wstring line = std::wstring(text.c_str(), text.Length()) + L"\r\n";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), &utf8[0], bytes, nullptr, nullptr);
    // OPEN_ALWAYS creates the log on the first line. FILE_APPEND_DATA makes every write land at
    // the end, and the sharing flags let other processes read or append at the same time.
    HANDLE file = CreateFileW(recordPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

bool OpenCommandChannel()
{
    wchar_t program[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring ini(program);
    // Adding one to rfind keeps the trailing backslash. If there is no backslash, npos + 1 wraps
    // to 0 and only the file name is left.
    ini = ini.substr(0, ini.rfind(L'\\') + 1) + L"ProductInfo.ini";
    wchar_t name[256] = {};
    GetPrivateProfileStringW(L"Product", L"Name3", L"", name, 256, ini.c_str());
    if (!*name) return false;
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    recordPath = std::wstring(temp) + L"Orvane Product Commands (" + name + L").log";
    channel = std::make_unique<OvPostStringReceiver>((std::wstring(name) + L" FC_IPC").c_str());
    return channel->IsOpen();
}

bool HandleCommandMessage(UINT message)
{
    // Other messages, or any message before the channel is open, return false so the window
    // procedure handles them itself.
    if (message != OvStringRing::kMessage || !channel) return false;
    for (const OvPostedString& posted : channel->Receive()) Record(posted.text);
    return true;
}
