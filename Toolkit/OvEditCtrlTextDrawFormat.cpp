/*
 * Lays out the control's tokens as lines of drawable pieces, maps between character positions and
 * pixels, and paints them. Each token's tag stack is folded into a style (bold, italic, underline,
 * size 1 to 7, colour, link). Each distinct style gets an index, a cached font and text metrics,
 * measured on a private memory DC. Layout must run before any position lookup, hit test or Draw.
 * It splits the text at "\n", accumulates per-character advances, wraps at blanks when given a
 * width, and stores lines whose pieces each have one style.
 */
#include "Toolkit/OvEditCtrlTextDrawFormat.h"

#include "Core/Runtime/OvProductLibraries.h"

#include <algorithm>
#include <cwchar>

// Styles

bool OvEditCtrlStyle::operator==(const OvEditCtrlStyle& other) const
{
    // StyleIndex uses this equality to reuse an index, so styles that differ only in link text
    // still get separate entries.
    return bold == other.bold && italic == other.italic && underline == other.underline && size == other.size &&
           colour == other.colour && link.Equals(other.link);
}

int OvEditCtrlStyle::SizePercent(int size)
{
    // Sizes 1 to 7 scale the base font height, and 3 is unscaled; values outside the range are
    // clamped, so 9 gives 200 and 0 gives 70.
    static const int kPercent[] = {70, 85, 100, 115, 135, 165, 200};
    return kPercent[std::clamp(size, 1, 7) - 1];
}

COLORREF OvEditCtrlStyle::ParseColour(const OvString& text)
{
    OvString value = text;
    value.Trim();
    if (value.StartsWith(L"#")) {
        unsigned digits[6];
        const int count = value.Length() - 1;
        // Only three or six hex digits after "#" are accepted; any other count or a non-hex
        // character gives CLR_INVALID, which FromTags treats as no colour.
        if (count != 3 && count != 6) return CLR_INVALID;
        for (int i = 0; i < count; ++i) {
            const wchar_t c = value[i + 1];
            if (c >= L'0' && c <= L'9') digits[i] = c - L'0';
            else if (c >= L'a' && c <= L'f') digits[i] = c - L'a' + 10;
            else if (c >= L'A' && c <= L'F') digits[i] = c - L'A' + 10;
            else return CLR_INVALID;
        }
        // Each short-form digit is repeated: "#a3f" gives 170, 51, 255.
        if (count == 3) return RGB(digits[0] * 17, digits[1] * 17, digits[2] * 17);
        // "#1020ff" gives 1*16+0 = 16, 2*16+0 = 32, 15*16+15 = 255.
        return RGB(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]);
    }
    static const struct {
        const wchar_t* name;
        COLORREF colour;
    } kNamed[] = {{L"black", RGB(0, 0, 0)},       {L"white", RGB(255, 255, 255)}, {L"red", RGB(255, 0, 0)},
                  {L"green", RGB(0, 128, 0)},     {L"blue", RGB(0, 0, 255)},      {L"gray", RGB(128, 128, 128)},
                  {L"grey", RGB(128, 128, 128)}, {L"maroon", RGB(128, 0, 0)},    {L"navy", RGB(0, 0, 128)},
                  {L"purple", RGB(128, 0, 128)}, {L"orange", RGB(255, 165, 0)}};
    // Names match ignoring case, after trimming, so " Red " is found.
    for (const auto& named : kNamed)
        if (value.EqualsNoCase(named.name)) return named.colour;
    return CLR_INVALID;
}

OvEditCtrlStyle OvEditCtrlStyle::FromTags(const OvEditCtrlTagStack& tags)
{
    OvEditCtrlStyle style;
    if (!tags) return style;
    // Tags are applied outermost first, so an inner size, colour or href replaces an outer one,
    // while bold, italic and underline can only be switched on.
    for (const OvEditCtrlTag& tag : *tags) {
        const OvString& name = tag.Name();
        if (name.Equals(L"b") || name.Equals(L"strong")) {
            style.bold = true;
        } else if (name.Equals(L"i") || name.Equals(L"em")) {
            style.italic = true;
        } else if (name.Equals(L"u")) {
            style.underline = true;
        } else if (name.Equals(L"a")) {
            // An href with an empty value clears a link set by an outer tag; an a tag without href
            // leaves it as it was.
            if (tag.HasAttribute(L"href")) style.link = tag.GetAttribute(L"href");
        } else if (name.Equals(L"font") || name.Equals(L"span")) {
            const OvString size = tag.GetAttribute(L"size");
            if (!size.IsEmpty()) {
                // A sign makes the size relative to 3, not to the enclosing size: "+2" gives 5 and
                // "-1" gives 2. An unsigned "4" gives 4, while "0" or an unreadable value leaves
                // the size unchanged.
                const int number = _wtoi(size.c_str() + ((size[0] == L'+' || size[0] == L'-') ? 1 : 0));
                if (size[0] == L'+') style.size = std::clamp(3 + number, 1, 7);
                else if (size[0] == L'-') style.size = std::clamp(3 - number, 1, 7);
                else if (number > 0) style.size = std::clamp(number, 1, 7);
            }
            const COLORREF colour = ParseColour(tag.GetAttribute(L"color"));
            if (colour != CLR_INVALID) style.colour = colour;
        }
    }
    return style;
}

// Fonts

OvEditCtrlTextDrawFormat::OvEditCtrlTextDrawFormat()
{
    // All measuring is done on this memory DC, apart from the target DC that Draw paints on.
    dc_ = CreateCompatibleDC(nullptr);
    SetBkMode(dc_, TRANSPARENT);
}

OvEditCtrlTextDrawFormat::~OvEditCtrlTextDrawFormat()
{
    if (dc_) DeleteDC(dc_);
    // The cache owns the font handles; styleFonts_ holds the same handles, so they are deleted
    // only here.
    for (auto& entry : fonts_) DeleteObject(entry.second);
}

void OvEditCtrlTextDrawFormat::BaseFont()
{
    // The base font is read once, on first use, and later calls reuse it.
    if (baseRead_) return;
    baseRead_ = true;
    IOvFontService* fonts = GetImageFonts();
    HFONT font = fonts ? fonts->GetDefaultFont() : nullptr;
    // Falls back to the system message font when there is no font service, no default font, or
    // GetObjectW fails.
    if (!font || !GetObjectW(font, sizeof base_, &base_)) {
        NONCLIENTMETRICSW metrics = {};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        base_ = metrics.lfMessageFont;
    }
}

HFONT OvEditCtrlTextDrawFormat::MakeFont(const OvEditCtrlStyle& style)
{
    BaseFont();
    // The key folds a link into underline and leaves out colour and link text, so styles that
    // differ only in those share one font.
    const auto key = std::make_tuple(style.bold, style.italic, style.underline || !style.link.IsEmpty(), style.size);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;
    LOGFONTW font = base_;
    if (style.bold) font.lfWeight = FW_BOLD;
    font.lfItalic = style.italic ? TRUE : FALSE;
    font.lfUnderline = std::get<2>(key) ? TRUE : FALSE;
    // The sign of lfHeight is kept: a base of -12 at size 5 becomes MulDiv(-12, 135, 100) = -16.
    if (style.size != 3) font.lfHeight = MulDiv(font.lfHeight, OvEditCtrlStyle::SizePercent(style.size), 100);
    HFONT made = CreateFontIndirectW(&font);
    fonts_[key] = made;
    return made;
}

int OvEditCtrlTextDrawFormat::StyleIndex(const OvEditCtrlStyle& style)
{
    // styles_ only grows, so an index stays valid for the object's lifetime; styles_, styleFonts_
    // and metrics_ stay parallel by index.
    for (size_t i = 0; i < styles_.size(); ++i)
        if (styles_[i] == style) return static_cast<int>(i);
    styles_.push_back(style);
    HFONT font = MakeFont(style);
    styleFonts_.push_back(font);
    TEXTMETRICW metrics = {};
    // The metrics are those of the new font, which stays selected in the memory DC.
    SelectObject(dc_, font);
    GetTextMetricsW(dc_, &metrics);
    metrics_.push_back(metrics);
    return static_cast<int>(styles_.size() - 1);
}

HFONT OvEditCtrlTextDrawFormat::FontOf(int style) const
{
    return style >= 0 && style < static_cast<int>(styleFonts_.size()) ? styleFonts_[style] : nullptr;
}

int OvEditCtrlTextDrawFormat::DefaultLineHeight()
{
    const int style = StyleIndex(OvEditCtrlStyle());
    return metrics_[style].tmHeight;
}

// Layout

void OvEditCtrlTextDrawFormat::Layout(const std::vector<OvEditCtrlTextToken>& tokens, const OvString& text, int width)
{
    lines_.clear();
    text_ = text;
    height_ = 0;
    width_ = 0;
    // Registering the default style first makes it index 0, which the empty-line fallback in
    // LayoutParagraph relies on.
    StyleIndex(OvEditCtrlStyle());   // style 0 is the default
    // Runs: (start, style) of each token.
    std::vector<std::pair<int, int>> runs;
    int start = 0;
    OvEditCtrlTagStack previous;
    int previousStyle = 0;
    for (const OvEditCtrlTextToken& token : tokens) {
        // The stack pointer is compared here only to skip rebuilding the style for consecutive
        // tokens. Different pointers with equal tags still reach the same index through
        // StyleIndex's search. Zero-length tokens add runs with a repeated start, which
        // LayoutParagraph drops.
        const int style = (runs.empty() || token.Tags() != previous) ? StyleIndex(OvEditCtrlStyle::FromTags(token.Tags()))
                                                                     : previousStyle;
        previous = token.Tags();
        previousStyle = style;
        runs.emplace_back(start, style);
        start += token.Length();
    }
    // Each "\n" ends a paragraph and belongs to no line. "ab\n" gives the lines [0,2) and [3,3),
    // and empty text gives one empty line, so Layout always leaves at least one line.
    const int length = text.Length();
    // runIndex carries over between paragraphs, because run starts only increase.
    size_t runIndex = 0;
    int from = 0;
    for (;;) {
        int to = from;
        while (to < length && text[to] != L'\n') ++to;
        LayoutParagraph(from, to, runs, runIndex, width);
        if (to >= length) break;
        from = to + 1;
    }
}

void OvEditCtrlTextDrawFormat::LayoutParagraph(int from, int to, const std::vector<std::pair<int, int>>& runs,
                                               size_t& runIndex, int wrapWidth)
{
    const int count = to - from;
    // Segments of one style within the paragraph, with the advance after each character.
    struct Segment {
        int start;
        int end;
        int style;
    };
    std::vector<Segment> segments;
    while (runIndex + 1 < runs.size() && runs[runIndex + 1].first <= from) ++runIndex;
    for (size_t r = runIndex; r < runs.size() && runs[r].first < to; ++r) {
        // The last run extends to the end of the text.
        const int runEnd = r + 1 < runs.size() ? runs[r + 1].first : text_.Length();
        const int a = std::max(from, runs[r].first);
        const int b = std::min(to, runEnd);
        if (a < b) segments.push_back({a, b, runs[r].second});
    }
    std::vector<int> advance(static_cast<size_t>(count));
    int x = 0;
    for (const Segment& segment : segments) {
        SelectObject(dc_, styleFonts_[segment.style]);
        SIZE size = {};
        const int n = segment.end - segment.start;
        // advance[i] becomes the right edge of character from+i measured from the paragraph start.
        // The extents returned within a segment are shifted by the previous segment's end. For
        // example, "ab" at 7 and 14 followed by "c" measured at 6 gives 7, 14, 20.
        GetTextExtentExPointW(dc_, text_.c_str() + segment.start, n, 0, nullptr, &advance[segment.start - from], &size);
        for (int k = 0; k < n; ++k) advance[segment.start - from + k] += x;
        x = advance[segment.end - from - 1];
    }
    const wchar_t* chars = text_.c_str() + from;
    auto makeLine = [&](int a, int b) {
        Line line;
        line.start = from + a;
        line.end = from + b;
        line.top = height_;
        // Piece positions are taken relative to the line's first character, so every line begins
        // at x 0.
        const int startX = a > 0 ? advance[a - 1] : 0;
        for (const Segment& segment : segments) {
            const int s = std::max(segment.start, from + a);
            const int e = std::min(segment.end, from + b);
            if (s >= e) continue;
            OvEditCtrlTextDrawPiece piece;
            piece.start = s;
            piece.length = e - s;
            piece.x = (s > from ? advance[s - from - 1] : 0) - startX;
            piece.width = advance[e - from - 1] - startX - piece.x;
            piece.style = segment.style;
            line.pieces.push_back(piece);
            const TEXTMETRICW& metrics = metrics_[segment.style];
            line.ascent = std::max(line.ascent, static_cast<int>(metrics.tmAscent));
            line.height = std::max(line.height, static_cast<int>(metrics.tmHeight));
        }
        if (line.pieces.empty()) {
            // An empty line takes the height of the style that would be typed there.
            const int style = segments.empty() ? (runIndex < runs.size() && runs[runIndex].first <= from ? runs[runIndex].second : 0)
                                               : segments.front().style;
            line.ascent = metrics_[style].tmAscent;
            line.height = metrics_[style].tmHeight;
        }
        // Blanks left at the end of a wrapped line are included in its width.
        line.width = b > a ? advance[b - 1] - startX : 0;
        width_ = std::max(width_, line.width);
        height_ += line.height;
        lines_.push_back(std::move(line));
    };
    // An empty paragraph still gets one line, so it has a height and a place for the caret.
    if (count == 0) {
        makeLine(0, 0);
        return;
    }
    int lineStart = 0;
    while (lineStart < count) {
        int end = count;
        // A width of 0 or less turns wrapping off, leaving the paragraph as one line.
        if (wrapWidth > 0) {
            const int startX = lineStart > 0 ? advance[lineStart - 1] : 0;
            int lastBreak = -1;
            for (int i = lineStart; i < count; ++i) {
                if (chars[i] == L' ' || chars[i] == L'\t') {
                    // Blanks skip the width test, so they never cause a break, even past the
                    // width.
                    lastBreak = i + 1;   // blanks hang at the end of a line
                    continue;
                }
                // The test i > lineStart keeps at least one character per line. With 10-pixel
                // characters "ab cd" and a width of 35, the check at 'c' (40) breaks after the
                // blank, giving "ab " and "cd". With no earlier blank, the break falls before the
                // overflowing character.
                if (advance[i] - startX > wrapWidth && i > lineStart) {
                    end = lastBreak > lineStart ? lastBreak : i;
                    break;
                }
            }
        }
        makeLine(lineStart, end);
        lineStart = end;
    }
}

// Positions

int OvEditCtrlTextDrawFormat::LineOfPosition(int position, bool preferEnd) const
{
    // The result is the last line starting at or before the position; -1 only occurs before the
    // first Layout.
    if (lines_.empty()) return -1;
    auto it = std::upper_bound(lines_.begin(), lines_.end(), position,
                               [](int p, const Line& line) { return p < line.start; });
    int index = it == lines_.begin() ? 0 : static_cast<int>(it - lines_.begin()) - 1;
    // At a wrap the position is both the previous line's end and the next line's start, and
    // preferEnd picks the previous line. After a "\n" the lines do not touch, so this never
    // applies there.
    if (preferEnd && index > 0 && lines_[index].start == position && lines_[index - 1].end == position) --index;
    return index;
}

int OvEditCtrlTextDrawFormat::LineAtY(int y) const
{
    if (lines_.empty()) return -1;
    auto it = std::upper_bound(lines_.begin(), lines_.end(), y, [](int value, const Line& line) { return value < line.top; });
    const int index = it == lines_.begin() ? 0 : static_cast<int>(it - lines_.begin()) - 1;
    return std::min(index, static_cast<int>(lines_.size()) - 1);
}

int OvEditCtrlTextDrawFormat::XOfPosition(int lineIndex, int position) const
{
    if (lineIndex < 0 || lineIndex >= static_cast<int>(lines_.size())) return 0;
    const Line& line = lines_[lineIndex];
    for (const OvEditCtrlTextDrawPiece& piece : line.pieces) {
        // A position before the first piece gives that piece's x, and a position past all pieces
        // gives the line width; otherwise the prefix is measured in the piece's font.
        if (position >= piece.start + piece.length) continue;
        if (position <= piece.start) return piece.x;
        SelectObject(dc_, styleFonts_[piece.style]);
        SIZE size = {};
        GetTextExtentPoint32W(dc_, text_.c_str() + piece.start, position - piece.start, &size);
        return piece.x + size.cx;
    }
    return line.width;
}

int OvEditCtrlTextDrawFormat::PositionFromPoint(int x, int y) const
{
    const int index = LineAtY(y);
    if (index < 0) return 0;
    const Line& line = lines_[index];
    // Points above the text or left of a line map to the line start.
    if (y < 0) return line.start;
    if (x <= 0) return line.start;
    for (const OvEditCtrlTextDrawPiece& piece : line.pieces) {
        if (x >= piece.x + piece.width) continue;
        SelectObject(dc_, styleFonts_[piece.style]);
        std::vector<int> extents(static_cast<size_t>(piece.length));
        SIZE size = {};
        GetTextExtentExPointW(dc_, text_.c_str() + piece.start, piece.length, 0, nullptr, extents.data(), &size);
        int previous = 0;
        for (int k = 0; k < piece.length; ++k) {
            const int right = extents[k];
            // Rounds to the nearer boundary: with extents 8 and 16, x 3 gives k 0, and x 5 fails 5
            // < 4 but passes 5 < 12, giving k 1.
            if (x - piece.x < (previous + right) / 2) return piece.start + k;
            previous = right;
        }
        return piece.start + piece.length;
    }
    // Past the end: the end of the line, before the blank or break where a wrapped line ends.
    const bool wrapped = index + 1 < static_cast<int>(lines_.size()) && lines_[index + 1].start == line.end;
    // Past the end of an unwrapped line the result is line.end, which lies before its "\n".
    return wrapped && line.end > line.start ? line.end - 1 : line.end;
}

// Drawing

void OvEditCtrlTextDrawFormat::Draw(HDC dc, int dx, int dy, int top, int bottom, COLORREF text, COLORREF link,
                                    int selStart, int selEnd, bool selectionActive) const
{
    if (lines_.empty()) return;
    SetBkMode(dc, TRANSPARENT);
    // An inactive selection uses button-face colours, so it stays visible without looking focused.
    const COLORREF highlight = GetSysColor(selectionActive ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    const COLORREF highlightText = GetSysColor(selectionActive ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
    HGDIOBJ oldFont = nullptr;
    // Only lines from the one holding top up to bottom are painted; top and bottom are layout
    // coordinates, and dx and dy move them onto the target.
    for (int index = LineAtY(top); index < static_cast<int>(lines_.size()); ++index) {
        const Line& line = lines_[index];
        if (line.top >= bottom) break;
        // Pieces on a line share the baseline set by its tallest ascent, so smaller fonts start
        // lower.
        const int baseline = dy + line.top + line.ascent;
        for (const OvEditCtrlTextDrawPiece& piece : line.pieces) {
            HFONT font = styleFonts_[piece.style];
            HGDIOBJ previous = SelectObject(dc, font);
            if (!oldFont) oldFont = previous;
            const OvEditCtrlStyle& style = styles_[piece.style];
            // The caller's link colour wins over a tag colour; with neither, the caller's text
            // colour is used.
            const COLORREF colour = !style.link.IsEmpty() ? link : style.colour != CLR_INVALID ? style.colour : text;
            const int y = baseline - metrics_[piece.style].tmAscent;
            const wchar_t* chars = text_.c_str() + piece.start;
            // The selection is clipped to the piece in characters; a >= b means nothing of this
            // piece is selected.
            const int a = std::clamp(selStart - piece.start, 0, piece.length);
            const int b = std::clamp(selEnd - piece.start, 0, piece.length);
            if (a >= b) {
                SetTextColor(dc, colour);
                ExtTextOutW(dc, dx + piece.x, y, 0, nullptr, chars, static_cast<UINT>(piece.length), nullptr);
                continue;
            }
            SIZE before = {};
            SIZE through = {};
            // The prefix widths are measured on the target DC with the piece's font, so the
            // highlight box lines up with the painted glyphs.
            GetTextExtentPoint32W(dc, chars, a, &before);
            GetTextExtentPoint32W(dc, chars, b, &through);
            RECT box = {dx + piece.x + before.cx, dy + line.top, dx + piece.x + through.cx, dy + line.top + line.height};
            HBRUSH brush = CreateSolidBrush(highlight);
            FillRect(dc, &box, brush);
            DeleteObject(brush);
            SetTextColor(dc, colour);
            if (a > 0) ExtTextOutW(dc, dx + piece.x, y, 0, nullptr, chars, static_cast<UINT>(a), nullptr);
            if (b < piece.length)
                ExtTextOutW(dc, dx + piece.x + through.cx, y, 0, nullptr, chars + b, static_cast<UINT>(piece.length - b), nullptr);
            // The selected part is painted last, over the filled box, in the highlight text
            // colour.
            SetTextColor(dc, highlightText);
            ExtTextOutW(dc, dx + piece.x + before.cx, y, 0, nullptr, chars + a, static_cast<UINT>(b - a), nullptr);
        }
        // A selected line break shows as a narrow block after the line.
        if (selStart <= line.end && selEnd > line.end && line.end < text_.Length() && text_[line.end] == L'\n') {
            RECT box = {dx + line.width, dy + line.top, dx + line.width + line.height / 3, dy + line.top + line.height};
            HBRUSH brush = CreateSolidBrush(highlight);
            FillRect(dc, &box, brush);
            DeleteObject(brush);
        }
    }
    // Puts back the font the target DC held before the first piece was drawn.
    if (oldFont) SelectObject(dc, oldFont);
}
