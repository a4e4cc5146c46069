#pragma once
// The product's file associations in the registry, as the installer and the product's companion
// program both write them: the ProgID of an extension, whether a value belongs to the product,
// the backup values that keep what another program had, and the association of an extension
// and its removal. Every write is reported, with the system's error text when it fails.

#include "Core/Text/OvString.h"

#include <windows.h>

#include <functional>

// Where the keys of one of the system's roots lie: the root itself (empty prefix) or keys below
// a private key (the prefix ends with a backslash). name is how the log shows the root.
struct OvRegistryRoot {
    HKEY base = nullptr;
    OvString prefix;
    OvString name;

    OvString Shown(const OvString& path) const { return name + L"\\" + path; }
};

class OvAssociationKeys {
public:
    // A line for the log: the operation ("SetValueWithBackup", ...) and what was done.
    using Report = std::function<void(const wchar_t* operation, const OvString& text)>;

    // productKey: the product name without blanks, ".", the version (see MakeProductKey);
    // productExtension with its leading ".".
    OvAssociationKeys(const OvString& productKey, const OvString& productExtension);

    // The roots used: HKEY_CLASSES_ROOT and HKEY_CURRENT_USER themselves unless set.
    void SetRoots(const OvRegistryRoot& classes, const OvRegistryRoot& user);
    void SetReport(Report report) { report_ = std::move(report); }
    const OvRegistryRoot& Classes() const { return classes_; }
    const OvRegistryRoot& User() const { return user_; }

    // name with every blank removed, ".", version.
    static OvString MakeProductKey(const OvString& name, const OvString& version);
    // "." + extension unless it has a dot already.
    static OvString WithDot(const OvString& extension);
    const OvString& ProductKey() const { return productKey_; }
    const OvString& ProductExtension() const { return productExtension_; }

    // Whether a ProgID is this product's: its text before the last "." (the whole text when it
    // has none) equals the product key, ignoring case.
    bool BelongsToProduct(const OvString& value) const;
    // ".mpl" Playlist, ".wsz" Pack, feed extensions Subscribe, the product's own extension Mime,
    // any other File, each after the product key and a ".".
    OvString GetProgId(const OvString& extension) const;
    // productKey + "." + the value's name (or "Default") + ".BAK", blanks removed.
    OvString GetBackupName(const wchar_t* valueName) const;

    // A string value (REG_SZ or REG_EXPAND_SZ) of an open key; false when there is none.
    static bool ReadString(HKEY key, const wchar_t* valueName, OvString& text);

    // When the value exists as a string and backup is set: an equal text is left as it is;
    // otherwise the old text is saved under the backup name unless a backup is there already.
    // Then the new text is written as REG_SZ (text null: the value is deleted). An existing
    // REG_SZ that already holds the text is never rewritten. keyName is for the report.
    // Whether the value now holds the text (or is gone).
    bool SetValueWithBackup(HKEY key, const OvString& keyName, const wchar_t* valueName, const OvString* text,
                            bool backup);
    // Gives a value back to the program it was taken from: its backup text is written and the
    // backup deleted; without a backup the value is deleted when it is this product's (a ProgID
    // of the product, or for writtenEmpty the empty text this product wrote). Other values stay.
    void RestoreValue(HKEY key, const OvString& keyName, const wchar_t* valueName, bool writtenEmpty);

    // The extension key's default value = progId, "PerceivedType" and "Content Type" = empty
    // text, each backed up unless the key's default value belongs to this product; and the
    // user's choice "Explorer\FileExts\<extension>" "Progid" the same way, when that key exists.
    void AssociateExtension(const OvString& extension, const OvString& progId);
    // The reverse, for an extension whose default value belongs to this product: the backups
    // go back in place (or this product's values go) in the extension key and the user's choice.
    void UnassociateExtension(const OvString& extension);
    // Whether the extension key's default value, or else the user's choice, belongs to this product.
    bool IsExtensionAssociated(const OvString& extension) const;

    // root\path opened with create semantics, or null (the failure reported).
    HKEY CreateKey(const OvRegistryRoot& root, const OvString& path, REGSAM access = KEY_READ | KEY_WRITE) const;
    // An existing key, or null (a missing key silently, another failure reported).
    HKEY OpenKey(const OvRegistryRoot& root, const OvString& path, REGSAM access = KEY_READ) const;

    void Log(const wchar_t* operation, const OvString& text) const;

    static constexpr const wchar_t* kFileExtsKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

private:
    OvString productKey_;
    OvString productExtension_;
    OvRegistryRoot classes_;
    OvRegistryRoot user_;
    Report report_;
};
