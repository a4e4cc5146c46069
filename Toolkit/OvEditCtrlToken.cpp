/*
 * Escapes text for HTML by copying each stretch that needs no escape in one piece and appending an
 * entity in place of each special character.
 */
#include "Toolkit/OvEditCtrlToken.h"

#include <cwchar>

OvString OvEditCtrlTextToken::EscapeHtml(const wchar_t* text, bool lineBreaks, int length)
{
    OvString out;
    if (!text) return out;
    // A negative length means the text runs to its terminating null.
    if (length < 0) length = static_cast<int>(std::wcslen(text));
    int plain = 0;   // start of the pending stretch that needs no escape
    for (int i = 0; i < length; ++i) {
        const wchar_t* entity = nullptr;
        switch (text[i]) {
        case L'&': entity = L"&amp;"; break;
        case L'<': entity = L"&lt;"; break;
        case L'>': entity = L"&gt;"; break;
        case L'"': entity = L"&quot;"; break;
        // Without lineBreaks a newline stays part of the plain stretch and is copied unchanged.
        case L'\n': entity = lineBreaks ? L"<br />" : nullptr; break;
        default: break;
        }
        if (!entity) continue;
        out.Append(text + plain, i - plain);
        out.Append(entity);
        plain = i + 1;
    }
    // For "a<b" the loop has appended "a" and "&lt;", and this adds the tail "b"; with nothing
    // escaped it adds the whole text.
    out.Append(text + plain, length - plain);
    return out;
}
