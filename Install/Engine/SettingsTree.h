#pragma once
// Whole settings keys: moving a key with everything below it, copying a tree with text
// replacements, and the single deletions of the clean-up. Each operation that changes something
// is one log line under the caller's scope, with the system's error text on failure; keys and
// values that are not there make an operation do nothing.

#include "Core/Text/OvStringArray.h"

#include <windows.h>

#include <vector>

// A text replacement applied to every string value of a copied tree: each occurrence of from
// (ignoring case) becomes to. A path replacement matches only where the path ends: at the end of
// the text or before a backslash, slash, quote, semicolon, bar, comma or angle bracket, so that a
// folder never matches the start of a longer folder name.
struct TextReplacement {
    OvString from;
    OvString to;
    bool path = false;
};

// Applies the replacements in one pass over the text: at each place the first listed replacement
// that matches wins, and replaced text is not looked at again. hits (when given, one counter per
// replacement) counts the replacements made. The number of replacements made.
int ApplyReplacements(OvString& text, const std::vector<TextReplacement>& replacements, std::vector<int>* hits);

// What a tree copy did.
struct SettingsCopyResult {
    bool copied = false;     // the source existed and everything was written
    int keys = 0;            // keys written, the destination included
    int values = 0;          // values written
    std::vector<int> replaced;   // per replacement: the values it changed
};

// Copies root\oldPath with all its values and subkeys into root\newPath (created when missing;
// what is there stays unless replaced), then deletes the old key. True when the old key was
// moved; false when it is not there or a step failed (the old key then stays).
bool MoveSettingsKey(const wchar_t* scope, HKEY root, const wchar_t* oldPath, const wchar_t* newPath);

// Empties root\destination (its values and subkeys, except the subkeys named in excluded, which
// are neither copied nor touched), then copies every value of root\source into it, string values
// (REG_SZ, REG_EXPAND_SZ) through ApplyReplacements and the others unchanged, and
// recurses into every subkey of the source not named in excluded (names are compared ignoring
// case, at the top level of the tree). Nothing happens when the source is not there.
SettingsCopyResult CopySettingsTree(const wchar_t* scope, HKEY root, const wchar_t* source, const wchar_t* destination,
                                    const std::vector<TextReplacement>& replacements, const OvStringArray& excluded);

// Deletes root\path with everything below it; true when it was there and is gone.
bool DeleteSettingsKey(const wchar_t* scope, HKEY root, const wchar_t* path);
// Deletes the value of root\path; true when it was there and is gone.
bool DeleteSettingsValue(const wchar_t* scope, HKEY root, const wchar_t* path, const wchar_t* name);
// The names of the subkeys of root\path (none when it is not there).
OvStringArray SettingsSubKeys(HKEY root, const wchar_t* path);
