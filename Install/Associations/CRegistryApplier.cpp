/*
 * Applies expanded registry writes to a target and records how to undo each change made.
 * CRegistryTarget maps each write's root to a base key; a private target also puts the root's name
 * under its prefix. Apply creates or opens the key and reads the value before changing it. It
 * keeps a CRegistryUndo with the previous state and the outermost key it created. Undo walks those
 * records backwards, restores or deletes each value and removes created keys once they are empty.
 * ToText and FromText store a record as one line and read it back.
 */
#include "Install/Associations/CRegistryApplier.h"

#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringArray.h"
#include "Core/Text/OvStringFormat.h"
#include "Core/Text/OvStringNumbers.h"

namespace {

// The system's message for the error, with surrounding white space trimmed, formatted as "error
// <n>: <text>". It gives "(no text)" when the system has no message.
OvString SystemErrorText(LONG error)
{
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&buffer),
                                        0, nullptr);
    OvString text = length ? OvString(buffer, static_cast<int>(length)) : OvString();
    // FormatMessageW allocated the buffer, so LocalFree releases it.
    if (buffer) LocalFree(buffer);
    text.Trim();
    return OvFormat(L"error %d: %s", static_cast<int>(error), text.IsEmpty() ? OvString(L"(no text)") : text);
}

REGSAM ViewFlag(bool view64)
{
    // The 64-bit view only when asked; 0 leaves the process's default view.
    return view64 ? KEY_WOW64_64KEY : 0;
}

struct Value {
    bool exists = false;
    DWORD type = REG_NONE;
    std::vector<uint8_t> data;
};

// Asks for the size first, then reads. When the value grew between the calls (ERROR_MORE_DATA), it
// retries with the reported size, up to four reads. A missing value or any other failure gives
// exists false and no data.
Value ReadValue(HKEY key, const OvString& name)
{
    Value value;
    DWORD size = 0;
    DWORD type = 0;
    LONG result = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    for (int attempt = 0; result == ERROR_SUCCESS && attempt < 4; ++attempt) {
        value.data.resize(size);
        DWORD got = size;
        // A zero-size value is read with a null buffer, since an empty vector's data() may be
        // null.
        result = RegQueryValueExW(key, name, nullptr, &type, value.data.empty() ? nullptr : value.data.data(), &got);
        if (result == ERROR_SUCCESS) {
            value.data.resize(got);
            value.exists = true;
            value.type = type;
            return value;
        }
        if (result == ERROR_MORE_DATA) {
            size = got;
            result = ERROR_SUCCESS;
        }
    }
    value.data.clear();
    return value;
}

// The text of a string value, without its terminator.
OvString StringOf(const Value& value)
{
    // Counts whole wchar_t units; an odd trailing byte is dropped by the division.
    const int units = static_cast<int>(value.data.size() / sizeof(wchar_t));
    return OvString(reinterpret_cast<const wchar_t*>(value.data.data()), units);
}

bool KeyExists(HKEY base, const OvString& path, bool view64)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(base, path, 0, KEY_READ | ViewFlag(view64), &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The outermost key of the path that does not exist yet (empty when the whole path exists).
OvString OutermostMissing(HKEY base, const OvString& path, bool view64)
{
    if (KeyExists(base, path, view64)) return OvString();
    int end = 0;
    for (;;) {
        // Searching from end+1 steps past the backslash just found; the first search starts at
        // index 1.
        end = path.Find(L'\\', end + 1);
        const OvString part = end < 0 ? path : path.Left(end);
        if (!KeyExists(base, part, view64)) return part;
        if (end < 0) return OvString();
    }
}

LONG DeleteKey(HKEY base, const OvString& path, bool view64)
{
    // RegDeleteKeyW cannot choose a view. For the 64-bit view, RegDeleteKeyExW is looked up once
    // and used when present; otherwise the plain call is the fallback.
    if (!view64) return RegDeleteKeyW(base, path);
    using DeleteKeyEx = LONG(WINAPI*)(HKEY, const wchar_t*, REGSAM, DWORD);
    static const auto deleteKeyEx = reinterpret_cast<DeleteKeyEx>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"advapi32.dll"), "RegDeleteKeyExW")));
    return deleteKeyEx ? deleteKeyEx(base, path, KEY_WOW64_64KEY, 0) : RegDeleteKeyW(base, path);
}

bool KeyIsEmpty(HKEY base, const OvString& path, bool view64)
{
    HKEY key = nullptr;
    // A key that cannot be opened counts as not empty, so Undo stops instead of deleting it.
    if (RegOpenKeyExW(base, path, 0, KEY_READ | ViewFlag(view64), &key) != ERROR_SUCCESS) return false;
    DWORD subkeys = 0;
    DWORD values = 0;
    const LONG result =
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                         nullptr);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && subkeys == 0 && values == 0;
}

std::vector<uint8_t> DataOf(const CRegistryWrite& write)
{
    // A DWORD goes out as its four bytes in memory order.
    if (write.type == REG_DWORD) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&write.number);
        return std::vector<uint8_t>(bytes, bytes + sizeof(DWORD));
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(write.data.c_str());
    // A string goes out as UTF-16 with its terminating null, so an empty string is two bytes.
    // Apply compares these bytes with the value read before.
    return std::vector<uint8_t>(bytes, bytes + (write.data.Length() + 1) * sizeof(wchar_t));
}

// Percent-encodes the characters that would break an undo line: "%" as "%25", "|" as "%7C", CR as
// "%0D" and LF as "%0A".
OvString Escape(const OvString& text)
{
    OvString out;
    for (int i = 0; i < text.Length(); ++i) {
        const wchar_t c = text[i];
        if (c == L'%' || c == L'|' || c == L'\r' || c == L'\n')
            out += OvFormat(L"%%%02X", static_cast<int>(c));
        else
            out += c;
    }
    return out;
}

// Accepts only "%" followed by two upper-case hex digits. For example, "a%7Cb" gives "a|b", while
// "%7c", or a "%" within the last two characters, fails.
bool Unescape(const OvString& text, OvString& out)
{
    out.Empty();
    for (int i = 0; i < text.Length(); ++i) {
        if (text[i] != L'%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.Length()) return false;
        int value = 0;
        for (int k = 1; k <= 2; ++k) {
            const wchar_t c = text[i + k];
            const int digit = c >= L'0' && c <= L'9' ? c - L'0' : c >= L'A' && c <= L'F' ? c - L'A' + 10 : -1;
            if (digit < 0) return false;
            value = value * 16 + digit;
        }
        out += static_cast<wchar_t>(value);
        i += 2;
    }
    return true;
}

}  // namespace

CRegistryTarget CRegistryTarget::Machine()
{
    CRegistryTarget target;
    // No prefix is set, so Path leaves every key as written under its own hive.
    target.bases_[0] = HKEY_CLASSES_ROOT;
    target.bases_[1] = HKEY_CURRENT_USER;
    target.bases_[2] = HKEY_LOCAL_MACHINE;
    return target;
}

CRegistryTarget CRegistryTarget::Below(HKEY base, const wchar_t* key)
{
    CRegistryTarget target;
    // Every root goes to the one base. With prefix "Software\Test", Path gives
    // "Software\Test\<root name>\<key>".
    for (HKEY& each : target.bases_) each = base;
    target.prefix_ = key;
    if (!target.prefix_.IsEmpty() && !target.prefix_.EndsWith(L"\\")) target.prefix_ += L'\\';
    return target;
}

OvString CRegistryTarget::Path(CRegistryRoot root, const OvString& key) const
{
    if (prefix_.IsEmpty()) return key;
    return prefix_ + RegistryRootName(root) + L"\\" + key;
}

OvString CRegistryTarget::Describe() const
{
    return prefix_.IsEmpty() ? OvString(L"the machine's registry") : OvString(L"the private key ") + prefix_;
}

OvString CRegistryUndo::ToText() const
{
    // Nine "|"-separated fields: the tag "U1", the root number, the view flag, the escaped key,
    // value name and created key, the existed flag, the previous type and the previous data as hex
    // pairs.
    OvString hex;
    for (uint8_t byte : previousData) hex += HexToText(byte, 2);
    return OvFormat(L"U1|%d|%d|%s|%s|%s|%d|%u|%s", static_cast<int>(root), view64 ? 1 : 0, Escape(key),
                    Escape(valueName), Escape(createdKey), valueExisted ? 1 : 0, previousType, hex);
}

bool CRegistryUndo::FromText(const OvString& text, CRegistryUndo& undo)
{
    OvStringArray fields;
    fields.Split(text, L"|");
    while (fields.GetCount() < 9 && text.EndsWith(L"|")) fields.Add(OvString());   // an empty last field
    if (fields.GetCount() != 9 || fields[0] != L"U1") return false;
    CRegistryUndo read;
    const int root = ParseInt(fields[1]);
    // The field must be the plain number; "01" or "+1" fail, because IntToText gives "1" back.
    if (root < 0 || root > 2 || fields[1] != IntToText(root)) return false;
    read.root = static_cast<CRegistryRoot>(root);
    if (fields[2] != L"0" && fields[2] != L"1") return false;
    read.view64 = fields[2] == L"1";
    if (!Unescape(fields[3], read.key) || !Unescape(fields[4], read.valueName) ||
        !Unescape(fields[5], read.createdKey))
        return false;
    if (fields[6] != L"0" && fields[6] != L"1") return false;
    read.valueExisted = fields[6] == L"1";
    read.previousType = static_cast<DWORD>(ParseInt(fields[7]));
    const OvString& hex = fields[8];
    if (hex.Length() % 2) return false;
    for (int i = 0; i < hex.Length(); i += 2) {
        const OvString pair = hex.Mid(i, 2);
        // A pair passes only when formatting it again gives the same text. This refuses non-hex
        // pairs and any other spelling.
        if (HexToText(ParseHex(pair), 2) != pair) return false;
        read.previousData.push_back(static_cast<uint8_t>(ParseHex(pair)));
    }
    // The key must not be empty; the value name and created key may be.
    if (read.key.IsEmpty()) return false;
    // undo is replaced only once every field has been read.
    undo = read;
    return true;
}

int CRegistryApplier::Apply(const std::vector<CRegistryWrite>& writes, const CRegistryTarget& target,
                            std::vector<CRegistryUndo>& undo)
{
    OvLogScope scope(L"CRegistryApplier::Apply");
    int made = 0;
    int unchanged = 0;
    int kept = 0;
    int failed = 0;
    for (const CRegistryWrite& write : writes) {
        const HKEY base = target.Base(write.root);
        const OvString path = target.Path(write.root, write.key);
        const OvString where = OvFormat(L"%s\\%s, value \"%s\"%s", RegistryRootName(write.root), write.key,
                                        write.valueName.IsEmpty() ? OvString(L"(default)") : write.valueName,
                                        write.view64 ? L" (64-bit view)" : L"");
        // Before creating anything, find the outermost key this write will add, so that Undo can
        // remove exactly the keys it made. A delete creates nothing.
        const OvString created = write.action == CRegistryAction::Delete ? OvString()
                                                                           : OutermostMissing(base, path, write.view64);
        HKEY key = nullptr;
        LONG result;
        if (write.action == CRegistryAction::Delete) {
            result = RegOpenKeyExW(base, path, 0, KEY_READ | KEY_WRITE | ViewFlag(write.view64), &key);
            // A missing key leaves nothing to delete. The write counts as unchanged and gets no
            // undo record.
            if (result == ERROR_FILE_NOT_FOUND) {
                ++unchanged;
                continue;
            }
        } else {
            result = RegCreateKeyExW(base, path, 0, nullptr, 0, KEY_READ | KEY_WRITE | ViewFlag(write.view64),
                                     nullptr, &key, nullptr);
        }
        // A key that cannot be opened or created skips the write, with no undo record.
        if (result != ERROR_SUCCESS) {
            scope.Log(OvFormat(L"Line %d: key %s not opened (%s); skipped", write.line, where, SystemErrorText(result)));
            ++failed;
            continue;
        }

        // The state before the change goes into the undo record, so Undo can restore it.
        const Value before = ReadValue(key, write.valueName);
        CRegistryUndo record;
        record.root = write.root;
        record.key = write.key;
        record.valueName = write.valueName;
        record.view64 = write.view64;
        record.createdKey = created;
        record.valueExisted = before.exists;
        record.previousType = before.type;
        record.previousData = before.data;

        if (write.action == CRegistryAction::Delete) {
            if (before.exists) {
                result = RegDeleteValueW(key, write.valueName);
                if (result == ERROR_SUCCESS) {
                    // A deleted value's record keeps its old type and data, so Undo can write it
                    // back.
                    undo.push_back(record);
                    ++made;
                } else {
                    scope.Log(OvFormat(L"Line %d: %s not deleted (%s)", write.line, where, SystemErrorText(result)));
                    ++failed;
                }
            } else {
                ++unchanged;
            }
            RegCloseKey(key);
            continue;
        }

        if (write.action == CRegistryAction::Create) {
            // Create writes only where nothing usable is there yet. For a string write, an
            // existing non-empty REG_SZ or REG_EXPAND_SZ counts as present; for any other type,
            // only an existing REG_DWORD does. A present value is kept, with no undo record.
            const bool present = write.type == REG_SZ
                                     ? before.exists && (before.type == REG_SZ || before.type == REG_EXPAND_SZ) &&
                                           !StringOf(before).IsEmpty()
                                     : before.exists && before.type == REG_DWORD;
            if (present) {
                scope.Log(OvFormat(L"Line %d: %s is already there; kept", write.line, where));
                ++kept;
                RegCloseKey(key);
                continue;
            }
        }

        const std::vector<uint8_t> data = DataOf(write);
        // Same type and bytes: nothing is written and no undo record is kept.
        if (before.exists && before.type == write.type && before.data == data) {
            ++unchanged;
            RegCloseKey(key);
            continue;
        }
        result = RegSetValueExW(key, write.valueName, 0, write.type, data.data(), static_cast<DWORD>(data.size()));
        RegCloseKey(key);
        // A failed write still keeps its record when it created keys. Undo then deletes the
        // missing value as done and removes those keys.
        if (result == ERROR_SUCCESS || !created.IsEmpty()) undo.push_back(record);
        if (result == ERROR_SUCCESS) {
            ++made;
        } else {
            scope.Log(OvFormat(L"Line %d: %s not written (%s)", write.line, where, SystemErrorText(result)));
            ++failed;
        }
    }
    scope.Log(OvFormat(L"%d writes to %s: %d made, %d unchanged, %d kept as they were, %d failed",
                       static_cast<int>(writes.size()), target.Describe(), made, unchanged, kept, failed));
    // Only writes made are counted in the result; failures appear only in the log.
    return made;
}

bool CRegistryApplier::ApplyTemplate(const OvStringArray& lines, const CTemplateValues& values, const wchar_t* name,
                                     const CRegistryTarget& target, std::vector<CRegistryUndo>& undo)
{
    std::vector<CRegistryWrite> writes;
    if (!CRegistryTemplate::Expand(lines, values, name, writes)) return false;
    // Apply's count is dropped: true means the template expanded, even when some writes failed.
    Apply(writes, target, undo);
    return true;
}

int CRegistryApplier::Undo(const std::vector<CRegistryUndo>& undo, const CRegistryTarget& target)
{
    OvLogScope scope(L"CRegistryApplier::Undo");
    int failed = 0;
    // Newest records first, so a value written twice ends at its state before the first write.
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
        const CRegistryUndo& record = *it;
        const HKEY base = target.Base(record.root);
        const OvString path = target.Path(record.root, record.key);
        const REGSAM access = KEY_READ | KEY_WRITE | ViewFlag(record.view64);
        HKEY key = nullptr;
        // A value that existed is restored, recreating its key when needed; one that did not is
        // deleted from an existing key only.
        LONG result = record.valueExisted
                          ? RegCreateKeyExW(base, path, 0, nullptr, 0, access, nullptr, &key, nullptr)
                          : RegOpenKeyExW(base, path, 0, access, &key);
        if (result == ERROR_SUCCESS) {
            if (record.valueExisted)
                result = RegSetValueExW(key, record.valueName, 0, record.previousType,
                                        record.previousData.empty() ? nullptr : record.previousData.data(),
                                        static_cast<DWORD>(record.previousData.size()));
            else {
                result = RegDeleteValueW(key, record.valueName);
                // A value already gone counts as restored.
                if (result == ERROR_FILE_NOT_FOUND) result = ERROR_SUCCESS;
            }
            RegCloseKey(key);
        } else if (result == ERROR_FILE_NOT_FOUND && !record.valueExisted) {
            result = ERROR_SUCCESS;   // the key went with its value
        }
        if (result != ERROR_SUCCESS) {
            scope.Log(OvFormat(L"%s\\%s, value \"%s\" not restored (%s)", RegistryRootName(record.root), record.key,
                               record.valueName, SystemErrorText(result)));
            ++failed;
            continue;
        }
        // Keys this write created go again, innermost first, while they are empty.
        if (!record.createdKey.IsEmpty() && path.StartsWithNoCase(record.createdKey)) {
            OvString current = path;
            for (;;) {
                if (!KeyIsEmpty(base, current, record.view64)) break;
                if (DeleteKey(base, current, record.view64) != ERROR_SUCCESS) break;
                if (current.Length() <= record.createdKey.Length()) break;
                current = current.Left(current.ReverseFind(L'\\'));
            }
        }
    }
    scope.Log(OvFormat(L"%d records undone in %s, %d failed", static_cast<int>(undo.size()) - failed,
                       target.Describe(), failed));
    // The count of records not restored. Created keys that stay behind are not counted.
    return failed;
}
