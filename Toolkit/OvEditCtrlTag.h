#pragma once
// An element of the edit control's HTML subset: a lower-case name and its attributes
// (name="value"). Tags are compared by value; the control shares stacks of them between tokens.

#include "Core/Text/OvString.h"

#include <memory>
#include <vector>

class OvEditCtrlTag {
public:
    struct Attribute {
        OvString name;
        OvString value;
    };

    OvEditCtrlTag() = default;
    explicit OvEditCtrlTag(const wchar_t* name) : name_(name) { name_.MakeLower(); }
    OvEditCtrlTag(const wchar_t* name, const wchar_t* attribute, const wchar_t* value);

    const OvString& Name() const { return name_; }
    const std::vector<Attribute>& Attributes() const { return attributes_; }
    void AddAttribute(const wchar_t* name, const wchar_t* value);
    // The value of an attribute (names ignoring case); empty when absent.
    OvString GetAttribute(const wchar_t* name) const;
    bool HasAttribute(const wchar_t* name) const;

    // "<name a="v" ...>" with the values escaped, and "</name>".
    OvString OpeningText() const;
    OvString ClosingText() const;

    bool operator==(const OvEditCtrlTag& other) const;
    bool operator!=(const OvEditCtrlTag& other) const { return !(*this == other); }

    // Whether the reader takes a tag of this name as markup (other names stay text).
    static bool IsKnownName(const wchar_t* name);

private:
    OvString name_;
    std::vector<Attribute> attributes_;
};

// The tags open around a run of text, outermost first. Shared and never changed once made.
using OvEditCtrlTagStack = std::shared_ptr<const std::vector<OvEditCtrlTag>>;

bool SameTags(const OvEditCtrlTagStack& a, const OvEditCtrlTagStack& b);
size_t TagCount(const OvEditCtrlTagStack& stack);
