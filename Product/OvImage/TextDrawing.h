#pragma once
// Text measuring and drawing of the image library: single line or wrapped at word boundaries,
// with the bold markup "<b>".."</b>" and the link style.

#include "Core/Runtime/OvProductLibraryInterfaces.h"

#include <string>
#include <vector>

class FontService;

class TextDrawing : public IOvTextDrawing {
public:
    explicit TextDrawing(FontService& fonts) : fonts_(fonts) {}

    SIZE Measure(HDC dc, const wchar_t* text, int maxWidth, unsigned flags) override;
    void Draw(HDC dc, const wchar_t* text, const RECT& box, COLORREF colour, unsigned flags) override;
    void DrawFrame(HDC dc, const RECT& box, COLORREF topLeft, COLORREF bottomRight) override;
    void Fill(HDC dc, const RECT& box, COLORREF colour, int opacity) override;

    // A run of text in one font; lines are lists of runs.
    struct Run {
        std::wstring text;
        bool bold = false;
        int width = 0;
    };
    struct Line {
        std::vector<Run> runs;
        int width = 0;
    };
    // The markup split into runs ("\n" runs stand for line breaks).
    static std::vector<Run> ParseMarkup(const wchar_t* text, bool markup);

private:
    std::vector<Line> Layout(HDC dc, const wchar_t* text, int maxWidth, unsigned flags);
    int Width(HDC dc, const std::wstring& text, bool bold, unsigned flags);
    HFONT Font(bool bold, unsigned flags);

    FontService& fonts_;
};
