/*
 * Copies, moves and deletes registry subtrees below one root, and rewrites path text inside copied
 * string values. CopyKey walks a source key recursively, writing each value and creating each
 * subkey in the destination. Through a CopyJob it counts values, keys and replacement hits in a
 * shared SettingsCopyResult. CopySettingsTree empties the destination before copying, except for
 * excluded subkeys, while MoveSettingsKey deletes the old key only after a complete copy. Each
 * operation logs its outcome with the system's error text.
 */
#include "Install/Engine/SettingsTree.h"

#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/RegistryWriter.h"

#include <cwchar>
#include <string>

namespace {

OvString KeyName(HKEY root, const wchar_t* path)
{
    return CRegistryWriter::RootName(root) + L"\\" + path;
}

OvString Failure(LONG result)
{
    return OvFormat(L"%d: %s", static_cast<int64_t>(result), SystemErrorText(static_cast<DWORD>(result)));
}

// One path lies in or is the other: copying one into the other would never end or would
// destroy what it copies.
bool Overlap(const OvString& a, const OvString& b)
{
    // The appended backslash keeps names that only share a beginning apart: Software\A overlaps
    // Software\A\B but not Software\AB. Case is ignored.
    return a.EqualsNoCase(b) || a.StartsWithNoCase(b + L"\\") || b.StartsWithNoCase(a + L"\\");
}

OvStringArray SubKeyNames(HKEY key)
{
    OvStringArray names;
    DWORD longest = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &longest, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    // The reported longest name excludes the terminating zero, hence the extra room.
    std::wstring name(longest + 2, L'\0');
    for (DWORD i = 0;; ++i) {
        // The length is reset before each call because the call overwrites it with the name's
        // length.
        DWORD length = static_cast<DWORD>(name.size());
        // Enumeration stops at the first call that does not succeed, normally when the index
        // passes the last subkey.
        if (RegEnumKeyExW(key, i, &name[0], &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.Add(OvString(name.c_str(), static_cast<int>(length)));
    }
    return names;
}

struct RawValue {
    OvString name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

std::vector<RawValue> ValuesOf(HKEY key)
{
    // Values are collected in full before the caller changes anything, so its writes and deletions
    // cannot shift the indexes of a running enumeration.
    std::vector<RawValue> values;
    DWORD longestName = 0, longestData = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestName, &longestData,
                     nullptr, nullptr);
    std::wstring name(longestName + 2, L'\0');
    std::vector<BYTE> data(longestData + 4);
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD bytes = static_cast<DWORD>(data.size());
        DWORD type = 0;
        const LONG result = RegEnumValueW(key, i, &name[0], &nameLength, nullptr, &type, data.data(), &bytes);
        if (result != ERROR_SUCCESS) break;
        RawValue value;
        value.name = OvString(name.c_str(), static_cast<int>(nameLength));
        value.type = type;
        // Only the bytes the call reported are kept, so each value keeps its own size.
        value.data.assign(data.begin(), data.begin() + bytes);
        values.push_back(std::move(value));
    }
    return values;
}

// The text of a string value, without its terminating zeros.
OvString TextOf(const RawValue& value)
{
    // A trailing odd byte is ignored, and the text stops at its first zero.
    const size_t count = value.data.size() / sizeof(wchar_t);
    const wchar_t* text = reinterpret_cast<const wchar_t*>(value.data.data());
    size_t length = 0;
    while (length < count && text[length]) ++length;
    return OvString(text, static_cast<int>(length));
}

// Shared state of one copy run: the log scope, the replacements (null for a plain copy) and the
// result whose counters every level of the recursion increases.
struct CopyJob {
    const wchar_t* scope;
    HKEY root;
    const std::vector<TextReplacement>* replacements;
    SettingsCopyResult* result;
};

// Copies the values and subkeys of from into to (which exists); false when anything failed.
bool CopyKey(const CopyJob& job, HKEY from, HKEY to, const OvString& toName, const OvStringArray* excluded)
{
    bool ok = true;
    for (const RawValue& value : ValuesOf(from)) {
        LONG result;
        // Only REG_SZ and REG_EXPAND_SZ text is rewritten; other types, multi-string values
        // included, are copied byte for byte.
        if ((value.type == REG_SZ || value.type == REG_EXPAND_SZ) && job.replacements) {
            OvString text = TextOf(value);
            std::vector<int> hits(job.replacements->size(), 0);
            ApplyReplacements(text, *job.replacements, &hits);
            // replaced[i] counts the values in which replacement i hit at least once, not the
            // number of hits.
            for (size_t i = 0; i < hits.size(); ++i)
                if (hits[i]) ++job.result->replaced[i];
            // The rewritten text is stored with one terminating zero, so its byte size may differ
            // from the source's.
            result = RegSetValueExW(to, value.name, 0, value.type, reinterpret_cast<const BYTE*>(text.c_str()),
                                    static_cast<DWORD>((text.Length() + 1) * sizeof(wchar_t)));
        } else {
            result = RegSetValueExW(to, value.name, 0, value.type, value.data.data(),
                                    static_cast<DWORD>(value.data.size()));
        }
        if (result == ERROR_SUCCESS) {
            ++job.result->values;
        } else {
            ok = false;
            OvLogWrite(job.scope, OvFormat(L"Write value %s\\%s: failed (%s)", toName, value.name, Failure(result)));
        }
    }
    for (const OvString& name : SubKeyNames(from)) {
        // Exclusions apply only at the top level; the recursion passes none.
        if (excluded && excluded->FindInArray(name, false) >= 0) continue;
        HKEY fromSub = nullptr, toSub = nullptr;
        LONG result = RegOpenKeyExW(from, name, 0, KEY_READ, &fromSub);
        if (result == ERROR_SUCCESS)
            result = RegCreateKeyExW(to, name, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &toSub, nullptr);
        if (result == ERROR_SUCCESS) {
            ++job.result->keys;
            // CopyKey is called before ok is tested, so one failure does not stop copying the rest
            // of the tree.
            ok = CopyKey(job, fromSub, toSub, toName + L"\\" + name, nullptr) && ok;
        } else {
            ok = false;
            OvLogWrite(job.scope, OvFormat(L"Copy key %s\\%s: failed (%s)", toName, name, Failure(result)));
        }
        if (fromSub) RegCloseKey(fromSub);
        if (toSub) RegCloseKey(toSub);
    }
    return ok;
}

// Removes the values and the subkeys (but the excluded) of an open key; false when one stays.
bool EmptyKey(const wchar_t* scope, HKEY key, const OvString& keyName, const OvStringArray& excluded, int& removed)
{
    bool ok = true;
    for (const OvString& name : SubKeyNames(key)) {
        if (excluded.FindInArray(name, false) >= 0) continue;
        const LONG result = RegDeleteTreeW(key, name);
        // As in the writer, the emptied key itself is deleted after its tree; the result of that
        // second call is not checked.
        if (result == ERROR_SUCCESS) RegDeleteKeyW(key, name);
        if (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) {
            ++removed;
        } else {
            ok = false;
            OvLogWrite(scope, OvFormat(L"Delete key %s\\%s: failed (%s)", keyName, name, Failure(result)));
        }
    }
    // Every value of the key is removed; exclusions protect subkeys only.
    for (const RawValue& value : ValuesOf(key)) {
        const LONG result = RegDeleteValueW(key, value.name);
        if (result == ERROR_SUCCESS) {
            ++removed;
        } else {
            ok = false;
            OvLogWrite(scope, OvFormat(L"Delete value %s\\%s: failed (%s)", keyName, value.name, Failure(result)));
        }
    }
    return ok;
}

bool PathEndsAt(const OvString& text, int position)
{
    if (position >= text.Length()) return true;
    const wchar_t next = text[position];
    return wcschr(L"\\/\";|,<>", next) != nullptr;
}

}  // namespace

int ApplyReplacements(OvString& text, const std::vector<TextReplacement>& replacements, std::vector<int>* hits)
{
    if (hits) hits->assign(replacements.size(), 0);
    OvString result;
    int total = 0;
    int position = 0;
    while (position < text.Length()) {
        bool replaced = false;
        // At each position the replacements are tried in order and the first match wins. Matching
        // ignores case, and an empty from never matches.
        for (size_t i = 0; i < replacements.size() && !replaced; ++i) {
            const TextReplacement& replacement = replacements[i];
            const int length = replacement.from.Length();
            if (length == 0 || position + length > text.Length()) continue;
            if (_wcsnicmp(text.c_str() + position, replacement.from, static_cast<size_t>(length)) != 0) continue;
            if (replacement.path && !PathEndsAt(text, position + length)) continue;
            // Replaced text is not scanned again, so one replacement's output cannot trigger
            // another. With C:\Old to D:\New as a path, C:\Old\x;C:\Older becomes
            // D:\New\x;C:\Older and 1 is returned.
            result += replacement.to;
            position += length;
            ++total;
            if (hits) ++(*hits)[i];
            replaced = true;
        }
        if (!replaced) result += text[position++];
    }
    // The text changes only when something was replaced.
    if (total) text = result;
    return total;
}

bool MoveSettingsKey(const wchar_t* scope, HKEY root, const wchar_t* oldPathText, const wchar_t* newPathText)
{
    const OvString oldPath(oldPathText), newPath(newPathText);
    HKEY from = nullptr;
    // A missing old key gives false without a log entry.
    if (RegOpenKeyExW(root, oldPath, 0, KEY_READ, &from) != ERROR_SUCCESS) return false;
    const OvString what = OvFormat(L"Move key %s to %s", KeyName(root, oldPath), KeyName(root, newPath));
    if (Overlap(oldPath, newPath)) {
        RegCloseKey(from);
        OvLogWrite(scope, what + L": refused (one key lies in the other)");
        return false;
    }
    HKEY to = nullptr;
    // An existing new key is reused, and its present values stay unless the copy overwrites them.
    const LONG created = RegCreateKeyExW(root, newPath, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &to, nullptr);
    if (created != ERROR_SUCCESS) {
        RegCloseKey(from);
        OvLogWrite(scope, OvFormat(L"%s: failed (%s)", what, Failure(created)));
        return false;
    }
    SettingsCopyResult result;
    const CopyJob job{scope, root, nullptr, &result};
    // No replacements or exclusions apply to a move.
    const bool copied = CopyKey(job, from, to, KeyName(root, newPath), nullptr);
    RegCloseKey(from);
    RegCloseKey(to);
    // Deletion waits for a complete copy, so that after a failure the old key still holds
    // everything.
    if (!copied) {
        OvLogWrite(scope, what + L": failed while copying; the old key stays");
        return false;
    }
    LONG deleted = RegDeleteTreeW(root, oldPath);
    // The tree is emptied first and the key itself deleted afterwards; a key found already gone
    // counts as deleted.
    if (deleted == ERROR_SUCCESS) deleted = RegDeleteKeyW(root, oldPath);
    if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND) {
        OvLogWrite(scope, OvFormat(L"%s: copied (%d values, %d keys), but the old key stays (%s)", what,
                                   static_cast<int64_t>(result.values), static_cast<int64_t>(result.keys),
                                   Failure(deleted)));
        return false;
    }
    OvLogWrite(scope, OvFormat(L"%s: done (%d values, %d keys)", what, static_cast<int64_t>(result.values),
                               static_cast<int64_t>(result.keys + 1)));
    return true;
}

SettingsCopyResult CopySettingsTree(const wchar_t* scope, HKEY root, const wchar_t* sourceText,
                                    const wchar_t* destinationText, const std::vector<TextReplacement>& replacements,
                                    const OvStringArray& excluded)
{
    SettingsCopyResult result;
    // One zero counter per replacement, so callers can index them even when an early return leaves
    // them untouched.
    result.replaced.assign(replacements.size(), 0);
    const OvString source(sourceText), destination(destinationText);
    const OvString what = OvFormat(L"Copy settings %s to %s", KeyName(root, source), KeyName(root, destination));
    HKEY from = nullptr;
    const LONG opened = RegOpenKeyExW(root, source, 0, KEY_READ, &from);
    if (opened != ERROR_SUCCESS) {
        OvLogWrite(scope, OvFormat(L"%s: no source key (%s)", what, Failure(opened)));
        return result;
    }
    if (Overlap(source, destination)) {
        RegCloseKey(from);
        OvLogWrite(scope, what + L": refused (one key lies in the other)");
        return result;
    }
    HKEY to = nullptr;
    // DELETE access is needed to remove the destination's subkeys while emptying it.
    const LONG created =
        RegCreateKeyExW(root, destination, 0, nullptr, 0, KEY_READ | KEY_WRITE | DELETE, nullptr, &to, nullptr);
    if (created != ERROR_SUCCESS) {
        RegCloseKey(from);
        OvLogWrite(scope, OvFormat(L"%s: failed (%s)", what, Failure(created)));
        return result;
    }
    const OvString toName = KeyName(root, destination);
    int removed = 0;
    // Emptying first makes the destination mirror the source. Excluded subkeys are neither removed
    // nor copied, so they keep their old contents.
    bool ok = EmptyKey(scope, to, toName, excluded, removed);
    OvLogWrite(scope, OvFormat(L"Emptied %s: %d values and keys removed%s", toName, static_cast<int64_t>(removed),
                               excluded.IsEmpty() ? OvString() : L"; kept: " + excluded.Join(L", ")));
    // The destination itself counts as the first key.
    result.keys = 1;
    const CopyJob job{scope, root, &replacements, &result};
    // An emptying failure still lets the copy run, but the run is then reported as with failures.
    ok = CopyKey(job, from, to, toName, &excluded) && ok;
    RegCloseKey(from);
    RegCloseKey(to);
    result.copied = ok;
    OvLogWrite(scope, OvFormat(L"%s: %s (%d values in %d keys%s)", what, ok ? L"done" : L"with failures",
                               static_cast<int64_t>(result.values), static_cast<int64_t>(result.keys),
                               excluded.IsEmpty() ? OvString() : L"; not copied: " + excluded.Join(L", ")));
    for (size_t i = 0; i < replacements.size(); ++i)
        OvLogWrite(scope, OvFormat(L"Replaced \"%s\" by \"%s\" in %d values", replacements[i].from,
                                   replacements[i].to, static_cast<int64_t>(result.replaced[i])));
    return result;
}

bool DeleteSettingsKey(const wchar_t* scope, HKEY root, const wchar_t* path)
{
    HKEY key = nullptr;
    // A key that cannot be opened, missing or not, gives false without a log entry.
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    LONG result = RegDeleteTreeW(root, path);
    // ERROR_FILE_NOT_FOUND from the second call means the tree delete already removed the key, and
    // counts as done.
    if (result == ERROR_SUCCESS) result = RegDeleteKeyW(root, path);
    const OvString what = L"Delete key " + KeyName(root, path);
    if (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) {
        OvLogWrite(scope, what + L": done");
        return true;
    }
    OvLogWrite(scope, OvFormat(L"%s: failed (%s)", what, Failure(result)));
    return false;
}

bool DeleteSettingsValue(const wchar_t* scope, HKEY root, const wchar_t* path, const wchar_t* name)
{
    HKEY key = nullptr;
    // Write access is tried first. When only read access is granted, a missing value still gives
    // false quietly, while an existing one reaches RegDeleteValueW, whose failure is logged.
    if (RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
        // Read-only access still tells whether there is something to delete.
        if (RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    }
    // A missing value gives false without a log entry, whereas CRegistryWriter::DeleteValue counts
    // it as done. Any other query result goes on to the deletion.
    LONG result = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_FILE_NOT_FOUND) {
        RegCloseKey(key);
        return false;
    }
    result = RegDeleteValueW(key, name);
    RegCloseKey(key);
    const OvString what = OvFormat(L"Delete value %s\\%s", KeyName(root, path), name);
    if (result == ERROR_SUCCESS) {
        OvLogWrite(scope, what + L": done");
        return true;
    }
    OvLogWrite(scope, OvFormat(L"%s: failed (%s)", what, Failure(result)));
    return false;
}

OvStringArray SettingsSubKeys(HKEY root, const wchar_t* path)
{
    HKEY key = nullptr;
    // A key that cannot be opened yields an empty list.
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return OvStringArray();
    OvStringArray names = SubKeyNames(key);
    RegCloseKey(key);
    return names;
}
