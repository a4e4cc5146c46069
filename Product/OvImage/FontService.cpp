/*
 * Creates three GDI fonts on the first getter call: the system message font, or a fixed Tahoma
 * face when the metrics cannot be read, plus bold and underlined copies of it. The same call
 * measures the line height on the screen DC. The destructor deletes whichever fonts were made.
 */
#include "Product/OvImage/FontService.h"

#include <initializer_list>

FontService::~FontService()
{
    for (HFONT font : {normal_, bold_, link_})
        if (font) DeleteObject(font);
}

void FontService::Make()
{
    // Runs once: a set normal_ means the fonts and the height are already in place.
    if (normal_) return;
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    LOGFONTW font = {};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        font = metrics.lfMessageFont;
    } else {
        font.lfHeight = -12;
        font.lfWeight = FW_NORMAL;
        lstrcpynW(font.lfFaceName, L"Tahoma", LF_FACESIZE);
    }
    font.lfQuality = CLEARTYPE_QUALITY;
    normal_ = CreateFontIndirectW(&font);
    LOGFONTW bold = font;
    bold.lfWeight = FW_BOLD;
    bold_ = CreateFontIndirectW(&bold);
    LOGFONTW link = font;
    link.lfUnderline = TRUE;
    link_ = CreateFontIndirectW(&link);

    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, normal_);
    TEXTMETRICW text = {};
    GetTextMetricsW(screen, &text);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    // Falls back to 13 when no positive height was measured.
    lineHeight_ = text.tmHeight > 0 ? text.tmHeight : 13;
}

HFONT FontService::GetDefaultFont()
{
    Make();
    return normal_;
}

HFONT FontService::GetBoldFont()
{
    Make();
    return bold_;
}

HFONT FontService::GetLinkFont()
{
    Make();
    return link_;
}

int FontService::GetLineHeight()
{
    Make();
    return lineHeight_;
}
