/*
 * Turns text with optional bold tags into lines of font runs, then measures or draws them.
 * ParseMarkup splits the text at tags and line feeds. Layout measures each word with the
 * FontService fonts and packs words into lines, wrapping only for a positive maxWidth without
 * kSingleLine. Measure and Draw both use that layout, so drawn positions match measured sizes.
 * Fill and DrawFrame paint plain or blended rectangles.
 */
#include "Product/OvImage/TextDrawing.h"

#include "Product/OvImage/FontService.h"

std::vector<TextDrawing::Run> TextDrawing::ParseMarkup(const wchar_t* text, bool markup)
{
    std::vector<Run> runs;
    bool bold = false;
    std::wstring current;
    auto flush = [&] {
        if (!current.empty()) runs.push_back({current, bold, 0});
        current.clear();
    };
    for (const wchar_t* p = text ? text : L""; *p; ++p) {
        // Tags match in any case. An unclosed <b> keeps the rest bold, and with markup off the
        // tags stay as text.
        if (markup && (_wcsnicmp(p, L"<b>", 3) == 0 || _wcsnicmp(p, L"</b>", 4) == 0)) {
            flush();
            bold = p[1] != L'/';
            // Together with the loop's ++p this skips the whole tag: 3 characters for <b>, 4 for
            // </b>.
            p += bold ? 2 : 3;
        } else if (*p == L'\r') {
            // Carriage returns are dropped, so CR LF breaks a line only once.
            continue;
        } else if (*p == L'\n') {
            flush();
            runs.push_back({L"\n", bold, 0});
        } else {
            current += *p;
        }
    }
    flush();
    return runs;
}

HFONT TextDrawing::Font(bool bold, unsigned flags)
{
    if (bold) return fonts_.GetBoldFont();
    return (flags & kLink) ? fonts_.GetLinkFont() : fonts_.GetDefaultFont();
}

int TextDrawing::Width(HDC dc, const std::wstring& text, bool bold, unsigned flags)
{
    HGDIOBJ old = SelectObject(dc, Font(bold, flags));
    SIZE size = {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    return size.cx;
}

std::vector<TextDrawing::Line> TextDrawing::Layout(HDC dc, const wchar_t* text, int maxWidth, unsigned flags)
{
    // Starts with one line, so empty text still lays out as one line of zero width.
    std::vector<Line> lines(1);
    const bool wrap = !(flags & kSingleLine) && maxWidth > 0;
    for (const Run& run : ParseMarkup(text, !(flags & kNoMarkup))) {
        if (run.text == L"\n") {
            lines.emplace_back();
            continue;
        }
        // Words keep their following spaces; a word wider than the whole line stays whole.
        size_t start = 0;
        while (start < run.text.size()) {
            size_t end = run.text.find(L' ', start);
            // A word ends at the first non-space after its spaces: "ab  cd" gives "ab  " and "cd".
            // Leading spaces of a run form a word of their own.
            end = end == std::wstring::npos ? run.text.size() : run.text.find_first_not_of(L' ', end);
            if (end == std::wstring::npos) end = run.text.size();
            std::wstring word = run.text.substr(start, end - start);
            start = end;
            int width = Width(dc, word, run.bold, flags);
            Line* line = &lines.back();
            // The line->width > 0 test leaves the first word of a line in place. Example: with
            // maxWidth 100, a line at 80 and a next word of 30, 110 > 100 opens a new line.
            if (wrap && line->width > 0 && line->width + width > maxWidth) {
                // The trailing spaces do not count for the width of the finished line.
                lines.emplace_back();
                line = &lines.back();
                // The moved word loses its leading spaces; a word of spaces alone is dropped.
                size_t first = word.find_first_not_of(L' ');
                if (first == std::wstring::npos) continue;
                word = word.substr(first);
                width = Width(dc, word, run.bold, flags);
            }
            if (!line->runs.empty() && line->runs.back().bold == run.bold) {
                line->runs.back().text += word;
                line->runs.back().width += width;
            } else {
                line->runs.push_back({word, run.bold, width});
            }
            line->width += width;
        }
    }
    // Trailing spaces of each line are not part of its measured width.
    for (Line& line : lines) {
        if (line.runs.empty()) continue;
        Run& last = line.runs.back();
        // Only the last run is trimmed; a run of spaces alone becomes empty and its whole width
        // leaves the line.
        const size_t end = last.text.find_last_not_of(L' ');
        const std::wstring trimmed = end == std::wstring::npos ? L"" : last.text.substr(0, end + 1);
        if (trimmed.size() != last.text.size()) {
            const int width = Width(dc, trimmed, last.bold, flags);
            line.width -= last.width - width;
            last.text = trimmed;
            last.width = width;
        }
    }
    return lines;
}

SIZE TextDrawing::Measure(HDC dc, const wchar_t* text, int maxWidth, unsigned flags)
{
    // Without a DC the screen DC is borrowed, and it is released before returning.
    HDC own = dc ? nullptr : GetDC(nullptr);
    if (own) dc = own;
    const std::vector<Line> lines = Layout(dc, text, maxWidth, flags);
    SIZE size = {0, 0};
    for (const Line& line : lines) size.cx = line.width > size.cx ? line.width : size.cx;
    // Example: three lines at a line height of 13 give 39.
    size.cy = static_cast<LONG>(lines.size()) * fonts_.GetLineHeight();
    if (own) ReleaseDC(nullptr, own);
    return size;
}

void TextDrawing::Draw(HDC dc, const wchar_t* text, const RECT& box, COLORREF colour, unsigned flags)
{
    const std::vector<Line> lines = Layout(dc, text, box.right - box.left, flags);
    const int lineHeight = fonts_.GetLineHeight();
    int y = box.top;
    // Text taller than the box moves y above its top; the clip rectangle hides that part.
    if (flags & kVCentre) y += ((box.bottom - box.top) - static_cast<int>(lines.size()) * lineHeight) / 2;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, colour);
    HGDIOBJ oldFont = SelectObject(dc, fonts_.GetDefaultFont());
    for (const Line& line : lines) {
        int x = box.left;
        if (flags & kCentre) x += ((box.right - box.left) - line.width) / 2;
        else if (flags & kRight) x = box.right - line.width;
        for (const Run& run : line.runs) {
            SelectObject(dc, Font(run.bold, flags));
            // Drawn with the advances the measuring saw: left to itself the text can come out a
            // few pixels wider than measured (and be cut by its box).
            const int count = static_cast<int>(run.text.size());
            std::vector<INT> partial(count), advances(count);
            SIZE extent = {};
            // With no maximum extent and no fit count, partial gets cumulative widths, which are
            // turned into per-character advances: {7,14,18} gives {7,7,4}. If the call fails,
            // ExtTextOutW spaces the text itself.
            const bool exact = count > 0 && GetTextExtentExPointW(dc, run.text.c_str(), count, 0, nullptr,
                                                                   partial.data(), &extent);
            for (int i = 0; exact && i < count; ++i) advances[i] = partial[i] - (i > 0 ? partial[i - 1] : 0);
            ExtTextOutW(dc, x, y, ETO_CLIPPED, &box, run.text.c_str(), static_cast<UINT>(count),
                        exact ? advances.data() : nullptr);
            x += run.width;
        }
        y += lineHeight;
        // Lines that start at or below the bottom edge are not drawn.
        if (y >= box.bottom) break;
    }
    SelectObject(dc, oldFont);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

void TextDrawing::DrawFrame(HDC dc, const RECT& box, COLORREF topLeft, COLORREF bottomRight)
{
    if (box.right <= box.left || box.bottom <= box.top) return;
    // Top and left stop one pixel short, so the bottomRight edges take both far corners. For box
    // 0,0,10,10 the top covers x 0..8 and the right edge covers x 9 for y 0..9.
    const RECT top = {box.left, box.top, box.right - 1, box.top + 1};
    const RECT left = {box.left, box.top, box.left + 1, box.bottom - 1};
    const RECT bottom = {box.left, box.bottom - 1, box.right, box.bottom};
    const RECT right = {box.right - 1, box.top, box.right, box.bottom};
    Fill(dc, top, topLeft, 255);
    Fill(dc, left, topLeft, 255);
    Fill(dc, bottom, bottomRight, 255);
    Fill(dc, right, bottomRight, 255);
}

void TextDrawing::Fill(HDC dc, const RECT& box, COLORREF colour, int opacity)
{
    if (box.right <= box.left || box.bottom <= box.top || opacity <= 0) return;
    if (opacity >= 255) {
        const COLORREF old = SetBkColor(dc, colour);
        // ETO_OPAQUE with no text paints the rectangle in the background colour.
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
        SetBkColor(dc, old);
        return;
    }
    // One pixel of the colour blended over the box.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP pixel = CreateCompatibleBitmap(dc, 1, 1);
    HGDIOBJ old = SelectObject(memory, pixel);
    SetPixel(memory, 0, 0, colour);
    // Without AC_SRC_ALPHA only the constant alpha counts: opacity 128 mixes about half the colour
    // into what lies below.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(opacity), 0};
    AlphaBlend(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, memory, 0, 0, 1, 1, blend);
    SelectObject(memory, old);
    DeleteObject(pixel);
    DeleteDC(memory);
}
