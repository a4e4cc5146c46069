#include "Product/OvTools/TextService.h"

#include "Core/Text/OvStringSearch.h"

#include <cwchar>
#include <cwctype>

namespace {
// The search modes: 1 and 3 ignore case. Flags above the mode: 8 (the suggestion search) ignores
// case too; 0x80000 accepts only a match at the start of a word.
constexpr int kSuggestionFlag = 8;
constexpr int kWordStartFlag = 0x80000;
bool IgnoresCase(int mode)
{
    const int plain = mode & ~(kSuggestionFlag | kWordStartFlag);
    return plain == 1 || plain == 3 || (mode & kSuggestionFlag);
}
}

int TextService::Find(const wchar_t* text, const wchar_t* pattern, int from, int mode)
{
    if (!text || !pattern) return -1;
    const int n = static_cast<int>(wcslen(text));
    const int m = static_cast<int>(wcslen(pattern));
    for (;;) {
        const int at = IgnoresCase(mode) ? FindFolded(text, n, pattern, m, from) : FindExact(text, n, pattern, m, from);
        if (at <= 0 || !(mode & kWordStartFlag) || !std::iswalnum(text[at - 1])) return at;
        from = at + 1;
    }
}

int TextService::Compare(const wchar_t* a, const wchar_t* b, int mode, int)
{
    return CompareTextOwn(a, b, mode);
}
