/*
 * Builds names for numbered copies by parsing a trailing "(n)" counter, and makes GUID texts
 * through CoCreateGuid.
 */
#include "Core/Text/OvStringNames.h"

#include "Core/Text/OvStringFormat.h"
#include "Core/Text/OvStringNumbers.h"

#include <objbase.h>

OvString NextCounterName(const wchar_t* text)
{
    OvString name(text);
    const int length = name.Length();
    int counter = 1;
    bool blank = true;
    // Trace for "Name (3)": the digit run starts at 6, its '(' is at 5 and the blank at 4, so the
    // counter becomes 4 and "Name" is kept; a bare "(12)" leaves an empty name and gives "(13)".
    if (length >= 3 && name[length - 1] == L')') {
        int first = length - 1;
        while (first > 0 && name[first - 1] >= L'0' && name[first - 1] <= L'9') --first;
        const int digits = length - 1 - first;
        if (digits >= 1 && digits <= 4 && name[first] != L'0' && first >= 1 && name[first - 1] == L'(') {
            counter = ParseInt(name.c_str() + first) + 1;
            int cut = first - 1;
            blank = cut > 0 && name[cut - 1] == L' ';
            if (blank) --cut;
            name = name.Left(cut);
        }
    }
    return name + OvFormat(L"%s(%d)", blank ? L" " : L"", counter);
}

OvString NewGuidText()
{
    GUID guid = {};
    // A failed GUID creation gives an empty string.
    if (FAILED(CoCreateGuid(&guid))) return OvString();
    return OvFormat(L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2, guid.Data3,
                    guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                    guid.Data4[6], guid.Data4[7]);
}
