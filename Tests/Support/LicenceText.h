/*
 * Builds licence-shaped text of at least a requested length. MakeLicenceText appends a title
 * block, then numbered sections. Each section has a heading and up to three paragraphs of three
 * sentences, taken in turn from a fixed list and wrapping back to its start. Length is checked
 * only before each section and each paragraph, so the result can pass the requested size by a
 * heading, three sentences and a few breaks.
 */
#pragma once
// A licence of realistic shape for the edit control's demo, tests and benchmark: numbered
// sections of legal sentences with non-Latin paragraphs, as plain text ("\r\n" line ends) or in
// the edit control's HTML subset (bold headings, an italic note, a link).

#include <string>

inline std::wstring MakeLicenceText(size_t characters, bool html)
{
    static const wchar_t* const kSentences[] = {
        L"The licensor grants you a personal, non-exclusive licence to install and use the software on your devices.",
        L"You may not rent, lease, lend, sell, redistribute or sublicense the software or any part of it.",
        L"The software is provided as is, without warranty of any kind, express or implied.",
        L"In no event shall the authors be liable for any claim, damages or other liability arising from its use.",
        L"This agreement is governed by the laws of the place where the licensor has its registered office.",
        L"\u041b\u0438\u0446\u0435\u043d\u0437\u0438\u044f \u0440\u0430\u0437\u0440\u0435\u0448\u0430\u0435\u0442 "
        L"\u0443\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0443 \u043f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b.",
        L"\u03a4\u03bf \u03bb\u03bf\u03b3\u03b9\u03c3\u03bc\u03b9\u03ba\u03cc \u03c0\u03b1\u03c1\u03ad\u03c7\u03b5\u03c4\u03b1\u03b9 "
        L"\u03c9\u03c2 \u03ad\u03c7\u03b5\u03b9.",
        L"\u672c\u30bd\u30d5\u30c8\u30a6\u30a7\u30a2\u306f\u73fe\u72b6\u306e\u307e\u307e\u63d0\u4f9b\u3055\u308c\u307e\u3059\u3002",
        L"Any notice under this agreement must be given in writing & sent to the address of the party <by post>.",
    };
    // count is 9. sentence is never reset, so sentence % count walks the list across sections: the
    // tenth sentence drawn (sentence 9) is the first one again.
    const size_t count = sizeof kSentences / sizeof kSentences[0];
    std::wstring text;
    // Two breaks in a row give the blank line that ends the title block and each section.
    const wchar_t* br = html ? L"<br>" : L"\r\n";
    if (html) text += L"<b>END USER LICENCE AGREEMENT</b><br><i>Please read this agreement carefully.</i> "
                      L"See <a href=\"https://example.invalid/licence\">the licence page</a>.<br><br>";
    else text += L"END USER LICENCE AGREEMENT\r\nPlease read this agreement carefully.\r\n\r\n";
    size_t sentence = 0;
    // A characters value no larger than the title block yields the title alone, since the first
    // check comes after it.
    for (int section = 1; text.size() < characters; ++section) {
        const std::wstring heading = std::to_wstring(section) + L". Section " + std::to_wstring(section);
        text += html ? L"<b>" + heading + L"</b>" : heading;
        text += br;
        for (int paragraph = 0; paragraph < 3 && text.size() < characters; ++paragraph) {
            for (int k = 0; k < 3; ++k) {
                std::wstring s = kSentences[sentence++ % count];
                if (html) {
                    std::wstring escaped;
                    // In HTML, &, < and > become entities, so the last sentence's "& ... <by
                    // post>" displays as text rather than markup. The longer entities count toward
                    // the length.
                    for (wchar_t c : s) escaped += c == L'&' ? L"&amp;" : c == L'<' ? L"&lt;" : c == L'>' ? L"&gt;" : std::wstring(1, c);
                    s = escaped;
                }
                text += s;
                text += L" ";
            }
            text += br;
        }
        text += br;
    }
    return text;
}
