/*
 * Implements a single-line edit field over the window text, with an integer caret index and a
 * pixel scroll. Keys, typed characters and clicks move the caret or splice text_, and every text
 * edit goes through Edited, which repaints, notifies accessibility and fires kChanged. Paint
 * recomputes scroll_ from the caret's pixel position, so clicks use the scroll left by the last
 * paint.
 */
#include "Toolkit/OvLineEditCtrl.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Toolkit/OvButtonBase.h"
#include "Toolkit/OvWndDeleteProbe.h"

#include <oleacc.h>

#include <algorithm>

namespace {

const unsigned kTextFlags = IOvTextDrawing::kSingleLine | IOvTextDrawing::kNoMarkup;

int Padding()
{
    return OvCoreWnd::Scale(4);
}

}  // namespace

OvLineEditCtrl::OvLineEditCtrl(const wchar_t* text)
{
    text_ = text;
    caret_ = text_.Length();
    tabStop_ = true;
}

void OvLineEditCtrl::SetText(const wchar_t* text)
{
    OvControlWnd::SetText(text);
    // Setting the text from code moves the caret to the end and reports a value change, but fires
    // no kChanged callback.
    caret_ = text_.Length();
    NotifyAccessibility(EVENT_OBJECT_VALUECHANGE);
}

int OvLineEditCtrl::WidthTo(int position) const
{
    IOvTextDrawing* drawing = GetImageTextDrawing();
    if (!drawing || position <= 0) return 0;
    const OvString part = text_.Left(position);
    // A trailing space has no width of its own when measured alone: measure it with a mark.
    const OvString marked = part + L"|";
    // Example: for "ab " the code measures "ab |" and subtracts the width of "|" alone, so the
    // trailing space's advance is counted.
    return drawing->Measure(nullptr, marked, 0, kTextFlags).cx - drawing->Measure(nullptr, L"|", 0, kTextFlags).cx;
}

void OvLineEditCtrl::Edited()
{
    Invalidate();
    NotifyAccessibility(EVENT_OBJECT_VALUECHANGE);
    FireCallbacks(kChanged);
}

void OvLineEditCtrl::InsertText(const wchar_t* text)
{
    if (!text || !*text) return;
    // Splices at the caret and moves the caret past the inserted text; a null or empty text
    // changes nothing.
    text_ = text_.Left(caret_) + text + text_.Mid(caret_);
    caret_ += static_cast<int>(wcslen(text));
    Edited();
}

bool OvLineEditCtrl::WantsKey(UINT key, UINT)
{
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_BACK:
    case VK_DELETE:
        return true;
    default:
        return false;
    }
}

bool OvLineEditCtrl::OnKeyDown(UINT key, UINT)
{
    if (!IsEnabled(true)) return false;
    const int length = text_.Length();
    switch (key) {
    case VK_LEFT: caret_ = std::max(0, caret_ - 1); break;
    case VK_RIGHT: caret_ = std::min(length, caret_ + 1); break;
    case VK_HOME: caret_ = 0; break;
    case VK_END: caret_ = length; break;
    case VK_BACK:
        // Backspace at the start and Delete at the end consume the key without changing anything.
        if (caret_ == 0) return true;
        text_ = text_.Left(caret_ - 1) + text_.Mid(caret_);
        --caret_;
        Edited();
        return true;
    case VK_DELETE:
        if (caret_ >= length) return true;
        text_ = text_.Left(caret_) + text_.Mid(caret_ + 1);
        Edited();
        return true;
    default: return false;
    }
    // Only caret moves reach here: they repaint but fire no change callback.
    Invalidate();
    return true;
}

bool OvLineEditCtrl::OnChar(UINT character, UINT)
{
    // Characters below space and DEL are refused, so control characters never enter the text.
    if (!IsEnabled(true) || character < 0x20 || character == 0x7F) return false;
    const wchar_t text[2] = {static_cast<wchar_t>(character), 0};
    InsertText(text);
    return true;
}

bool OvLineEditCtrl::OnLButtonDown(const OvMouseEvent& event)
{
    OvWndDeleteProbe probe(this);
    SetFocus();
    // Focusing can run handlers that delete the window; the probe stops the rest from touching
    // freed state.
    if (probe.Fired()) return true;
    // The caret goes to the character boundary nearest to the pointer.
    const int x = event.x - Padding() + scroll_;
    int best = 0, bestDistance = abs(x);
    for (int i = 1; i <= text_.Length(); ++i) {
        const int distance = abs(WidthTo(i) - x);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    caret_ = best;
    Invalidate();
    return true;
}

bool OvLineEditCtrl::OnMouseMove(const OvMouseEvent&)
{
    ::SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
    return true;
}

void OvLineEditCtrl::OnFocusChanged(bool)
{
    Invalidate();
}

void OvLineEditCtrl::Paint(OvPaintContext& context)
{
    HDC dc = context.Dc();
    const RECT box = context.Bounds();
    IOvTextDrawing* drawing = GetImageTextDrawing();
    if (!drawing) return;
    const bool enabled = IsEnabled(true);
    drawing->Fill(dc, box, OvButtonBase::StandardColour(1, RGB(255, 255, 255)), 255);
    const COLORREF frame = HasFocus() ? OvButtonBase::StandardColour(36, RGB(32, 96, 192))
                                      : OvButtonBase::StandardColour(3, RGB(160, 168, 184));
    drawing->DrawFrame(dc, box, frame, frame);
    RECT inner = {box.left + Padding(), box.top + 1, box.right - Padding(), box.bottom - 1};
    const int room = inner.right - inner.left;
    // Keep the caret in view.
    const int caretX = WidthTo(caret_);
    // Example: room 100, caret at 150 pixels and scroll_ 0 give scroll_ 51, so the caret lands on
    // the last pixel column of the inner box.
    if (caretX - scroll_ > room - 1) scroll_ = caretX - room + 1;
    if (caretX < scroll_) scroll_ = caretX;
    if (scroll_ < 0) scroll_ = 0;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
    RECT text = inner;
    text.left -= scroll_;
    // The draw rectangle spans the whole text, so text scrolled past the left edge is not cut
    // short by the drawing call; the clip region trims it instead.
    text.right = std::max(text.right, static_cast<LONG>(text.left + WidthTo(text_.Length()) + 2));
    drawing->Draw(dc, text_, text,
                  enabled ? OvButtonBase::StandardColour(34, RGB(32, 32, 32)) : OvButtonBase::StandardColour(35, RGB(144, 144, 144)),
                  kTextFlags | IOvTextDrawing::kVCentre);
    if (HasFocus() && enabled) {
        // The caret is a one-pixel bar as tall as the measured line, centred vertically in the
        // inner box.
        const int lineHeight = drawing->Measure(nullptr, L"Ag", 0, kTextFlags).cy;
        const int top = inner.top + (inner.bottom - inner.top - lineHeight) / 2;
        const RECT caret = {inner.left + caretX - scroll_, top, inner.left + caretX - scroll_ + 1, top + lineHeight};
        drawing->Fill(dc, caret, OvButtonBase::StandardColour(34, RGB(32, 32, 32)), 255);
    }
    RestoreDC(dc, saved);
}

long OvLineEditCtrl::AccRole() const
{
    return ROLE_SYSTEM_TEXT;
}
