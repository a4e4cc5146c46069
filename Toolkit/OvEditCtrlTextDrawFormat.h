#pragma once
// The laid-out text of an edit control: styles made from the tokens' tags, lines wrapped at
// word boundaries within a width, and the pieces of each line in one style. It answers the
// position under a point and the point of a position. Fonts come from the image library's
// default font, in bold, italic, underlined and sized forms made from it.

#include "Toolkit/OvEditCtrlToken.h"

#include <map>
#include <tuple>
#include <vector>

// The look of a run, read from its tags.
struct OvEditCtrlStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int size = 3;                   // HTML font sizes 1..7
    COLORREF colour = CLR_INVALID;  // the control's text colour
    OvString link;                  // the target of a link

    bool operator==(const OvEditCtrlStyle& other) const;
    static OvEditCtrlStyle FromTags(const OvEditCtrlTagStack& tags);
    // "#rrggbb", "#rgb" or a few colour names; CLR_INVALID when unreadable.
    static COLORREF ParseColour(const OvString& text);
    // The percentage of the default font height for a size 1..7.
    static int SizePercent(int size);
};

// A piece of a line in one style: characters [start, start + length) at x.
struct OvEditCtrlTextDrawPiece {
    int start = 0;
    int length = 0;
    int x = 0;
    int width = 0;
    int style = 0;
};

class OvEditCtrlTextDrawFormat {
public:
    struct Line {
        int start = 0;
        int end = 0;      // exclusive, without the line break
        int top = 0;
        int height = 0;
        int ascent = 0;
        int width = 0;
        std::vector<OvEditCtrlTextDrawPiece> pieces;
    };

    OvEditCtrlTextDrawFormat();
    ~OvEditCtrlTextDrawFormat();
    OvEditCtrlTextDrawFormat(const OvEditCtrlTextDrawFormat&) = delete;
    OvEditCtrlTextDrawFormat& operator=(const OvEditCtrlTextDrawFormat&) = delete;

    // Lays the text out: wrapped within width (no wrapping when width <= 0).
    void Layout(const std::vector<OvEditCtrlTextToken>& tokens, const OvString& text, int width);

    const std::vector<Line>& Lines() const { return lines_; }
    const std::vector<OvEditCtrlStyle>& Styles() const { return styles_; }
    int Height() const { return height_; }
    int Width() const { return width_; }
    // The height of a line of the default style.
    int DefaultLineHeight();

    // The line holding a position (a position at a wrap belongs to the next line unless
    // preferEnd).
    int LineOfPosition(int position, bool preferEnd = false) const;
    // The line at a y (clamped to the lines).
    int LineAtY(int y) const;
    // The position nearest to the point.
    int PositionFromPoint(int x, int y) const;
    // The x of a position within its line.
    int XOfPosition(int line, int position) const;

    // Draws the lines within [top, bottom) of the layout, offset by (dx, dy); the selection
    // [selStart, selEnd) in the highlight colours.
    void Draw(HDC dc, int dx, int dy, int top, int bottom, COLORREF text, COLORREF link, int selStart, int selEnd,
              bool selectionActive) const;

    HFONT FontOf(int style) const;
    const OvString& Text() const { return text_; }

private:
    int StyleIndex(const OvEditCtrlStyle& style);
    HFONT MakeFont(const OvEditCtrlStyle& style);
    void BaseFont();
    void LayoutParagraph(int from, int to, const std::vector<std::pair<int, int>>& runs, size_t& runIndex, int wrapWidth);

    HDC dc_ = nullptr;
    LOGFONTW base_ = {};
    bool baseRead_ = false;
    std::vector<OvEditCtrlStyle> styles_;
    std::vector<HFONT> styleFonts_;
    std::vector<TEXTMETRICW> metrics_;
    std::map<std::tuple<bool, bool, bool, int>, HFONT> fonts_;
    std::vector<Line> lines_;
    OvString text_;
    int height_ = 0;
    int width_ = 0;
};
