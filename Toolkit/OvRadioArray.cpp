/*
 * Keeps three parallel vectors: radios, description statics and captions. Add pushes one entry to
 * each, so an index means the same entry in all three. The checked state lives in the radios
 * themselves. The array only searches for the checked radio and, when OvRadio asks through the
 * friend call UncheckOthers, unchecks the rest. Layout places each radio as a layout row, with its
 * description below it.
 */
#include "Toolkit/OvRadioArray.h"

#include "Toolkit/CLayoutHelper.h"
#include "Toolkit/OvCompositeWnd.h"
#include "Toolkit/OvControlRules.h"
#include "Toolkit/OvRadio.h"
#include "Toolkit/OvStatic.h"

#include <algorithm>

OvRadioArray::OvRadioArray(OvCompositeWnd* page, int flag) : page_(page), flag_(flag) {}

OvRadio* OvRadioArray::Add(const wchar_t* caption, const wchar_t* description)
{
    // Without a page nothing can be created, so no entry is added.
    if (!page_) return nullptr;
    OvRadio* radio = page_->CreateRadio(caption, this).Get();
    if (!radio) return nullptr;
    // Only the radio added to an empty array gets WS_GROUP.
    if (radios_.empty()) radio->SetStyle(radio->GetStyle() | WS_GROUP);
    radio->SetArrayFlag(flag_);
    radios_.emplace_back(radio);
    captions_.emplace_back(caption);
    OvStatic* text = nullptr;
    // An empty or null description still pushes a null entry, which keeps descriptions_ aligned
    // with radios_.
    if (description && *description) text = page_->CreateStatic(description, OvStatic::kPlain).Get();
    descriptions_.emplace_back(text);
    return radio;
}

OvRadio* OvRadioArray::GetRadio(int index) const
{
    return index >= 0 && index < Count() ? radios_[index].Get() : nullptr;
}

OvStatic* OvRadioArray::GetDescription(int index) const
{
    return index >= 0 && index < static_cast<int>(descriptions_.size()) ? descriptions_[index].Get() : nullptr;
}

OvString OvRadioArray::GetCaption(int index) const
{
    return index >= 0 && index < static_cast<int>(captions_.size()) ? captions_[index] : OvString();
}

int OvRadioArray::IndexOf(const OvRadio* radio) const
{
    for (int i = 0; i < Count(); ++i)
        if (radio && radios_[i].Get() == radio) return i;
    return -1;
}

void OvRadioArray::UncheckOthers(const OvRadio* keep)
{
    for (const auto& radio : radios_)
        if (radio && radio.Get() != keep) radio->ClearCheck();
}

bool OvRadioArray::Select(int index)
{
    OvRadio* radio = GetRadio(index);
    if (!radio) {
        // An out-of-range index passes a null keep, which matches no radio, so every radio is
        // unchecked.
        UncheckOthers(nullptr);
        return false;
    }
    // SetChecked unchecks the others through UncheckOthers and raises kClicked if the radio was
    // not already checked.
    radio->SetChecked(true);
    return true;
}

int OvRadioArray::GetSelected() const
{
    for (int i = 0; i < Count(); ++i)
        if (radios_[i] && radios_[i]->IsChecked()) return i;
    return -1;
}

bool OvRadioArray::Step(int step)
{
    const int current = GetSelected();
    // The next index comes from OvControlRules::RadioStep, given the current index (-1 when none
    // is checked), the step and the count.
    const int next = OvControlRules::RadioStep(current, step, Count());
    if (next == current || !GetRadio(next)) return false;
    // The radio is held through a typed window pointer and tested again before SetFocus, because
    // the callbacks raised by SetChecked run in between.
    OvTypedWndPtr<OvRadio> radio(GetRadio(next));
    radio->SetChecked(true);
    if (radio) radio->SetFocus();
    return true;
}

void OvRadioArray::LayoutEntry(int index, CLayoutHelper& layout)
{
    OvRadio* radio = GetRadio(index);
    if (!radio) return;
    const RECT client = layout.Client();
    // The radio is measured against the full client width, so a long caption wraps inside the
    // page.
    const SIZE size = radio->PreferredSize(client.right - client.left);
    layout.PlaceRow(radio, size.cy);
    OvStatic* description = GetDescription(index);
    if (!description) return;
    // Below the radio's row and its spacing, 5 more pixels down and 20 to the right.
    const int left = client.left + layout.Spacing() + OvCoreWnd::Scale(20);
    const int right = client.right - layout.Spacing();
    const SIZE text = description->PreferredSize(right - left);
    const int top = layout.Top() + OvCoreWnd::Scale(5);
    description->Move(RECT{left, top, right, top + text.cy});
    // The layout moves past the 5-pixel gap, the description and one spacing, so the next entry
    // starts below the description.
    layout.Skip(OvCoreWnd::Scale(5) + text.cy + layout.Spacing());
}
