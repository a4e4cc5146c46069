/*
 * Implements a static text that is plain, clickable or a link. Paint lays out the panel, the rule
 * and the arrow room, draws the text through the image library's text drawing, and records
 * textRect_. IsOnActivePart uses textRect_ to decide where the mouse reacts. Click raises kClicked
 * for clickable texts; for links it goes through OpenLink, which resolves the target, opens it
 * through the process-wide opener or the shell, and marks the link visited. The accessibility
 * methods derive role, value, state and default action from the kind and the visited bit.
 */
#include "Toolkit/OvStatic.h"

#include "Core/Base/MessageRequest.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Toolkit/OvToolkitTexts.h"
#include "Toolkit/OvWndDeleteProbe.h"

#include <oleacc.h>
#include <shellapi.h>

#include <algorithm>

namespace {

// This function-local static is built on first use and shared by every OvStatic; while it is
// empty, OpenTarget falls back to the shell.
OvStatic::LinkOpener& Opener()
{
    static OvStatic::LinkOpener opener;
    return opener;
}

bool ShellOpen(const wchar_t* target)
{
    // ShellExecuteW reports success with a value above 32; smaller values are error codes and are
    // logged with the target.
    const INT_PTR result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32) return true;
    OvLogReport(L"OvStatic::OpenLink", L"The shell could not open \"%s\" (error %d)", target,
                static_cast<int64_t>(result));
    return false;
}

void ShowInformation(const OvString& text)
{
    // Shows an OK-only message box through the tools message-box service; when there is no
    // service, the text only goes to the log.
    IOvTools* tools = GetToolsInterface(false);
    IOvMessageBoxService* service = tools ? tools->GetMessageBoxes() : nullptr;
    if (!service) {
        OvLogWrite(L"OvStatic::OpenLink", OvString(L"No message-box service for: ") + text);
        return;
    }
    MessageRequest request;
    MessageRequest::Assign(request.text, text);
    MessageRequest::Assign(request.title, TranslateText(kToolkitTitleInformation));
    service->Setup(&request, MB_OK, IDOK, IDOK);
    service->Show(&request, 1);
}

OvString WithoutMarkup(const OvString& text)
{
    // Only the bold tags are removed, so accessible names and link targets taken from the text
    // carry no markup.
    OvString plain = text;
    plain.Replace(L"<b>", L"", false);
    plain.Replace(L"</b>", L"", false);
    return plain;
}

int LineHeight()
{
    IOvFontService* fonts = GetImageFonts();
    // Falls back to 16 scaled pixels when the image library offers no font service.
    return fonts ? fonts->GetLineHeight() : OvCoreWnd::Scale(16);
}

}  // namespace

OvStatic::OvStatic(const wchar_t* text, int kind) : kind_(kind)
{
    text_ = text;
}

void OvStatic::SetKind(int kind)
{
    kind_ = kind;
    // The visual state is refreshed before repainting, because Paint reads visualState_.
    UpdateVisualState();
    Invalidate();
}

void OvStatic::SetStyleFlags(UINT flags)
{
    styleFlags_ = flags;
    Invalidate();
}

void OvStatic::SetTextColour(COLORREF colour)
{
    normalColour_ = colour;
    hasNormalColour_ = true;
    Invalidate();
}

void OvStatic::SetDisabledColour(COLORREF colour)
{
    disabledColour_ = colour;
    hasDisabledColour_ = true;
    Invalidate();
}

void OvStatic::SetHoverColour(COLORREF colour)
{
    hoverColour_ = colour;
    hasHoverColour_ = true;
    Invalidate();
}

COLORREF OvStatic::ColourFor(int state) const
{
    // Each state uses the owner's colour when one was set; otherwise it uses the standard colour
    // with that number, falling back to the given system colour.
    if (state == OvControlRules::kDisabled)
        return hasDisabledColour_ ? disabledColour_ : StandardColour(35, GetSysColor(COLOR_GRAYTEXT));
    if (state == OvControlRules::kHover)
        return hasHoverColour_ ? hoverColour_ : StandardColour(36, GetSysColor(COLOR_HOTLIGHT));
    return hasNormalColour_ ? normalColour_ : StandardColour(34, GetSysColor(COLOR_WINDOWTEXT));
}

SIZE OvStatic::PreferredSize(int maxWidth) const
{
    SIZE size = {0, 0};
    const int inset = (styleFlags_ & kPanel) ? 4 : 0;
    // Example: kPanel|kDropArrow with maxWidth 100 gives inset 4 and room 100 - 4 - 13 = 83; text
    // measuring 120 wide is cut to 83, then grows to 87 with the inset and to 100 with the arrow.
    // A room of 0 means no width limit.
    const int room = maxWidth > 0 ? std::max(1, maxWidth - inset - ((styleFlags_ & kDropArrow) ? 13 : 0)) : 0;
    // A rule with no text is only the rule: the whole width and 2 scaled pixels high.
    if ((styleFlags_ & kRule) && text_.IsEmpty()) {
        size = {maxWidth > 0 ? maxWidth : 0, Scale(2)};
    } else if (lines_ >= 2) {
        // With a fixed count of two or more lines, the height is counted in line heights and the
        // text is not measured.
        size = {maxWidth > 0 ? maxWidth : 0, lines_ * LineHeight() + inset};
    } else {
        IOvTextDrawing* drawing = GetImageTextDrawing();
        if (drawing) {
            const unsigned flags = (lines_ == 1 ? IOvTextDrawing::kSingleLine : 0u) | textFormat_;
            size = drawing->Measure(nullptr, text_, room, flags);
        }
        if (room > 0) size.cx = std::min(static_cast<int>(size.cx), room);
        size.cx += inset;
        size.cy += inset;
        // This leaves room for the 2-pixel rule and the 2-pixel gap that Paint takes off below the
        // text.
        if (styleFlags_ & kRule) size.cy += Scale(4);
    }
    if (styleFlags_ & kDropArrow) size.cx += 13;
    // minWidth_ is applied last, so it overrides both the measured width and the arrow room.
    size.cx = std::max(static_cast<int>(size.cx), minWidth_);
    return size;
}

bool OvStatic::IsOnActivePart(int x, int y) const
{
    if (kind_ == kPlain) return false;
    const POINT point = {x, y};
    if (styleFlags_ & kWholeRect) {
        const RECT client = GetClientRect();
        return PtInRect(&client, point) != FALSE;
    }
    RECT text = textRect_;
    // Before the first paint, or after painting an empty text, textRect_ is empty and the whole
    // client area counts.
    if (IsRectEmpty(&text)) text = GetClientRect();   // not drawn yet
    return PtInRect(&text, point) != FALSE;
}

bool OvStatic::HitTest(int x, int y, UINT flags) const
{
    // Plain texts are passed over, so that clicks reach what lies beneath.
    return kind_ != kPlain && OvButtonBase::HitTest(x, y, flags);
}

void OvStatic::SetLinkOpener(LinkOpener opener)
{
    Opener() = std::move(opener);
}

bool OvStatic::OpenTarget(const wchar_t* target)
{
    // An installed opener fully replaces the shell, and its result is returned as given.
    return Opener() ? Opener()(target) : ShellOpen(target);
}

bool OvStatic::OpenLink()
{
    // The explicit link target wins; otherwise the shown text without its bold markup is the
    // target.
    const OvString target = OvControlRules::LinkTarget(linkTarget_.IsEmpty() ? WithoutMarkup(text_) : linkTarget_);
    // Opening may lead to this control being deleted; when the probe has fired, no member is
    // touched and only the result is returned.
    OvWndDeleteProbe probe(this);
    const bool opened = OpenTarget(target);
    if (probe.Fired()) return opened;
    if (opened) {
        OvLogReport(L"OvStatic::OpenLink", L"Opened \"%s\"", target);
        // The visited bit later makes AccState report the link as traversed.
        styleFlags_ |= kVisited;
        Invalidate();
        NotifyAccessibility(EVENT_OBJECT_STATECHANGE);
        return true;
    }
    OvLogReport(L"OvStatic::OpenLink", L"Can't open \"%s\": beep and message", target);
    MessageBeep(MB_ICONHAND);
    ShowInformation(TranslateText(kToolkitTextCantOpenLink) + target);
    return false;
}

void OvStatic::Click()
{
    if (kind_ == kClickable) FireCallbacks(kClicked);
    else if (kind_ == kLink) OpenLink();
}

void OvStatic::Paint(OvPaintContext& context)
{
    HDC dc = context.Dc();
    const RECT bounds = context.Bounds();
    IOvTextDrawing* drawing = GetImageTextDrawing();
    if (!drawing) return;
    const COLORREF ruleColour = StandardColour(2, RGB(216, 220, 228));
    RECT box = bounds;
    // The panel fills the whole bounds in the rule colour, and the text box is inset by 2 pixels
    // on each side.
    if (styleFlags_ & kPanel) {
        drawing->Fill(dc, bounds, ruleColour, 255);
        InflateRect(&box, -2, -2);
    }
    const int ruleHeight = Scale(2);
    if (styleFlags_ & kRule) {
        const RECT rule = {bounds.left, bounds.bottom - ruleHeight, bounds.right, bounds.bottom};
        drawing->Fill(dc, rule, ruleColour, 255);
        // The box loses the rule's height plus a 2-pixel gap, so the text never touches the rule.
        box.bottom -= ruleHeight + Scale(2);
    }
    if (styleFlags_ & kDropArrow) box.right -= 13;
    if (text_.IsEmpty()) {
        // An empty text still gets its panel and rule; clearing textRect_ sends IsOnActivePart to
        // the client rectangle.
        textRect_ = {0, 0, 0, 0};
        return;
    }

    const int state = visualState_;
    // Only the alignment and no-markup bits pass through from textFormat_; the single-line, link
    // and vertical-centre flags are set here from the state.
    unsigned flags = textFormat_ & (IOvTextDrawing::kCentre | IOvTextDrawing::kRight | IOvTextDrawing::kNoMarkup);
    if (lines_ == 1) flags |= IOvTextDrawing::kSingleLine;
    if (kind_ != kPlain) {
        // The hover state and the other states each have their own style bit to suppress the link
        // look.
        const bool plainLook = state == OvControlRules::kHover ? (styleFlags_ & kPlainLinkHover) != 0
                                                               : (styleFlags_ & kPlainLinkNormal) != 0;
        if (!plainLook) flags |= IOvTextDrawing::kLink;
    }
    const int boxWidth = std::max(1, static_cast<int>(box.right - box.left));
    const int boxHeight = box.bottom - box.top;
    const SIZE measured = drawing->Measure(dc, text_, boxWidth, flags);
    const bool centre = OvControlRules::CentreVertically(text_, LineHeight(), boxHeight);
    if (centre) flags |= IOvTextDrawing::kVCentre;

    // The text's own rectangle: the part of an active static that reacts to the mouse.
    const int width = std::min(static_cast<int>(measured.cx), boxWidth);
    const int height = std::min(static_cast<int>(measured.cy), boxHeight);
    int left = box.left;
    // Example: with boxWidth 200 and a measured width of 120, centred text starts 40 pixels in and
    // right-aligned text starts 120 pixels in.
    if (flags & IOvTextDrawing::kCentre) left += (boxWidth - width) / 2;
    else if (flags & IOvTextDrawing::kRight) left = box.right - width;
    // When the text is taller than the box, top lands above box.top; the next line clamps it so
    // the rectangle stays inside the box.
    const int top = centre ? box.top + (boxHeight - static_cast<int>(measured.cy)) / 2 : box.top;
    textRect_ = {left, std::max(top, static_cast<int>(box.top)), left + width, std::max(top, static_cast<int>(box.top)) + height};

    // The full box is given to Draw; textRect_ only serves hit testing.
    drawing->Draw(dc, text_, box, ColourFor(state), flags);
}

long OvStatic::AccRole() const
{
    // Links, clickable texts and plain texts map to the link, push-button and static-text roles.
    return kind_ == kLink ? ROLE_SYSTEM_LINK : kind_ == kClickable ? ROLE_SYSTEM_PUSHBUTTON : ROLE_SYSTEM_STATICTEXT;
}

OvString OvStatic::AccName() const
{
    return WithoutMarkup(text_);
}

OvString OvStatic::AccValue() const
{
    // The value is the same target that OpenLink would open; it is empty for other kinds.
    return kind_ == kLink ? OvControlRules::LinkTarget(linkTarget_.IsEmpty() ? WithoutMarkup(text_) : linkTarget_)
                          : OvString();
}

long OvStatic::AccState() const
{
    // The base states are kept and extended by kind and by the visited bit.
    long state = OvButtonBase::AccState();
    if (kind_ == kPlain) state |= STATE_SYSTEM_READONLY;
    if (kind_ == kLink) state |= STATE_SYSTEM_LINKED;
    if (styleFlags_ & kVisited) state |= STATE_SYSTEM_TRAVERSED;
    return state;
}

OvString OvStatic::AccDefaultAction() const
{
    return kind_ == kLink ? OvString(L"Jump") : kind_ == kClickable ? OvString(L"Click") : OvString();
}
