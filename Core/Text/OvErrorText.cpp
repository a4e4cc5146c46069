/*
 * Builds the log text for a system error number from the system's message, with trailing line
 * breaks and blanks removed.
 */
#include "Core/Text/OvErrorText.h"

#include "Core/Text/OvStringFormat.h"

OvString OvErrorText(DWORD error)
{
    wchar_t text[512] = {};
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                             512, nullptr);
    while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ')) text[--n] = 0;
    // With no message (n is 0), error 12345 gives "unknown error (12345)".
    return OvFormat(L"%s (%d)", n ? text : L"unknown error", static_cast<int64_t>(error));
}
