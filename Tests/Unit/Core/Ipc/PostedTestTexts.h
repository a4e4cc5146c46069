#pragma once
// The texts the posting tests send: "S<sender>#<sequence>|" and a filling of a length that
// depends on both, from empty-ish to far over the inline limit, with characters beyond ASCII.

#include "Core/Text/OvString.h"

#include <cstdint>
#include <cwchar>

inline OvString PostedTestText(int sender, int sequence)
{
    const uint32_t h = (static_cast<uint32_t>(sender) + 1) * 2654435761u ^ static_cast<uint32_t>(sequence) * 40503u;
    int length;
    switch (sequence % 9) {
    case 0: length = 129 + static_cast<int>(h % 3900); break;   // through a file
    case 1: length = 128; break;                                  // the longest inline text
    case 2: length = 0; break;                                    // the prefix alone
    default: length = static_cast<int>(h % 129); break;
    }
    wchar_t prefix[40];
    swprintf(prefix, 40, L"S%d#%d|", sender, sequence);
    OvString text(prefix);
    static const wchar_t fill[] = L"abcXYZ 0123456789\x00E9\x0436\x4E2D\x00FC\"'\\/%";
    const int fillLength = static_cast<int>(wcslen(fill));
    for (int i = 0; text.Length() < length; ++i) text += fill[(h + static_cast<uint32_t>(i) * 7u) % fillLength];
    return text;
}

// Reads "S<sender>#<sequence>|" at the start of a text; false when it is not there.
inline bool ParsePostedTestText(const OvString& text, int& sender, int& sequence)
{
    return swscanf(text.c_str(), L"S%d#%d|", &sender, &sequence) == 2;
}
