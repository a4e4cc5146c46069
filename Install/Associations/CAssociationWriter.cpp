/*
 * Writes the product's file, MIME, protocol and media-application entries into the registry and
 * answers whether a file type belongs to the product. ProductValues gathers the values from the
 * product description, and the constructors bind them to a registry target through keys_, which
 * does the writing, backing up and logging. Apply runs the templates, then the document extension,
 * MIME types, protocols and capabilities, in that order. Close, which the destructor also calls,
 * applies and notifies at most once, each step only when its flag is set. The file-type catalogue
 * is fetched lazily, the first time a step needs it.
 */
#include "Install/Associations/CAssociationWriter.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvErrorText.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvStringArray.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Associations/CProductTemplates.h"
#include "Install/Associations/CResourceFiles.h"
#include "Install/SystemInformation.h"

#include <shlobj.h>
#include <shlwapi.h>

namespace {

// The application's name is appended to this key; the trailing backslash makes that a subkey.
constexpr wchar_t kClientsKey[] = L"Software\\Clients\\Media\\";

// Packs the target's base key, its path for that root and the root's name into the form keys_ and
// machine_ use, so that a test target can redirect every write.
OvRegistryRoot RootOf(const CRegistryTarget& target, CRegistryRoot root)
{
    return {target.Base(root), target.Path(root, OvString()), RegistryRootName(root)};
}

OvString InstallFolder()
{
    OvString folder = GetInstallFolder();
    // A trailing backslash lets callers append file and folder names, as in "C:\Prog" + "Data\\"
    // giving "C:\Prog\Data\". An empty folder stays empty, so FindArt can tell that no
    // installation exists.
    if (!folder.IsEmpty() && !folder.EndsWith(L"\\")) folder += L'\\';
    return folder;
}

// The art files of the installation (the running program's data folder before there is one).
OvString FindArt(const OvString& name)
{
    const OvString install = InstallFolder();
    // The installation's Data folder is searched first; an empty result, or no installation at
    // all, falls back to the search without a folder.
    const OvString found = install.IsEmpty() ? OvString() : CResourceFiles::Find(3, name, install + L"Data\\");
    return found.IsEmpty() ? CResourceFiles::Find(3, name) : found;
}

}  // namespace

CAssociationValues CAssociationWriter::ProductValues()
{
    CAssociationValues values;
    // The OS code is set before the product-info check, so WriteCapabilities can still gate on it
    // when there is no product description.
    values.osCode = OsCode();
    OvProductInfo* info = GetProductInfo();
    // Without product info every other field stays empty, and the later steps skip or log on empty
    // values.
    if (!info) return values;
    values.productKey =
        OvAssociationKeys::MakeProductKey(info->GetName(0), info->GetString(L"/*/Product/Version", L""));
    values.launcherName = info->GetLauncherFileName();
    values.launcherPath = info->GetString(L"/*/Product/LauncherPath", L"");
    // The distribution ships the launcher among the system files it installs.
    if (values.launcherPath.IsEmpty() && !values.launcherName.IsEmpty()) {
        OvString system = GetSystemFolder();
        if (!system.IsEmpty() && !system.EndsWith(L"\\")) system += L'\\';
        // For example, a system folder "C:\Windows\System32" and launcher "Run.exe" give
        // "C:\Windows\System32\Run.exe".
        values.launcherPath = system + values.launcherName;
    }
    values.exePath = InstallFolder() + info->GetMainFileName();
    // WithDot gives the extension its leading ".", as in "kdx" becoming ".kdx".
    values.productExtension = OvAssociationKeys::WithDot(info->GetString(L"/*/Product/DocumentExtension", L""));
    values.applicationName = info->GetName(5);
    values.applicationIcon = FindArt(L"Application.ico");
    values.mimeTypes = info->GetString(L"/*/Product/MimeTypes", L"");
    values.protocols = info->GetString(L"/*/Product/Protocols", L"");
    return values;
}

// The delegating call cannot build the templates, because they need values_.productKey and
// launcherPath. The body fills them in afterwards and clears catalogueAsked_, so the process-wide
// catalogue is fetched on first need rather than left null.
CAssociationWriter::CAssociationWriter()
    : CAssociationWriter(ProductValues(), CTemplateValues(), CRegistryTarget::Machine(), nullptr)
{
    templates_ = CProductTemplates::ProductValues(values_.productKey, values_.launcherPath);
    templates_.findArt = [](const OvString& name) { return FindArt(name); };
    catalogueAsked_ = false;
}

CAssociationWriter::CAssociationWriter(const CAssociationValues& values, const CTemplateValues& templates,
                                       const CRegistryTarget& target, const CFileTypeCatalogue* catalogue)
    : values_(values),
      templates_(templates),
      target_(target),
      catalogue_(catalogue),
      catalogueAsked_(true),
      keys_(values.productKey, values.productExtension)
{
    // Takes back keys_'s form of the extension, so that values_ and keys_ agree on it in every
    // later call.
    values_.productExtension = keys_.ProductExtension();
    // ClassesRoot and CurrentUser go to keys_ for associations; LocalMachine is kept apart in
    // machine_, which only WriteCapabilities uses.
    keys_.SetRoots(RootOf(target_, CRegistryRoot::ClassesRoot), RootOf(target_, CRegistryRoot::CurrentUser));
    machine_ = RootOf(target_, CRegistryRoot::LocalMachine);
    // Every keys_ report is logged under "CAssociationWriter::" plus the operation's name.
    keys_.SetReport([](const wchar_t* operation, const OvString& text) {
        OvLogWrite(OvString(L"CAssociationWriter::") + operation, text);
    });
    // Default notifier, used only by Close when notifyOnClose is set; SetNotifier can replace it.
    notify_ = [] {
        SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
        OvLogWrite(L"CAssociationWriter::Close", L"The shell was told that associations changed");
    };
}

CAssociationWriter::~CAssociationWriter()
{
    // Running Close here means the applyOnClose and notifyOnClose flags still take effect without
    // an explicit Close; closed_ keeps this from running twice.
    Close();
}

const CFileTypeCatalogue* CAssociationWriter::Catalogue()
{
    // The four-argument constructor sets catalogueAsked_, so the catalogue given there, even a
    // null one, is used and the process-wide one never is.
    if (!catalogueAsked_) {
        catalogueAsked_ = true;
        catalogue_ = CFileTypeCatalogue::Get();
    }
    return catalogue_;
}

void CAssociationWriter::Split(const OvString& list, OvStringArray& out) const
{
    OvStringArray parts;
    parts.Split(list, L";");
    out.RemoveAll();
    // Empty parts are skipped, so "a;;b;" gives "a" and "b".
    for (const OvString& part : parts)
        if (!part.IsEmpty()) out.Add(part);
}

bool CAssociationWriter::RegisterMimeType(const OvString& type, const OvString& extension)
{
    // Find gives -1 when there is no "/", so "mpeg" is refused and "audio/mpeg" goes on.
    if (type.Find(L'/') < 0) {
        keys_.Log(L"RegisterMimeType", OvFormat(L"\"%s\" is no MIME type: ignored", type));
        return false;
    }
    OvString ext = extension.IsEmpty() ? values_.productExtension : extension;
    // An empty extension means the product's own; it is stored in lower case, so ".KDX" is written
    // as ".kdx".
    ext.MakeLower();
    const OvString path = L"Mime\\Database\\Content Type\\" + type;
    HKEY key = keys_.CreateKey(keys_.Classes(), path);
    // A key that cannot be created still returns true; only a type without "/" gives false.
    if (!key) return true;
    const OvString shown = keys_.Classes().Shown(path);
    keys_.SetValueWithBackup(key, shown, L"Extension", &ext, true);
    // A null text removes the CLSID value, with a backup.
    keys_.SetValueWithBackup(key, shown, L"CLSID", nullptr, true);
    RegCloseKey(key);
    return true;
}

void CAssociationWriter::AssociateExtension(const OvString& extension, const OvString& progId)
{
    if (extension.IsEmpty()) return;
    // MIME types are registered before the .dat check, so ".dat" still gets them while its ProgID
    // is left alone. A null catalogue skips the MIME step.
    const OvString ext = OvAssociationKeys::WithDot(extension);
    if (const CFileTypeCatalogue* catalogue = Catalogue()) {
        OvStringArray types;
        catalogue->GetMimeTypes(ext, types, false);
        for (const OvString& type : types) RegisterMimeType(type, ext);
    }
    if (ext.EqualsNoCase(L".dat")) return;
    // An empty progId means the ProgID keys_ derives for the extension.
    keys_.AssociateExtension(ext, progId.IsEmpty() ? keys_.GetProgId(ext) : progId);
}

void CAssociationWriter::RegisterProtocol(const OvString& protocol, const OvString& commandSwitch)
{
    const int scheme = protocol.Find(L"://");
    const OvString name = scheme >= 0 ? protocol.Left(scheme) : protocol;
    if (name.IsEmpty()) return;
    const OvString program = values_.launcherPath.IsEmpty() ? values_.exePath : values_.launcherPath;
    // The result is, for example, "C:\P\Run.exe" /Protocol "%L", with the program quoted so that
    // paths holding blanks still work.
    const OvString command = L"\"" + program + L"\" " + commandSwitch + L" \"%L\"";
    const OvString title = L"URL: " + name + L" Protocol";
    const OvString commandPath = name + L"\\shell\\open\\command";
    HKEY key = keys_.CreateKey(keys_.Classes(), name);
    if (!key) return;
    HKEY commandKey = keys_.CreateKey(keys_.Classes(), commandPath);
    // The outer key is already open, so it is closed before the early return.
    if (!commandKey) {
        RegCloseKey(key);
        return;
    }
    OvString current;
    OvString marker;
    OvString currentCommand;
    // All three reads must succeed and match: an empty "URL Protocol" marker, the title and the
    // exact command. Any failed read or difference rewrites all three values.
    const bool inPlace = OvAssociationKeys::ReadString(key, L"URL Protocol", marker) && marker.IsEmpty() &&
                         OvAssociationKeys::ReadString(key, nullptr, current) && current == title &&
                         OvAssociationKeys::ReadString(commandKey, nullptr, currentCommand) && currentCommand == command;
    if (inPlace) {
        keys_.Log(L"RegisterProtocol", OvFormat(L"\"%s\" is in place already", name));
    } else {
        const OvString empty;
        keys_.SetValueWithBackup(key, keys_.Classes().Shown(name), nullptr, &title, true);
        keys_.SetValueWithBackup(key, keys_.Classes().Shown(name), L"URL Protocol", &empty, true);
        keys_.SetValueWithBackup(commandKey, keys_.Classes().Shown(commandPath), nullptr, &command, true);
    }
    RegCloseKey(commandKey);
    RegCloseKey(key);
}

void CAssociationWriter::WriteCapabilities()
{
    const wchar_t* op = L"WriteCapabilities";
    // Outside codes 1008 to 1999 nothing is written under the machine root.
    if (values_.osCode < 1008 || values_.osCode > 1999) {
        keys_.Log(op, OvFormat(L"Windows code %d: no registered application", static_cast<int64_t>(values_.osCode)));
        return;
    }
    const OvString& name = values_.applicationName;
    if (name.IsEmpty()) {
        keys_.Log(op, L"The product has no application name: no registered application");
        return;
    }
    const OvString client = kClientsKey + name;
    const OvString capabilities = client + L"\\Capabilities";
    // Creates the key under machine_ and sets one value without a backup; a key that cannot be
    // created is skipped silently.
    auto write = [&](const OvString& path, const wchar_t* valueName, const OvString& text) {
        if (HKEY key = keys_.CreateKey(machine_, path)) {
            keys_.SetValueWithBackup(key, machine_.Shown(path), valueName, &text, false);
            RegCloseKey(key);
        }
    };
    write(client, nullptr, name);
    write(client + L"\\shell\\open\\command", nullptr, values_.exePath);
    write(client + L"\\DefaultIcon", nullptr, values_.applicationIcon);
    write(capabilities, L"ApplicationName", name);
    write(capabilities, L"ApplicationDescription", name);
    // The old FileAssociations subtree is removed before it is rebuilt, so types no longer handled
    // do not stay listed. A missing subtree is not logged.
    if (HKEY key = keys_.OpenKey(machine_, capabilities, KEY_READ | KEY_WRITE)) {
        const LSTATUS result = SHDeleteKeyW(key, L"FileAssociations");
        if (result == ERROR_SUCCESS)
            keys_.Log(op, machine_.Shown(capabilities + L"\\FileAssociations") + L" deleted");
        else if (result != ERROR_FILE_NOT_FOUND)
            keys_.Log(op, OvFormat(L"%s not deleted: %s", machine_.Shown(capabilities + L"\\FileAssociations"),
                                   OvErrorText(static_cast<DWORD>(result))));
        RegCloseKey(key);
    }
    if (HKEY key = keys_.CreateKey(machine_, capabilities + L"\\FileAssociations")) {
        OvStringArray types;
        // With no catalogue the key is created but stays empty.
        if (const CFileTypeCatalogue* catalogue = Catalogue()) catalogue->GetHandledTypes(types);
        const OvString shown = machine_.Shown(capabilities + L"\\FileAssociations");
        for (const OvString& type : types) {
            // Catalogue types carry no dot, so "mp3" becomes the value ".mp3" holding that
            // extension's ProgID.
            const OvString ext = L"." + type;
            const OvString progId = keys_.GetProgId(ext);
            keys_.SetValueWithBackup(key, shown, ext, &progId, false);
        }
        RegCloseKey(key);
    }
    for (const wchar_t* sub : {L"\\URLAssociations", L"\\MimeAssociations"})
        if (HKEY key = keys_.CreateKey(machine_, capabilities + sub)) RegCloseKey(key);
    // Registered last, pointing at the capabilities path written above.
    write(L"Software\\RegisteredApplications", name, capabilities);
}

bool CAssociationWriter::IsAssociated(const OvString& fileType) const
{
    const bool audio = fileType.EqualsNoCase(L"cdaudiodisc");
    if (audio || fileType.EqualsNoCase(L"dvdvideodisc")) {
        // Without a launcher path no disc command can name it, so the answer is false.
        if (values_.launcherPath.IsEmpty()) return false;
        // Read only: a question does not leave an empty play command behind.
        HKEY key = keys_.OpenKey(keys_.Classes(), audio ? L"AudioCD\\shell\\play\\command" : L"DVD\\shell\\play\\command");
        if (!key) return false;
        OvString command;
        const bool ours = OvAssociationKeys::ReadString(key, nullptr, command) &&
                          command.FindNoCase(values_.launcherPath) >= 0;
        RegCloseKey(key);
        return ours;
    }
    return keys_.IsExtensionAssociated(OvAssociationKeys::WithDot(fileType));
}

void CAssociationWriter::Apply()
{
    OvLogScope scope(L"CAssociationWriter::Apply");
    scope.Log(OvFormat(L"Product key \"%s\", launcher \"%s\", program \"%s\", document extension \"%s\", MIME types "
                       L"\"%s\", protocols \"%s\", Windows code %d, in %s",
                       values_.productKey, values_.launcherPath, values_.exePath, values_.productExtension,
                       values_.mimeTypes, values_.protocols, static_cast<int64_t>(values_.osCode), target_.Describe()));
    std::vector<CRegistryUndo> undo;
    // The templates go first; a refusal is only logged, and the remaining steps still run.
    if (!CRegistryApplier::ApplyTemplate(CProductTemplates::Build(templates_), templates_, L"product registry templates",
                                         target_, undo))
        scope.Log(L"The product registry templates were refused");
    AssociateExtension(values_.productExtension, OvString());
    OvStringArray list;
    Split(values_.mimeTypes, list);
    for (const OvString& type : list) RegisterMimeType(type, OvString());
    // Split clears the list before refilling it, so it can be reused for the protocols.
    Split(values_.protocols, list);
    for (const OvString& protocol : list) RegisterProtocol(protocol, L"/Protocol");
    WriteCapabilities();
}

void CAssociationWriter::Close()
{
    if (closed_) return;
    // closed_ is set before Apply, so the destructor does nothing after an explicit Close, and a
    // failure during Apply cannot lead to a second run.
    closed_ = true;
    if (applyOnClose) Apply();
    if (notifyOnClose && notify_) notify_();
}
