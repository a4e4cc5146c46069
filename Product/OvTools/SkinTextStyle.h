/*
 * Keeps a style's name and its colours as name and colour pairs, in the order AddColour appended
 * them, without merging repeated names.
 */
#pragma once
// A text style of a loaded skin: its colours by name.

#include "Core/Runtime/OvToolsInterface.h"

#include <utility>
#include <vector>

class SkinTextStyle final : public IOvTextStyle {
public:
    explicit SkinTextStyle(const OvString& name) : name_(name) {}

    const OvString& Name() const { return name_; }
    void AddColour(const OvString& name, COLORREF colour) { colours_.emplace_back(name, colour); }
    int ColourCount() const { return static_cast<int>(colours_.size()); }

    bool GetColour(const wchar_t* name, COLORREF& colour) override;

private:
    OvString name_;
    std::vector<std::pair<OvString, COLORREF>> colours_;
};
