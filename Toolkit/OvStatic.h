#pragma once
// A static text: plain (kind 0, clicks go through it to what lies beneath), clickable (kind 1,
// raises callback code 70) or a link (kind 2, opens its target). Style bits add a background
// panel, a separator rule and the link looks; the text is drawn by the image library with its
// bold markup.

#include "Toolkit/OvButtonBase.h"

#include <functional>

class OvStatic : public OvButtonBase {
public:
    OV_WND_TYPE(OvStatic, OvButtonBase)

    enum Kind { kPlain = 0, kClickable = 1, kLink = 2 };
    enum Style : UINT {
        kPanel = 0x1,             // a background panel in standard colour 2
        kRule = 0x2,              // a separator rule below the text
        kVisited = 0x4,           // the link was opened
        kPlainLinkNormal = 0x10,  // no link look outside the hover state
        kPlainLinkHover = 0x20,   // no link look in the hover state
        kWholeRect = 0x40,        // the whole rectangle reacts, not only the text
        kDropArrow = 0x80,        // 13 pixels of room for a drop-down arrow
        kFullTextTip = 0x100,     // the full text as tooltip when it is cut
    };

    explicit OvStatic(const wchar_t* text = L"", int kind = kPlain);

    int GetKind() const { return kind_; }
    void SetKind(int kind);
    UINT GetStyleFlags() const { return styleFlags_; }
    void SetStyleFlags(UINT flags);
    void SetTextFormat(UINT flags) { textFormat_ = flags; }
    // Number of lines: -1 automatic, 1 single line, 2 or more that many lines high.
    void SetLineCount(int lines) { lines_ = lines; }
    void SetMinWidth(int width) { minWidth_ = width; }
    void SetLinkTarget(const wchar_t* target) { linkTarget_ = target; }
    const OvString& GetLinkTarget() const { return linkTarget_; }
    void SetTooltip(const wchar_t* text) { tooltip_ = text; }
    const OvString& GetTooltip() const { return tooltip_; }
    // Text colours given by the owner (else standard colours 34, 35 and 36).
    void SetTextColour(COLORREF colour);
    void SetDisabledColour(COLORREF colour);
    void SetHoverColour(COLORREF colour);
    // The text rectangle of the last drawing.
    const RECT& TextRect() const { return textRect_; }

    // The size within maxWidth (no limit when <= 0).
    SIZE PreferredSize(int maxWidth = 0) const;

    // Opens a link target: the process-wide opener (the installer may put its own in), by
    // default the shell's "open". True when it was opened.
    using LinkOpener = std::function<bool(const wchar_t* target)>;
    static void SetLinkOpener(LinkOpener opener);
    static bool OpenTarget(const wchar_t* target);
    // Opens this link: the target with "http://" when it lacks "://"; on failure a beep and the
    // "Can't open link" message. True when it was opened.
    bool OpenLink();

    bool CanAct() const override { return kind_ != kPlain; }
    bool ShowsHandCursor() const override { return kind_ != kPlain; }
    void Click() override;
    bool IsOnActivePart(int x, int y) const override;
    bool HitTest(int x, int y, UINT flags) const override;
    void Paint(OvPaintContext& context) override;
    long AccRole() const override;
    OvString AccName() const override;
    OvString AccValue() const override;
    long AccState() const override;
    OvString AccDefaultAction() const override;

private:
    COLORREF ColourFor(int state) const;

    int kind_;
    UINT textFormat_ = 0;
    UINT styleFlags_ = 0;
    int lines_ = -1;
    COLORREF normalColour_ = 0;
    COLORREF disabledColour_ = 0;
    COLORREF hoverColour_ = 0;
    bool hasNormalColour_ = false;
    bool hasDisabledColour_ = false;
    bool hasHoverColour_ = false;
    OvString linkTarget_;
    OvString tooltip_;
    UINT tooltipDelayMs_ = 750;
    int minWidth_ = 0;
    RECT textRect_ = {0, 0, 0, 0};
};
