/*
 * Draws a push button from a skin element picked by group and element name, falling back to a
 * plain filled and framed face when the skin has no such element. Paint blends from the previous
 * visual state to the current one using the share from TransitionShare, then draws the caption
 * centred. PreferredSize combines the element's size and the measured caption through
 * OvControlRules.
 */
#include "Toolkit/OvButton.h"

#include "Core/Runtime/OvProductLibraries.h"

#include <oleacc.h>

namespace {

// Empty names and names equal to the standard one, ignoring case, both count as the default.
bool IsDefaultName(const OvString& name, const wchar_t* standard)
{
    return name.IsEmpty() || name.EqualsNoCase(standard);
}

}  // namespace

OvButton::OvButton(const wchar_t* caption)
{
    text_ = caption;
    tabStop_ = true;
}

void OvButton::SetSkinElement(const wchar_t* group, const wchar_t* element)
{
    const OvString g(group), e(element);
    // Default names are stored as empty, so "frame" and "" both make SkinGroup return "Frame".
    group_ = IsDefaultName(g, L"Frame") ? OvString() : g;
    element_ = IsDefaultName(e, L"Button") ? OvString() : e;
    // Cleared even when both names are the defaults.
    defaultLook_ = false;
    Invalidate();
}

void OvButton::SetStretch(bool stretch)
{
    stretch_ = stretch;
    Invalidate();
}

SIZE OvButton::PreferredSize() const
{
    IOvSkinElement* element = FindSkinElement(SkinGroup(), SkinElementName());
    SIZE natural = {0, 0};
    if (element) natural = {Scale(element->GetWidth()), Scale(element->GetHeight())};
    SIZE caption = {0, 0};
    if (IOvTextDrawing* drawing = GetImageTextDrawing())
        caption = drawing->Measure(nullptr, text_, 0, IOvTextDrawing::kSingleLine | IOvTextDrawing::kNoMarkup);
    // Passes a 75×23 default, the element's size when it was found, the caption's size when there
    // is text, and a further 20×8, all scaled, to OvControlRules::ButtonSize.
    return OvControlRules::ButtonSize(defaultLook_, {Scale(75), Scale(23)}, element != nullptr, natural,
                                      !text_.IsEmpty(), caption, {Scale(20), Scale(8)});
}

COLORREF OvButton::TextColour(int state) const
{
    // A colour in the style overrides the product colour, and the product colour overrides the
    // system button text colour.
    return StyleColour(StyleName(), state, StandardColour(state == OvControlRules::kDisabled ? 35 : 34,
                                                          GetSysColor(COLOR_BTNTEXT)));
}

void OvButton::PaintLook(HDC dc, const RECT& box, int state, int share) const
{
    IOvSkinElement* element = FindSkinElement(SkinGroup(), SkinElementName());
    if (DrawStatePicture(element, dc, box, state, state == OvControlRules::kDisabled, stretch_, share)) return;
    // An element that exists but has no picture for this state draws nothing; the plain face is
    // used only when the skin has no element at all.
    if (element) return;
    // No element in the skin: a plain face, so that the button still reads as one.
    IOvTextDrawing* drawing = GetImageTextDrawing();
    if (!drawing) return;
    const COLORREF face = state == OvControlRules::kPressed ? StandardColour(2, RGB(216, 220, 228))
                                                            : StandardColour(1, RGB(255, 255, 255));
    drawing->Fill(dc, box, face, share);
    const COLORREF frame = state == OvControlRules::kHover || state == OvControlRules::kPressed
                               ? StandardColour(36, RGB(32, 96, 192))
                               : StandardColour(3, RGB(160, 168, 184));
    // The frame is drawn only at full opacity, so during a transition the fully opaque
    // previous-state pass draws it.
    if (share == 255) drawing->DrawFrame(dc, box, frame, frame);
}

void OvButton::Paint(OvPaintContext& context)
{
    HDC dc = context.Dc();
    const RECT box = context.Bounds();
    const int share = TransitionShare();
    // During a transition the previous state is drawn fully first, and the current state is
    // blended over it at share/255, for example half-way at 128.
    if (share < 255) PaintLook(dc, box, PreviousVisualState(), 255);
    PaintLook(dc, box, visualState_, share);

    IOvTextDrawing* drawing = GetImageTextDrawing();
    if (!drawing || text_.IsEmpty()) return;
    // The caption centred within small margins; pressed, one pixel further right and lower.
    // The text drawing shows "&" as it stands (it draws no mnemonics).
    RECT text = {box.left + Scale(4), box.top + Scale(2), box.right - Scale(4), box.bottom - Scale(2)};
    // Moved one scaled pixel right and down while pressed, so the caption looks pushed in.
    if (visualState_ == OvControlRules::kPressed) OffsetRect(&text, Scale(1), Scale(1));
    drawing->Draw(dc, text_, text, TextColour(visualState_),
                  IOvTextDrawing::kCentre | IOvTextDrawing::kVCentre | IOvTextDrawing::kSingleLine |
                      IOvTextDrawing::kNoMarkup);
}

long OvButton::AccRole() const
{
    return ROLE_SYSTEM_PUSHBUTTON;
}
