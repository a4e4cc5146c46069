/*
 * Splits a reader's options text on '|' into name and value pairs stored under upper-case names,
 * so lookups ignore case. It reads them back as text or as unsigned decimal numbers, and it turns
 * a Win32 or WinINet error code into one line of text.
 */
#include "Product/OvReader/ReaderOptions.h"

#include <cwctype>
#include <vector>

namespace {

std::wstring Upper(std::wstring text)
{
    for (auto& c : text) c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

}  // namespace

void ReaderOptions::Parse(const wchar_t* text)
{
    values_.clear();
    // A null text leaves no options, and the earlier ones are cleared either way.
    if (!text) return;
    std::vector<std::wstring> parts;
    std::wstring part;
    for (const wchar_t* p = text;; ++p) {
        if (*p == L'|' || *p == 0) {
            parts.push_back(part);
            part.clear();
            if (*p == 0) break;
        } else {
            part += *p;
        }
    }
    // Pairs are taken from the start and a later duplicate name wins; an odd last part has no
    // value and is dropped, so "Port|80|Proxy" keeps only PORT=80.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) values_[Upper(parts[i])] = parts[i + 1];
}

std::wstring ReaderOptions::Get(const wchar_t* name, const wchar_t* fallback) const
{
    auto found = values_.find(Upper(name));
    return found == values_.end() ? std::wstring(fallback) : found->second;
}

int64_t ReaderOptions::GetNumber(const wchar_t* name, int64_t fallback) const
{
    const std::wstring value = Get(name);
    if (value.empty()) return fallback;
    int64_t number = 0;
    for (wchar_t c : value) {
        // Only plain digits count, so "-5", "+5" or "5 " give the fallback; the bound is checked
        // before each step so that number*10+9 cannot pass INT64_MAX.
        if (c < L'0' || c > L'9' || number > (INT64_MAX - 9) / 10) return fallback;
        number = number * 10 + (c - L'0');
    }
    return number;
}

std::wstring SystemErrorText(DWORD code)
{
    wchar_t* text = nullptr;
    DWORD length = 0;
    // Codes from 12000 to 12999 are WinINet's, and their texts are in wininet.dll; other codes, or
    // one it has no text for, use the system table.
    if (code >= 12000 && code < 13000)
        length = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                                GetModuleHandleW(L"wininet.dll"), code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (!length)
        length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring result = std::to_wstring(code);
    if (length && text) {
        std::wstring message(text, length);
        // The message texts end in a line break, which is trimmed so the result stays on one line.
        while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
            message.pop_back();
        result += L": " + message;
    }
    if (text) LocalFree(text);
    return result;
}
