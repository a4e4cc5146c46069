#pragma once
// The edit control's clipboard: plain text (CF_UNICODETEXT) and the registered format
// "HTML Format" (a UTF-8 description block whose offsets locate the HTML and the fragment).

#include "Core/Text/OvString.h"

#include <windows.h>

#include <string>

class OvEditClipboard {
public:
    static constexpr const wchar_t* kHtmlFormatName = L"HTML Format";

    // The "HTML Format" block for an HTML fragment, in UTF-8. The offsets are byte offsets into
    // the UTF-8 block (the eight-digit fields are filled after the text is built).
    static std::string MakeHtmlBlock(const wchar_t* fragment);
    // The fragment of an "HTML Format" block: it must begin with "Version:0.9" or "Version:1.0";
    // "StartFragment:" and "EndFragment:" give the fragment's byte offsets, which must lie within
    // the block; a trailing "\r\n" is dropped. False (and an empty fragment) otherwise, also for
    // an empty fragment.
    static bool ReadHtmlBlock(const char* bytes, size_t size, OvString& fragment);

    // Puts plain text and, when html is not null, the HTML fragment on the clipboard.
    static bool Put(HWND owner, const wchar_t* plain, const wchar_t* html);
    // The clipboard's HTML fragment (false when there is none) and its plain text.
    static bool GetHtml(HWND owner, OvString& fragment);
    static bool GetPlain(HWND owner, OvString& text);
    static UINT HtmlFormat();
};
