/*
 * Keeps the HashNoCase values of texts in an unordered set. Add and Contains hash the text first,
 * so two texts whose hashes are equal count as the same text.
 */
#include "Core/Text/OvStringCRCUniqueList.h"

#include "Core/Text/OvStringSearch.h"

OvStringCRCUniqueList::OvStringCRCUniqueList(int expected)
{
    if (expected > 0) hashes_.reserve(expected);
}

bool OvStringCRCUniqueList::Add(const wchar_t* text) { return AddHash(HashNoCase(text)); }

bool OvStringCRCUniqueList::AddHash(uint64_t hash) { return hashes_.insert(hash).second; }

bool OvStringCRCUniqueList::Contains(const wchar_t* text) const { return hashes_.count(HashNoCase(text)) != 0; }
