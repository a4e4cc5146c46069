/*
 * Lets a module write text into the caller's OvString through IOvDllString, and converts a
 * module's ANSI text to an OvString.
 */
#include "Install/Packages/OvPluginString.h"

const wchar_t* OvPluginString::GetText()
{
    return target_.c_str();
}

void OvPluginString::Set(const wchar_t* text, int length)
{
    // A null text or a length of 0 empties the string, and a negative length copies up to the
    // zero.
    if (!text || length == 0)
        target_.Empty();
    else
        target_ = length < 0 ? OvString(text) : OvString(text, length);
}

void OvPluginString::Empty()
{
    target_.Empty();
}

wchar_t* OvPluginString::GetBuffer(int size)
{
    // The buffer always has room for at least one character and starts empty, so a module that
    // writes nothing leaves empty text.
    wchar_t* buffer = target_.GetBuffer(size < 1 ? 1 : size);
    buffer[0] = 0;
    return buffer;
}

int OvPluginString::ReleaseBuffer(int length)
{
    target_.ReleaseBuffer(length);
    return target_.Length();
}

OvString ModuleAnsiText(const char* text)
{
    if (!text || !*text) return OvString();
    // The first call counts the terminator, so "abc" gives 4 and the string is released at 3. A
    // count of 1 or less means no text.
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 1) return OvString();
    OvString result;
    wchar_t* buffer = result.GetBuffer(length);
    MultiByteToWideChar(CP_ACP, 0, text, -1, buffer, length);
    result.ReleaseBuffer(length - 1);
    return result;
}
