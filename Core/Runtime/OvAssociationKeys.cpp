/*
 * Associates file extensions with a product and undoes that, in two registry places: the extension
 * key under the classes root, and the extension key below kFileExtsKey under the user root. Either
 * root may sit below a prefix set by SetRoots. AssociateExtension writes values through
 * SetValueWithBackup, which first copies a foreign value to a ".BAK" value, and
 * UnassociateExtension puts them back through RestoreValue. A value is the product's when the text
 * before its last '.' equals productKey_, ignoring case. Each step is reported through report_
 * when one is set.
 */
#include "Core/Runtime/OvAssociationKeys.h"

#include "Core/Text/OvErrorText.h"
#include "Core/Text/OvStringFormat.h"

namespace {

const wchar_t* const kFeedExtensions[] = {L".feed", L".itpc", L".opml", L".pcast", L".podcast", L".rss", L".xml"};

OvString ShownName(const wchar_t* valueName)
{
    // A null or empty value name is the key's default value, shown as (default).
    return valueName && *valueName ? OvString(L"\"") + valueName + L"\"" : OvString(L"(default)");
}

OvString RootName(const wchar_t* name, const OvString& prefix)
{
    return prefix.IsEmpty() ? OvString(name) : OvString(name) + L" (below " + prefix + L")";
}

// The string value and its type; false when there is none or it is not a string.
bool ReadStringValue(HKEY key, const wchar_t* valueName, OvString& text, DWORD& type)
{
    text.Empty();
    DWORD size = 0;
    // The first query passes no buffer and only learns the type and the size in bytes.
    if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Bytes become units, plus one for a terminator the stored data may lack: 10 bytes give 6
        // units.
        const int units = static_cast<int>(size / sizeof(wchar_t)) + 1;
        wchar_t* buffer = text.GetBuffer(units);
        buffer[units - 1] = 0;
        DWORD got = size;
        const LONG result = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &got);
        if (result == ERROR_SUCCESS) {
            int length = static_cast<int>(got / sizeof(wchar_t));
            // The written length is clamped so the terminator stays inside the buffer.
            if (length > units - 1) length = units - 1;
            buffer[length] = 0;
            text.ReleaseBuffer(-1);   // cut at the terminator the data may hold
            // The type is checked again because the second query may see a value that changed
            // since the first.
            return type == REG_SZ || type == REG_EXPAND_SZ;
        }
        text.ReleaseBuffer(0);
        if (result != ERROR_MORE_DATA) return false;
        // On ERROR_MORE_DATA, got holds the size now needed, and the read is retried with it, at
        // most four reads in all.
        size = got;
    }
    return false;
}

LONG WriteString(HKEY key, const wchar_t* valueName, const OvString& text)
{
    // The size is in bytes and includes the terminator.
    return RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.Length() + 1) * sizeof(wchar_t)));
}

}  // namespace

OvAssociationKeys::OvAssociationKeys(const OvString& productKey, const OvString& productExtension)
    : productKey_(productKey), productExtension_(WithDot(productExtension))
{
    classes_ = {HKEY_CLASSES_ROOT, OvString(), L"HKEY_CLASSES_ROOT"};
    user_ = {HKEY_CURRENT_USER, OvString(), L"HKEY_CURRENT_USER"};
}

void OvAssociationKeys::SetRoots(const OvRegistryRoot& classes, const OvRegistryRoot& user)
{
    classes_ = classes;
    user_ = user;
    // A root given without a name is named from its prefix, as "HKEY_CURRENT_USER (below prefix)".
    if (classes_.name.IsEmpty()) classes_.name = RootName(L"HKEY_CLASSES_ROOT", classes_.prefix);
    if (user_.name.IsEmpty()) user_.name = RootName(L"HKEY_CURRENT_USER", user_.prefix);
}

OvString OvAssociationKeys::MakeProductKey(const OvString& name, const OvString& version)
{
    OvString key = name;
    // Example: the name "Media Player" and the version "5" give "MediaPlayer.5".
    key.Replace(L" ", L"");
    return key + L"." + version;
}

OvString OvAssociationKeys::WithDot(const OvString& extension)
{
    // A dot anywhere in the text counts: "mp3" becomes ".mp3", and ".mp3" stays as it is.
    return extension.Find(L'.') >= 0 ? extension : OvString(L".") + extension;
}

bool OvAssociationKeys::BelongsToProduct(const OvString& value) const
{
    // Example: with productKey_ "MediaPlayer.5", the value "MediaPlayer.5.File" gives the owner
    // "MediaPlayer.5" and belongs to the product. A value without a '.' is compared whole.
    const int dot = value.ReverseFind(L'.');
    const OvString owner = dot >= 0 ? value.Left(dot) : value;
    return owner.EqualsNoCase(productKey_);
}

OvString OvAssociationKeys::GetProgId(const OvString& extension) const
{
    const wchar_t* kind = L".File";
    // The checks run in this order, so an extension on the feed list gets ".Subscribe" even when
    // it is also productExtension_.
    if (extension.EqualsNoCase(L".mpl")) {
        kind = L".Playlist";
    } else if (extension.EqualsNoCase(L".wsz")) {
        kind = L".Pack";
    } else {
        bool feed = false;
        for (const wchar_t* each : kFeedExtensions) feed = feed || extension.EqualsNoCase(each);
        if (feed)
            kind = L".Subscribe";
        else if (extension.EqualsNoCase(productExtension_))
            kind = L".Mime";
    }
    return productKey_ + kind;
}

OvString OvAssociationKeys::GetBackupName(const wchar_t* valueName) const
{
    // Blanks are removed from the whole name: "Content Type" gives
    // "MediaPlayer.5.ContentType.BAK", and the default value gives "MediaPlayer.5.Default.BAK".
    OvString name = productKey_ + L"." + (valueName && *valueName ? valueName : L"Default") + L".BAK";
    name.Replace(L" ", L"");
    return name;
}

bool OvAssociationKeys::ReadString(HKEY key, const wchar_t* valueName, OvString& text)
{
    DWORD type = 0;
    return ReadStringValue(key, valueName, text, type);
}

void OvAssociationKeys::Log(const wchar_t* operation, const OvString& text) const
{
    // Without a report callback nothing is logged.
    if (report_) report_(operation, text);
}

HKEY OvAssociationKeys::CreateKey(const OvRegistryRoot& root, const OvString& path, REGSAM access) const
{
    HKEY key = nullptr;
    const LONG result =
        RegCreateKeyExW(root.base, root.prefix + path, 0, nullptr, 0, access, nullptr, &key, nullptr);
    if (result == ERROR_SUCCESS) return key;
    Log(L"CreateKey", OvFormat(L"%s not created: %s", root.Shown(path), OvErrorText(static_cast<DWORD>(result))));
    return nullptr;
}

HKEY OvAssociationKeys::OpenKey(const OvRegistryRoot& root, const OvString& path, REGSAM access) const
{
    HKEY key = nullptr;
    const LONG result = RegOpenKeyExW(root.base, root.prefix + path, 0, access, &key);
    if (result == ERROR_SUCCESS) return key;
    // A missing key answers null without a log entry.
    if (result != ERROR_FILE_NOT_FOUND)
        Log(L"OpenKey", OvFormat(L"%s not opened: %s", root.Shown(path), OvErrorText(static_cast<DWORD>(result))));
    return nullptr;
}

bool OvAssociationKeys::SetValueWithBackup(HKEY key, const OvString& keyName, const wchar_t* valueName,
                                           const OvString* text, bool backup)
{
    const wchar_t* op = L"SetValueWithBackup";
    const OvString where = keyName + L", " + ShownName(valueName);
    OvString old;
    DWORD type = 0;
    const bool hasOld = ReadStringValue(key, valueName, old, type);
    // An equal text is left in place. Without backup the value must also be REG_SZ, so an equal
    // REG_EXPAND_SZ value is rewritten as REG_SZ; with backup the type is not checked.
    if (hasOld && text && old == *text && (backup || type == REG_SZ)) {
        Log(op, OvFormat(L"%s already \"%s\"", where, old));
        return true;
    }
    if (hasOld && backup) {
        const OvString backupName = GetBackupName(valueName);
        OvString kept;
        // An existing backup is kept, so the first foreign value survives repeated associations.
        if (ReadString(key, backupName, kept)) {
            Log(op, OvFormat(L"%s: backup \"%s\" kept (\"%s\")", where, backupName, kept));
        } else {
            const LONG saved = WriteString(key, backupName, old);
            if (saved == ERROR_SUCCESS)
                Log(op, OvFormat(L"%s: \"%s\" saved as backup \"%s\"", where, old, backupName));
            else
                Log(op, OvFormat(L"%s: backup \"%s\" not written: %s", where, backupName,
                                 OvErrorText(static_cast<DWORD>(saved))));
        }
    }
    // A null text deletes the value, and a value that was already missing counts as success.
    if (!text) {
        const LONG result = RegDeleteValueW(key, valueName);
        if (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) {
            if (result == ERROR_SUCCESS) Log(op, where + L" deleted");
            return true;
        }
        Log(op, OvFormat(L"%s not deleted: %s", where, OvErrorText(static_cast<DWORD>(result))));
        return false;
    }
    const LONG result = WriteString(key, valueName, *text);
    if (result == ERROR_SUCCESS) {
        Log(op, OvFormat(L"%s = \"%s\"", where, *text));
        return true;
    }
    Log(op, OvFormat(L"%s = \"%s\" not written: %s", where, *text, OvErrorText(static_cast<DWORD>(result))));
    return false;
}

void OvAssociationKeys::RestoreValue(HKEY key, const OvString& keyName, const wchar_t* valueName, bool writtenEmpty)
{
    const wchar_t* op = L"RestoreValue";
    const OvString where = keyName + L", " + ShownName(valueName);
    const OvString backupName = GetBackupName(valueName);
    OvString saved;
    // With a backup, the saved text is written back and the backup is deleted. If writing it back
    // fails, the backup stays for a later call.
    if (ReadString(key, backupName, saved)) {
        LONG result = WriteString(key, valueName, saved);
        if (result != ERROR_SUCCESS) {
            Log(op, OvFormat(L"%s: \"%s\" not put back: %s", where, saved, OvErrorText(static_cast<DWORD>(result))));
            return;
        }
        Log(op, OvFormat(L"%s = \"%s\" (from backup \"%s\")", where, saved, backupName));
        result = RegDeleteValueW(key, backupName);
        if (result == ERROR_SUCCESS)
            Log(op, OvFormat(L"%s: backup \"%s\" deleted", where, backupName));
        else
            Log(op, OvFormat(L"%s: backup \"%s\" not deleted: %s", where, backupName,
                             OvErrorText(static_cast<DWORD>(result))));
        return;
    }
    OvString current;
    // With no backup and no value there is nothing to restore.
    if (!ReadString(key, valueName, current)) return;
    // A value that the product wrote as empty text is deleted only while it is still empty. Any
    // other value is deleted only while BelongsToProduct holds, so a foreign value written since
    // is left.
    if (writtenEmpty ? !current.IsEmpty() : !BelongsToProduct(current)) {
        Log(op, OvFormat(L"%s = \"%s\" is not this product's: left", where, current));
        return;
    }
    const LONG result = RegDeleteValueW(key, valueName);
    if (result == ERROR_SUCCESS)
        Log(op, OvFormat(L"%s (\"%s\") deleted", where, current));
    else
        Log(op, OvFormat(L"%s not deleted: %s", where, OvErrorText(static_cast<DWORD>(result))));
}

void OvAssociationKeys::AssociateExtension(const OvString& extension, const OvString& progId)
{
    const OvString empty;
    if (HKEY key = CreateKey(classes_, extension)) {
        OvString current;
        ReadString(key, nullptr, current);
        // One decision from the default value covers all three values. If the default is already
        // the product's, no new backups are made and the earlier backups remain.
        const bool backup = !BelongsToProduct(current);
        const OvString name = classes_.Shown(extension);
        SetValueWithBackup(key, name, nullptr, &progId, backup);
        // PerceivedType and Content Type are set to empty text.
        SetValueWithBackup(key, name, L"PerceivedType", &empty, backup);
        SetValueWithBackup(key, name, L"Content Type", &empty, backup);
        RegCloseKey(key);
    }
    const OvString choice = OvString(kFileExtsKey) + extension;
    // The user key is opened, not created, so it is changed only when it already exists.
    if (HKEY key = OpenKey(user_, choice, KEY_READ | KEY_WRITE)) {
        OvString current;
        ReadString(key, L"Progid", current);
        SetValueWithBackup(key, user_.Shown(choice), L"Progid", &progId, !BelongsToProduct(current));
        RegCloseKey(key);
    }
}

void OvAssociationKeys::UnassociateExtension(const OvString& extension)
{
    if (HKEY key = OpenKey(classes_, extension, KEY_READ | KEY_WRITE)) {
        OvString current;
        ReadString(key, nullptr, current);
        const OvString name = classes_.Shown(extension);
        // The three values are restored only while the default value is the product's; otherwise
        // the key is left as it is and a log entry is made.
        if (BelongsToProduct(current)) {
            RestoreValue(key, name, nullptr, false);
            RestoreValue(key, name, L"PerceivedType", true);
            RestoreValue(key, name, L"Content Type", true);
        } else {
            Log(L"UnassociateExtension", OvFormat(L"%s = \"%s\" is not this product's: left", name, current));
        }
        RegCloseKey(key);
    }
    const OvString choice = OvString(kFileExtsKey) + extension;
    if (HKEY key = OpenKey(user_, choice, KEY_READ | KEY_WRITE)) {
        OvString current;
        // Progid is restored only when it belongs to the product.
        if (ReadString(key, L"Progid", current) && BelongsToProduct(current))
            RestoreValue(key, user_.Shown(choice), L"Progid", false);
        RegCloseKey(key);
    }
}

bool OvAssociationKeys::IsExtensionAssociated(const OvString& extension) const
{
    OvString value;
    if (HKEY key = OpenKey(classes_, extension)) {
        // The user key is consulted only when the classes root does not show the product.
        const bool ours = ReadString(key, nullptr, value) && BelongsToProduct(value);
        RegCloseKey(key);
        if (ours) return true;
    }
    if (HKEY key = OpenKey(user_, OvString(kFileExtsKey) + extension)) {
        const bool ours = ReadString(key, L"Progid", value) && BelongsToProduct(value);
        RegCloseKey(key);
        if (ours) return true;
    }
    return false;
}
