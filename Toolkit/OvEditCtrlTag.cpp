/*
 * Implements the tag value type and the comparison of tag stacks. Tag names and attribute names
 * are lowered when stored, and lookups ignore case. Equality compares the name and then each
 * attribute in order, exactly. Stacks are compared first by pointer and then tag by tag.
 */
#include "Toolkit/OvEditCtrlTag.h"

#include "Toolkit/OvEditCtrlToken.h"

namespace {
const wchar_t* const kKnownNames[] = {L"b", L"strong", L"i", L"em", L"u", L"font", L"a", L"span"};
}

OvEditCtrlTag::OvEditCtrlTag(const wchar_t* name, const wchar_t* attribute, const wchar_t* value) : name_(name)
{
    name_.MakeLower();
    // Lowering happens in AddAttribute, so attributes added later are lowered the same way and
    // still match through EqualsNoCase.
    AddAttribute(attribute, value);
}

void OvEditCtrlTag::AddAttribute(const wchar_t* name, const wchar_t* value)
{
    Attribute attribute{name, value};
    attribute.name.MakeLower();
    attributes_.push_back(attribute);
}

OvString OvEditCtrlTag::GetAttribute(const wchar_t* name) const
{
    for (const Attribute& attribute : attributes_)
        if (attribute.name.EqualsNoCase(name)) return attribute.value;
    return OvString();
}

bool OvEditCtrlTag::HasAttribute(const wchar_t* name) const
{
    for (const Attribute& attribute : attributes_)
        if (attribute.name.EqualsNoCase(name)) return true;
    return false;
}

OvString OvEditCtrlTag::OpeningText() const
{
    OvString text = L"<";
    text += name_;
    for (const Attribute& attribute : attributes_) {
        text += L" ";
        text += attribute.name;
        text += L"=\"";
        // Only values are escaped; names are written as stored, already in lower case.
        text += OvEditCtrlTextToken::EscapeHtml(attribute.value, false);
        text += L"\"";
    }
    text += L">";
    return text;
}

OvString OvEditCtrlTag::ClosingText() const
{
    return OvString(L"</") + name_ + L">";
}

bool OvEditCtrlTag::operator==(const OvEditCtrlTag& other) const
{
    // Equality depends on attribute order and on the case of values, so two tags holding the same
    // attributes in another order are unequal, and SameTags then keeps their runs apart.
    if (!name_.Equals(other.name_) || attributes_.size() != other.attributes_.size()) return false;
    for (size_t i = 0; i < attributes_.size(); ++i)
        if (!attributes_[i].name.Equals(other.attributes_[i].name) ||
            !attributes_[i].value.Equals(other.attributes_[i].value))
            return false;
    return true;
}

bool OvEditCtrlTag::IsKnownName(const wchar_t* name)
{
    for (const wchar_t* known : kKnownNames)
        if (CompareNoCase(known, name) == 0) return true;
    return false;
}

size_t TagCount(const OvEditCtrlTagStack& stack)
{
    // A null stack stands for no open tags and counts as zero.
    return stack ? stack->size() : 0;
}

bool SameTags(const OvEditCtrlTagStack& a, const OvEditCtrlTagStack& b)
{
    // Identical pointers, including two nulls, match at once; a null stack and an empty vector
    // also match, since both count zero.
    if (a == b) return true;
    const size_t count = TagCount(a);
    if (count != TagCount(b)) return false;
    for (size_t i = 0; i < count; ++i)
        if ((*a)[i] != (*b)[i]) return false;
    return true;
}
