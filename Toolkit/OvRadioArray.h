#pragma once
// A group of radio buttons on one page (not a window): the radios in order, their description
// statics (an entry may be empty) and captions. The page owns the controls; the array keeps
// handles to them.

#include "Core/Text/OvString.h"
#include "Toolkit/OvWndPtr.h"

#include <vector>

class CLayoutHelper;
class OvCompositeWnd;
class OvRadio;
class OvStatic;

class OvRadioArray {
public:
    explicit OvRadioArray(OvCompositeWnd* page, int flag = 0);

    // Creates a radio (the first of the array with WS_GROUP) and, for a non-empty description,
    // a static text below it; both are children of the page.
    OvRadio* Add(const wchar_t* caption, const wchar_t* description = L"");

    int Count() const { return static_cast<int>(radios_.size()); }
    OvRadio* GetRadio(int index) const;
    OvStatic* GetDescription(int index) const;
    OvString GetCaption(int index) const;
    int IndexOf(const OvRadio* radio) const;

    // Checks the radio at index; an index outside the array unchecks all and answers false.
    bool Select(int index);
    // The checked radio's index, -1 when none is checked.
    int GetSelected() const;
    // Moves the choice by step (-1 Up, +1 Down) with wrapping; the new radio is checked and
    // takes the focus. False when the choice stays.
    bool Step(int step);

    // Places entry index in the page's layout: the radio as a row, its description 5 more
    // pixels below, indented by 20 (scaled).
    void LayoutEntry(int index, CLayoutHelper& layout);

private:
    friend class OvRadio;
    // Unchecks every radio but keep.
    void UncheckOthers(const OvRadio* keep);

    OvCompositeWnd* page_;
    std::vector<OvTypedWndPtr<OvRadio>> radios_;
    std::vector<OvTypedWndPtr<OvStatic>> descriptions_;
    std::vector<OvString> captions_;
    int flag_;
};
