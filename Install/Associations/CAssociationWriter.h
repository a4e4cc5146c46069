#pragma once
// The association writer: puts the product's registry integration in place when it is closed
// with applyOnClose (the built-in registry templates, the product's own document extension, its
// MIME types and URL protocols, and from Windows Vista on the registered media application), then
// tells the shell once, with notifyOnClose, that associations changed. Whatever it overwrites
// that belongs to another program is kept in a backup value beside it. It also answers whether a
// file type is associated with the product. Registry failures are logged with the system's error
// text and never reported to the user.

#include "Core/Runtime/OvAssociationKeys.h"
#include "Core/Text/OvString.h"
#include "Install/Associations/CFileTypeCatalogue.h"
#include "Install/Associations/CRegistryApplier.h"

#include <functional>

// What the writer writes for the product.
struct CAssociationValues {
    OvString productKey;         // name form 0 without blanks, ".", the product version
    OvString launcherPath;       // [LAUNCHERPATH]
    OvString launcherName;       // [LAUNCHERNAME]
    OvString exePath;            // the install folder + the main program's file name
    OvString productExtension;   // the product's document extension, with its "."
    OvString applicationName;    // name form 5: the registered media application
    OvString applicationIcon;    // the art folders' "Application.ico" (empty when there is none)
    OvString mimeTypes;          // the product's MIME types, ";"-separated
    OvString protocols;          // the product's URL protocols, ";"-separated
    int osCode = 0;              // the running Windows (1008 Vista ... 1999)
};

class CAssociationWriter {
public:
    // The product's values on this machine, the machine's registry, the process-wide catalogue.
    CAssociationWriter();
    // Given values and templates, written to target (tests: a private key, or the machine's
    // roots with names of their own); catalogue may be null (no MIME types, no capabilities).
    CAssociationWriter(const CAssociationValues& values, const CTemplateValues& templates, const CRegistryTarget& target,
                       const CFileTypeCatalogue* catalogue);
    // Close.
    ~CAssociationWriter();
    CAssociationWriter(const CAssociationWriter&) = delete;
    CAssociationWriter& operator=(const CAssociationWriter&) = delete;

    // The product description's values: GetName forms 0 and 5, "/*/Product/Version",
    // "/*/Product/LauncherPath" (else the system folder, where the distribution's system files
    // put the launcher, + the launcher's file name), the main
    // program, "/*/Product/DocumentExtension", "/*/Product/MimeTypes", "/*/Product/Protocols"; the
    // install folder's art, and the running Windows.
    static CAssociationValues ProductValues();

    bool applyOnClose = false;
    bool notifyOnClose = false;

    // What tells the shell that associations changed (SHChangeNotify by default).
    void SetNotifier(std::function<void()> notify) { notify_ = std::move(notify); }

    const CAssociationValues& Values() const { return values_; }
    OvAssociationKeys& Keys() { return keys_; }
    OvString GetProgId(const OvString& extension) const { return keys_.GetProgId(extension); }
    OvString GetBackupName(const wchar_t* valueName) const { return keys_.GetBackupName(valueName); }
    bool SetValueWithBackup(HKEY key, const OvString& keyName, const wchar_t* valueName, const OvString* text,
                            bool backup)
    {
        return keys_.SetValueWithBackup(key, keyName, valueName, text, backup);
    }

    // "Mime\Database\Content Type\<type>": "Extension" = the extension (the product's when empty,
    // lower case) and "CLSID" deleted, with backups. Only a type holding "/" is handled.
    bool RegisterMimeType(const OvString& type, const OvString& extension);
    // The extension's MIME types, then (except for ".dat") the extension's ProgID (its own when
    // progId is empty) with backups, in the extension key and the user's choice.
    void AssociateExtension(const OvString& extension, const OvString& progId);
    // The protocol (the text before "://") opened by the launcher (or the main program) with the
    // switch and "%L", unless it is in place already; with backups.
    void RegisterProtocol(const OvString& protocol, const OvString& commandSwitch);
    // From Windows Vista (codes 1008 to 1999): "Software\Clients\Media\<name>" with its command,
    // icon and capabilities (the handled types' ProgIDs), and "Software\RegisteredApplications".
    void WriteCapabilities();
    // "cdaudiodisc" and "dvdvideodisc": whether the disc's play command names the launcher; any
    // other type: whether its extension is associated with the product.
    bool IsAssociated(const OvString& fileType) const;

    // The templates, the product's extension, MIME types, protocols and capabilities, in order.
    void Apply();
    // Applies (applyOnClose), then notifies the shell (notifyOnClose); only once.
    void Close();

private:
    void Split(const OvString& list, OvStringArray& out) const;

    CAssociationValues values_;
    CTemplateValues templates_;
    CRegistryTarget target_;
    const CFileTypeCatalogue* catalogue_ = nullptr;
    bool catalogueAsked_ = false;
    OvAssociationKeys keys_;
    OvRegistryRoot machine_;
    std::function<void()> notify_;
    bool closed_ = false;

    const CFileTypeCatalogue* Catalogue();
};
