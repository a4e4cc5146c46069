/*
 * Reads a package description, obtains its content and carries out the commands of its files,
 * recording what was installed for a later uninstall. LoadInfo reads the description (downloading
 * it first from an http address) in XML form when it parses as XML and in INI form otherwise,
 * filling the actions, name, URL, version and file entries. Install then runs Obtain, which
 * downloads or locates the content, and Process, which chooses the unpacking route from the
 * actions and runs each file's commands in order. Copied files, created folders, the plug-in
 * version value and the plug-in installer's additions collect in uninstallList_, and they are
 * stored in the product settings only after every command has succeeded. A failure leaves its
 * reason in lastError_, and Install raises a flag in a shared memory block.
 */
#include "Install/Packages/CInstallPackage.h"

#include "Core/Files/DirectoryEnumerator.h"
#include "Core/Files/OvFileSystem.h"
#include "Core/Files/OvMoveCopyDirectory.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Runtime/OvSharedMemory.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvPathText.h"
#include "Core/Text/OvStringFormat.h"
#include "Core/Xml/OvXmlDocument.h"
#include "Install/Engine/CInternetHelper.h"
#include "Install/Engine/ComponentRegistration.h"
#include "Install/Engine/ProcessRunner.h"
#include "Install/Engine/ProductSettings.h"
#include "Install/Engine/RegistryWriter.h"
#include "Install/InstallTexts.h"
#include "Install/Packages/CAHCommandLine.h"
#include "Install/Packages/IPluginInstaller.h"

namespace {

constexpr const wchar_t* kCommandScope = L"CInstallPackage::ExecuteFileCommand";
constexpr int kIniBufferSize = 512;

OvString ReadIniValue(const OvString& path, const wchar_t* section, const wchar_t* key)
{
    wchar_t buffer[kIniBufferSize] = {};
    // At most 511 characters plus the terminator are read; a missing key gives an empty string,
    // which the readers take as the end of a list.
    GetPrivateProfileStringW(section, key, L"", buffer, kIniBufferSize, path);
    return OvString(buffer);
}

// "2.0", "2" and "20" (every '.' removed: the decimal number 20 or 2).
bool IsAcceptedVersion(const OvString& version)
{
    OvString digits = version;
    digits.Replace(L".", L"");
    // More than nine digits are refused before _wtoi, so the number always fits in an int.
    // Example: "2.0" gives "20" (accepted) and "2.0.0" gives "200" (refused).
    if (digits.IsEmpty() || digits.Length() > 9) return false;
    for (int i = 0; i < digits.Length(); ++i)
        if (digits[i] < L'0' || digits[i] > L'9') return false;
    const int number = _wtoi(digits);
    return number == 20 || number == 2;
}

// A name that can stand as one folder step under the work, skins and visualisation folders.
bool IsPlainFolderName(const OvString& name)
{
    // A contained relative path with no slash of either kind and no wildcard is a single folder
    // step; the name is appended directly to folder paths and settings keys later on.
    return IsContainedRelativePath(name) && name.Find(L'\\') < 0 && name.Find(L'/') < 0 && name.Find(L'*') < 0 &&
           name.Find(L'?') < 0;
}

OvString TextAfterLastSlash(const OvString& text)
{
    const int slash = text.ReverseFind(L'/');
    return slash < 0 ? text : text.Mid(slash + 1);
}

void SetErrorFlag()
{
    // Kept open for the life of the process, so that whoever watches the block finds the flag.
    static OvSharedMemory block;
    // The block is opened once per process, and later calls write into the block that is already
    // open; the volatile store keeps the write from being optimised away.
    if (block.IsOpen() || block.Open(CInstallPackage::kErrorBlockName, sizeof(DWORD)))
        *static_cast<volatile DWORD*>(block.Data()) = 1;
    else
        OvLogReport(L"CInstallPackage::Install", L"The block %s could not be opened: %s",
                    CInstallPackage::kErrorBlockName, SystemErrorText(GetLastError()));
}

}  // namespace

CInstallPackage::CInstallPackage() = default;

CInstallPackage::~CInstallPackage() = default;

bool CInstallPackage::HasAction(const wchar_t* action) const
{
    return actions_.FindInArray(action, false) >= 0;
}

HKEY CInstallPackage::RegistryRoot(const OvString& name)
{
    // Any name not in this list, an empty one included, gives HKEY_CURRENT_USER.
    if (name.Equals(L"HKEY_LOCAL_MACHINE")) return HKEY_LOCAL_MACHINE;
    if (name.Equals(L"HKEY_CLASSES_ROOT")) return HKEY_CLASSES_ROOT;
    if (name.Equals(L"HKEY_USERS")) return HKEY_USERS;
    if (name.Equals(L"HKEY_CURRENT_CONFIG")) return HKEY_CURRENT_CONFIG;
    return HKEY_CURRENT_USER;
}

bool CInstallPackage::Refuse(const OvString& reason)
{
    // Always returns false, so callers can write "return Refuse(...)" or "ok = Refuse(...)".
    lastError_ = reason;
    return false;
}

bool CInstallPackage::SystemFailure(const OvString& what)
{
    // GetLastError is read first, before formatting can overwrite the error.
    const DWORD error = ::GetLastError();
    lastError_ = OvFormat(L"%s: %s", what, SystemErrorText(error));
    return false;
}

// ---- The description ------------------------------------------------------------------------

bool CInstallPackage::LoadInfo(const wchar_t* pathText)
{
    OvLogScope scope(L"CInstallPackage::LoadInfo");
    OvString path(pathText);
    // Only http addresses are downloaded; anything else is used as a local path.
    if (path.StartsWithNoCase(L"http://")) {
        CInternetHelper helper;
        helper.SetTitle(TranslateText(kTitleInstallPackage));
        OvString local;
        const int result = helper.Download(path, local, 1);
        if (result != CInternetHelper::kDownloaded) {
            scope.Log(OvFormat(L"The description %s could not be downloaded (%d)", path, static_cast<int64_t>(result)));
            return false;
        }
        scope.Log(OvFormat(L"The description %s was downloaded to %s", path, local));
        path = local;
    }
    // The action and file lists are cleared so that entries of an earlier description are not
    // kept.
    descriptionPath_ = GetFullPath(path);
    actions_.RemoveAll();
    files_.clear();

    document_ = std::make_unique<OvXmlDocument>();
    // A file that does not load as XML is read as an INI file; a null document_ then marks the INI
    // form for the log below.
    if (document_->LoadFile(descriptionPath_)) {
        if (!document_->FindElement(L"/KDPF")) {
            document_.reset();
            scope.Log(OvFormat(L"%s: the root element is not KDPF; not a package", descriptionPath_));
            return false;
        }
        const OvString version = document_->GetAttribute(document_->GetCurrentElement(), L"version");
        if (!IsAcceptedVersion(version)) {
            scope.Log(OvFormat(L"%s: version \"%s\" is not 2.0; not read", descriptionPath_, version));
            return false;
        }
        ReadXmlForm();
    } else {
        document_.reset();
        ReadIniForm(descriptionPath_);
    }
    // A usable description needs at least one action, a name and a URL; file entries are optional.
    const bool usable = !actions_.IsEmpty() && !name_.IsEmpty() && !url_.IsEmpty();
    scope.Log(OvFormat(L"%s (%s form): name \"%s\", URL \"%s\", version \"%s\", actions \"%s\", %d files: %s",
                       descriptionPath_, document_ ? L"XML" : L"INI", name_, url_, version_, actions_.Join(L"|"),
                       static_cast<int64_t>(files_.size()), usable ? L"usable" : L"not usable"));
    return usable;
}

void CInstallPackage::ReadXmlForm()
{
    OvXmlDocument& doc = *document_;
    OvStringArray actions;
    // Example: the Action text "UNZIPDIR | DONT_CLEANUP" gives the actions "UNZIPDIR" and
    // "DONT_CLEANUP" after trimming.
    actions.Split(doc.GetTextAtPath(L"/*/Package/Action"), L"|");
    for (OvString action : actions) actions_.Add(action.Trim());
    name_ = doc.GetTextAtPath(L"/*/Package/Name");
    url_ = doc.GetTextAtPath(L"/*/Package/URL");
    version_ = doc.GetTextAtPath(L"/*/Package/Version");

    if (!doc.FindElement(L"/*/Actions")) return;
    // restart is true only on the first call, so the search starts at the first FileEntry and then
    // moves on; each EnterElement is matched by a LeaveElement so the search resumes at the right
    // level.
    for (bool restart = true; doc.FindChildElement(L"FileEntry", restart); restart = false) {
        if (!doc.EnterElement()) break;
        PackageFile file;
        file.name = doc.GetChildText(L"File");
        // A FileType of "URL" in any case marks an address; anything else marks a file inside the
        // unpack folder.
        file.isUrl = doc.GetChildText(L"FileType").EqualsNoCase(L"URL");
        for (bool first = true; doc.FindChildElement(L"Action", first); first = false) {
            if (!doc.EnterElement()) break;
            FileCommand command;
            command.command = doc.GetChildText(L"Command");
            command.parameter = doc.GetChildText(L"Param");
            file.commands.push_back(command);
            doc.LeaveElement();
        }
        files_.push_back(file);
        doc.LeaveElement();
    }
}

void CInstallPackage::ReadIniForm(const OvString& path)
{
    OvStringArray actions;
    actions.Split(ReadIniValue(path, L"Package", L"Action"), L"|");
    for (OvString action : actions) actions_.Add(action.Trim());
    // ActionOpt adds one more action, taken whole, without splitting or trimming.
    const OvString optional = ReadIniValue(path, L"Package", L"ActionOpt");
    if (!optional.IsEmpty()) actions_.Add(optional);
    name_ = ReadIniValue(path, L"Package", L"Name");
    url_ = ReadIniValue(path, L"Package", L"Url");
    version_ = ReadIniValue(path, L"Package", L"Version");

    // File1, File2 and so on are read up to the first missing or empty key, so a gap ends the
    // list.
    for (int index = 1;; ++index) {
        const OvString key = OvFormat(L"File%d", static_cast<int64_t>(index));
        const OvString value = ReadIniValue(path, L"Action", key);
        if (value.IsEmpty()) break;
        PackageFile file;
        file.isUrl = value.StartsWith(L"URL");
        file.name = file.isUrl ? value.Mid(4) : value;
        for (int count = 1;; ++count) {
            // Example: for File2 the commands are File2Action1, File2Action2 and so on, up to the
            // first missing one.
            const OvString text = ReadIniValue(path, L"Action", OvFormat(L"%sAction%d", key, static_cast<int64_t>(count)));
            if (text.IsEmpty()) break;
            FileCommand command;
            const int blank = text.Find(L' ');
            command.command = blank < 0 ? text : text.Left(blank);
            // The text before the first blank is the command and the rest is the parameter;
            // "COPY_PLUGINDIR" on its own gives an empty parameter.
            command.parameter = blank < 0 ? OvString() : text.Mid(blank + 1);
            file.commands.push_back(command);
        }
        files_.push_back(file);
    }
}

// ---- Installation ---------------------------------------------------------------------------

bool CInstallPackage::Install()
{
    OvLogScope scope(L"CInstallPackage::Install");
    // Reset so the log shows "none" when no step refused.
    lastError_ = L"none";
    uninstallList_.RemoveAll();
    workFolder_ = GetTempFolder();
    bool ok = false;
    // The name is checked before any work because it is joined into the work, skins and
    // visualisation paths and into settings keys.
    if (!IsPlainFolderName(name_)) {
        Refuse(OvFormat(L"the package name \"%s\" cannot stand as a folder name", name_));
    } else if (workFolder_.IsEmpty()) {
        Refuse(L"there is no temporary folder");
    } else {
        ok = Obtain() && Process();
    }
    scope.Log(OvFormat(L"Package \"%s\": %s", name_, ok ? OvString(L"installed") : L"failed: " + lastError_));
    // The shared flag is raised on every failure, the early refusals above included.
    if (!ok) SetErrorFlag();
    return ok;
}

bool CInstallPackage::Obtain()
{
    const wchar_t* scope = L"CInstallPackage::Install";
    if (url_.Find(L'/') >= 0 && !descriptionPath_.IsEmpty() && url_.Right(3).EqualsNoCase(L"zip")) {
        const OvString local = GetFolderOfPath(descriptionPath_) + TextAfterLastSlash(url_);
        if (FileExists(local)) {
            OvLogReport(scope, L"%s lies beside the description: used instead of %s", local, url_);
            url_ = local;
        }
    }
    if (url_.StartsWithNoCase(L"http://") || url_.StartsWithNoCase(L"ftp://")) {
        contentFileName_ = TextAfterLastSlash(url_);
        const int length = contentFileName_.Length();
        // The extension is the last three characters when a '.' stands fourth from the end
        // ("x.zip" gives "zip"); otherwise it is "tmp", so a four-letter extension also becomes
        // "tmp".
        const OvString extension = length >= 4 && contentFileName_[length - 4] == L'.' ? contentFileName_.Right(3)
                                                                                        : OvString(L"tmp");
        const OvString target = MakeTemporaryFileName(workFolder_, true, L"InstallPackage." + extension);
        loader_.SetWaitTitle(name_);
        loader_.SetWaitText(TranslateText(kTextPackageWorking));
        loader_.SetShowWaitMessage(true);
        OvFileLocation destination(target);
        destination.SetPlainPath(target);
        OvFileLocation source(url_);
        source.SetPlainPath(url_);
        if (!loader_.DownloadToFile(source, destination, CFileLoader::kPlain)) {
            // The file is deleted first, so the log can tell whether a partial download remained.
            OvDeleteFile(target);
            OvLogReport(scope, L"Download of %s to %s failed (status %s); %s", url_, target, loader_.GetStatusCode(),
                        FileExists(target) ? L"the partial file could not be deleted" : L"no file left");
            return Refuse(OvFormat(L"the download of %s failed", url_));
        }
        contentPath_ = target;
        unpackFolder_ = GetFolderOfPath(target);
        localContent_ = false;
        OvLogReport(scope, L"Downloaded %s to %s (%d bytes)", url_, target, GetLocalFileSize(target));
        return true;
    }
    // A URL without a backslash is taken relative to the description's folder.
    if (url_.Find(L'\\') < 0) url_ = GetFolderOfPath(descriptionPath_) + url_;
    contentPath_ = url_;
    localContent_ = true;
    // The files of local content are taken from beside it.
    unpackFolder_ = GetFolderOfPath(contentPath_);
    OvLogReport(scope, L"Local content %s", contentPath_);
    return true;
}

bool CInstallPackage::Process()
{
    const wchar_t* scope = L"CInstallPackage::Install";
    // The first matching action decides, so the order of these tests sets the priority when a
    // package gives several.
    if (HasAction(L"UNZIPDIR")) {
        // The target is the work folder plus the package name, so each package unzips into its own
        // folder, and Unzip empties that folder first.
        const OvString target = EnsureTrailingBackslash(GetFullPath(workFolder_ + name_ + L"\\"));
        bool ok = Unzip(target);
        if (ok) {
            // unzipFolder_ is set only on this route, which is how CleanupUnpackFolder knows that
            // there is a work-folder copy to remove.
            unpackFolder_ = unzipFolder_ = target;
            ok = RunFileCommands();
        }
        // Downloaded content is cleaned up whether or not the commands succeeded.
        CleanupContent();
        return ok;
    }
    if (HasAction(L"INSTALLSKIN") || HasAction(L"INSTALLMINISKIN")) {
        const bool ok = InstallSkin() && RunFileCommands();
        CleanupContent();
        return ok;
    }
    if (HasAction(L"INSTALLMEDIA") || HasAction(L"PREVIEWMEDIA")) {
        // No CleanupContent here: media content stays where Obtain put it.
        OvLogReport(scope, L"Media package: the content stays at %s", contentPath_);
        return RunFileCommands();
    }
    if (HasAction(L"NONE")) {
        unpackFolder_ = GetFolderOfPath(descriptionPath_);
        return RunFileCommands();
    }
    CleanupContent();
    return Refuse(OvFormat(L"none of the actions \"%s\" says how to install the content", actions_.Join(L"|")));
}

bool CInstallPackage::Unzip(const OvString& target)
{
    // Earlier contents of the target are removed, so the folder holds only this archive.
    DeleteDirectory(target, nullptr, nullptr);
    IOvTools* tools = GetToolsInterface(false);
    IOvArchiveService* archives = tools ? tools->GetArchives() : nullptr;
    if (!archives) return Refuse(L"the tools library's archive service is not available");
    // SAVE_DIR_STRUCT decides whether the archive's folders are kept or its files are extracted
    // flat.
    const bool keepFolders = HasAction(L"SAVE_DIR_STRUCT");
    if (!archives->ExtractZip(contentPath_, target, keepFolders))
        return Refuse(OvFormat(L"%s could not be unzipped into %s", contentPath_, target));
    OvLogReport(L"CInstallPackage::Install", L"Unzipped %s into %s%s", contentPath_, target,
                keepFolders ? L" with its folders" : L"");
    return true;
}

bool CInstallPackage::MoveSkin(const OvString& target, const OvString& destination)
{
    // The destination is emptied and removed so that the move can take its name.
    DeleteDirectory(destination, nullptr, nullptr);
    RemoveDirectoryW(WithLongPathPrefix(destination));
    // Left(Length-1) drops the trailing backslash the callers give; the destination's parent
    // folder is created first.
    CreateDirectoryPath(GetFolderOfPath(destination.Left(destination.Length() - 1)), false);
    // A rename is tried first, with MOVEFILE_COPY_ALLOWED also letting it cross volumes; the
    // directory copy is the fallback.
    if (MoveFileExW(WithLongPathPrefix(target.Left(target.Length() - 1)),
                    WithLongPathPrefix(destination.Left(destination.Length() - 1)), MOVEFILE_COPY_ALLOWED))
        return true;
    OvMoveCopyDirectory move;
    move.Add(target, destination, true);
    if (!move.Run(true)) return false;
    RemoveDirectoryW(WithLongPathPrefix(target));
    return true;
}

bool CInstallPackage::InstallSkin()
{
    const wchar_t* scope = L"CInstallPackage::Install";
    if (GetInstallFolder().IsEmpty()) return Refuse(L"there is no install folder for the skin");
    // Every skin is first unzipped into the mini-view skins folder; the root tag of its main.xml
    // decides whether it moves on.
    const OvString target = GetMiniViewSkinsFolder() + name_ + L"\\";
    if (!Unzip(target)) return false;
    unpackFolder_ = target;
    OvXmlDocument skin;
    OvString root;
    if (skin.LoadFile(target + L"main.xml") && skin.FindElement(L"/*")) root = skin.GetTagName();
    OvString destination;
    // KDMS goes to the standard-view skins folder and KDFS to the lounge-view one; any other root,
    // or a main.xml that is missing or unreadable, leaves the skin where it is.
    if (root.EqualsNoCase(L"KDMS"))
        destination = OvFormat(L"%s%s\\", GetStandardViewSkinsFolder(), name_);
    else if (root.EqualsNoCase(L"KDFS"))
        destination = OvFormat(L"%s%s\\", GetLoungeViewSkinsFolder(), name_);
    if (destination.IsEmpty()) {
        OvLogReport(scope, L"Skin \"%s\" (main.xml root \"%s\") stays in %s", name_, root, target);
    } else if (MoveSkin(target, destination)) {
        unpackFolder_ = destination;
        OvLogReport(scope, L"Skin \"%s\" (main.xml root %s) moved to %s", name_, root, destination);
    } else {
        OvLogReport(scope, L"Skin \"%s\" could not be moved to %s (%s); it stays in %s", name_, destination,
                    SystemErrorText(::GetLastError()), target);
    }
    // A failed move is logged and is not a failure; unpackFolder_ then stays the mini-view folder,
    // so the file commands run there.
    return true;
}

bool CInstallPackage::RunFileCommands()
{
    const wchar_t* scope = L"CInstallPackage::Install";
    for (size_t index = 0; index < files_.size(); ++index) {
        const PackageFile& entry = files_[index];
        FileState file;
        file.name = entry.name;
        // A relative name that climbs out of the unpack folder is refused; URL entries are taken
        // as they stand.
        if (!entry.isUrl && !IsContainedRelativePath(entry.name)) {
            lastError_ = OvFormat(L"the file name \"%s\" leaves the unpack folder", entry.name);
            OvLogReport(scope, L"File %d \"%s\" refused: %s", static_cast<int64_t>(index + 1), entry.name, lastError_);
            return false;
        }
        // currentPath follows the file as COPY_ commands move it, while initialPath stays put for
        // DELETE_ORIGINAL.
        file.initialPath = entry.isUrl ? entry.name : unpackFolder_ + entry.name;
        file.currentPath = file.initialPath;
        for (size_t c = 0; c < entry.commands.size(); ++c) {
            const FileCommand& command = entry.commands[c];
            // The first failing command ends the package; what earlier commands did remains in
            // place, and no uninstall record is stored.
            if (!ExecuteFileCommand(file, command.command, command.parameter)) {
                OvLogReport(scope, L"Command %d of file %d (%s %s on %s) failed; the package stops here and no "
                                   L"uninstall record is written",
                            static_cast<int64_t>(c + 1), static_cast<int64_t>(index + 1), command.command,
                            command.parameter, entry.name);
                return false;
            }
        }
    }
    // The version is written under Plugins with the package name as value, and the full key path
    // goes into the list with a "V" prefix.
    if (!version_.IsEmpty()) {
        CProductSettings settings(scope);
        if (settings.SetString(L"Plugins", name_, version_))
            uninstallList_.Add(L"V" + CProductSettings::KeyPath() + L"\\Plugins\\" + name_);
    }
    if (!uninstallList_.IsEmpty()) StoreUninstallList();
    return true;
}

void CInstallPackage::StoreUninstallList()
{
    CProductSettings settings(L"CInstallPackage::Install");
    // The record is this installation's list alone: values of an earlier, longer one go first.
    settings.DeleteSubKey(L"Plugins\\Uninstall", name_);
    const OvString section = L"Plugins\\Uninstall\\" + name_;
    const int count = uninstallList_.GetCount();
    // Stored in reverse order, so value "0" is the last thing installed. Example: the list [Fa,
    // Db\, Fb\c] is stored as 0=Fb\c, 1=Db\, 2=Fa.
    for (int i = 0; i < count; ++i)
        settings.SetString(section, OvFormat(L"%d", static_cast<int64_t>(i)), uninstallList_[count - 1 - i]);
}

void CInstallPackage::CleanupContent()
{
    // Only downloaded content is deleted; local content is left where it lies, and DONT_CLEANUP
    // keeps downloads too.
    if (localContent_ || HasAction(L"DONT_CLEANUP") || contentPath_.IsEmpty()) return;
    const bool deleted = OvDeleteFile(contentPath_);
    OvLogReport(L"CInstallPackage::Install", L"Downloaded content %s %s", contentPath_,
                deleted ? OvString(L"deleted") : L"not deleted: " + SystemErrorText(::GetLastError()));
}

void CInstallPackage::CleanupUnpackFolder()
{
    // Only the folder that this package unpacked into the work folder: after a folder copy the
    // unpack folder is the destination, and a skin's is the installed skin.
    if (unzipFolder_.IsEmpty() || HasAction(L"DONT_CLEANUP") || HasAction(L"NONE")) return;
    DeleteDirectory(unzipFolder_, nullptr, nullptr);
    // RemoveDirectoryW removes the folder once DeleteDirectory has emptied it, and the log then
    // checks whether it is gone.
    RemoveDirectoryW(WithLongPathPrefix(unzipFolder_));
    OvLogReport(L"CInstallPackage::CleanupUnpackFolder", L"%s %s", unzipFolder_,
                DirectoryExists(unzipFolder_) ? L"could not be removed" : L"removed");
}

// ---- File commands --------------------------------------------------------------------------

bool CInstallPackage::ExecuteFileCommand(FileState& file, const OvString& command, const OvString& parameter)
{
    lastError_ = L"none";
    // Taken before the command runs, so the log names the path the command worked on even after a
    // copy has moved currentPath.
    const OvString target = file.currentPath;
    bool ok = true;
    if (command.StartsWith(L"COPY_")) {
        ok = Copy(file, command, parameter);
    } else if (command.Equals(L"DELETE")) {
        // A DELETE that fails is logged and ignored, and a file that is already gone counts as
        // deleted.
        if (!file.currentPath.IsEmpty() && !OvDeleteFile(file.currentPath) && FileExists(file.currentPath))
            OvLogReport(kCommandScope, L"%s was not deleted (%s); ignored", file.currentPath,
                        SystemErrorText(::GetLastError()));
    } else if (command.Equals(L"DELETE_ORIGINAL")) {
        // Succeeds when the original file is deleted or is already absent; otherwise the system
        // error becomes lastError_.
        ok = OvDeleteFile(file.initialPath) || !FileExists(file.initialPath) ||
             SystemFailure(L"cannot delete " + file.initialPath);
    } else if (command.Equals(L"DELETE_DIRECTORY")) {
        const OvString install = GetInstallFolder();
        // The parameter must be a relative path inside the install folder; the folder is then
        // deleted there, without checking the result.
        if (!IsContainedRelativePath(parameter))
            ok = Refuse(L"the folder must lie inside the install folder (not empty, absolute or climbing)");
        else if (install.IsEmpty())
            ok = Refuse(L"there is no install folder");
        else
            DeleteDirectory(install + parameter, nullptr, nullptr);
    } else if (command.Equals(L"REGISTER")) {
        // In-process registration comes first; the plug-in installer is tried only when it fails.
        if (RegisterInProcess(file.currentPath)) {
        } else if (!pluginInstaller_) {
            ok = Refuse(L"DllRegisterServer failed and no plug-in installer is available for the remote-control route");
        } else if (!pluginInstaller_->RegisterGirderPlugin(file.currentPath)) {
            ok = Refuse(L"neither DllRegisterServer nor the remote-control registration succeeded");
        }
    } else if (command.Equals(L"RUN") || command.Equals(L"EXECUTE")) {
        // The parameter DONTWAIT starts the program without waiting; any other parameter is passed
        // to the program, and the call waits for it to end.
        if (parameter.Equals(L"DONTWAIT"))
            ok = RunProgram(file.currentPath, nullptr, true, false, false, nullptr, NORMAL_PRIORITY_CLASS, false, 0);
        else
            ok = RunProgramAndWait(file.currentPath, parameter, true, false, nullptr, NORMAL_PRIORITY_CLASS, false, 0);
        if (!ok) Refuse(L"the program did not start or did not end by itself");
    } else if (command.Equals(L"INSTALL")) {
        // The companion program receives "/Q /Install" followed by the file's path.
        ok = RunPackageInstaller(L"/Q /Install " + file.currentPath) ||
             Refuse(L"the companion program did not start or did not end by itself");
    } else if (command.Equals(L"REG_WA_IN") || command.Equals(L"REG_WA_DSP") || command.Equals(L"REG_WA_VIS") ||
               command.Equals(L"REG_WA_PLUGIN") || command.Equals(L"REG_PLUGIN")) {
        // All five plug-in commands take the same route, and the plug-in installer can add its own
        // entries to uninstallList_.
        if (!pluginInstaller_)
            ok = Refuse(L"no plug-in installer is available");
        else if (!pluginInstaller_->InstallPlugin(file.currentPath, name_, uninstallList_))
            ok = Refuse(L"the plug-in installer refused the module");
    } else if (command.Equals(L"REGISTRY")) {
        ok = WriteRegistryValue(parameter);
    } else if (command.Equals(L"UPDATE_SERVICELIST")) {
        // The command is sent only when a window of the product's class exists, so no product is
        // started just for this.
        if (FindWindowW(CAHCommandLine::kWindowClass, nullptr)) {
            const bool sent = CAHCommandLine::Execute(L"/ServiceUpdate");
            OvLogReport(kCommandScope, L"/ServiceUpdate %s the running product", sent ? L"sent to" : L"not sent to");
        } else {
            OvLogReport(kCommandScope, L"The product is not running: no service list update");
        }
    }
    // CLOSE_AH, START_AH, RESTART_AH and unknown commands do nothing (the installer hosts the package).
    OvLogReport(kCommandScope, L"%s \"%s\" on %s: %s", command, parameter, target,
                ok ? OvString(L"done") : L"failed: " + lastError_);
    return ok;
}

bool CInstallPackage::Copy(FileState& file, const OvString& command, const OvString& parameter)
{
    const OvString install = GetInstallFolder();
    // Copies to the system or Windows folder need no install folder.
    if (install.IsEmpty() && !command.Equals(L"COPY_SYSDIR") && !command.Equals(L"COPY_WINDIR"))
        return Refuse(L"there is no install folder");
    OvString destination;
    if (command.Equals(L"COPY_PLUGINDIR")) {
        destination = install + L"Plugins\\";
    } else if (command.Equals(L"COPY_HELPDIR")) {
        destination = install + L"Help\\";
    } else if (command.Equals(L"COPY_VISUALIZATIONS")) {
        destination = install + L"Visualizations\\" + name_ + L"\\";
    } else if (command.Equals(L"COPY_TRACKINFOS")) {
        destination = install + L"Visualizations\\Track Info\\" + name_ + L"\\";
    } else if (command.Equals(L"COPY_VISSTUDIO")) {
        destination = install + L"Visualizations\\Vis Studio\\";
    } else if (command.Equals(L"COPY_VISSCRIPTS")) {
        destination = install + L"Visualizations\\Vis Studio\\" + name_ + L"\\";
    } else if (command.Equals(L"COPY_SYSDIR")) {
        destination = GetSystemFolder();
    } else if (command.Equals(L"COPY_WINDIR")) {
        destination = GetWindowsFolder();
    } else if (command.Equals(L"COPY_DIRECTORY")) {
        if (!parameter.IsEmpty() && !IsContainedRelativePath(parameter))
            return Refuse(L"the folder must lie inside the install folder (not absolute or climbing)");
        OvString folder = parameter;
        // Example: "Skins\Lounge View\Dark" becomes "FullSkins\Dark"; an empty parameter copies
        // into the install folder itself.
        folder.Replace(L"Skins\\Lounge View", L"FullSkins", false);
        destination = install + folder;
    } else {
        destination = install;
    }
    destination = EnsureTrailingBackslash(destination);
    if (!CreateDirectoryPath(destination, false)) return SystemFailure(L"cannot create " + destination);

    // The name "*.*" copies the whole unpack folder; any other name copies that one file.
    if (!file.name.EqualsNoCase(L"*.*")) {
        if (!IsContainedRelativePath(file.name)) return Refuse(L"the file name would leave the destination folder");
        const OvString copy = OvFormat(L"%s%s", destination, file.name);
        if (!CopyFileW(WithLongPathPrefix(file.currentPath), WithLongPathPrefix(copy), FALSE))
            return SystemFailure(OvFormat(L"cannot copy to %s", copy));
        // Normal attributes are set on the copy, which clears a read-only flag that came from the
        // source.
        SetFileAttributesW(WithLongPathPrefix(copy), FILE_ATTRIBUTE_NORMAL);
        file.currentPath = copy;
        uninstallList_.Add(L"F" + copy);
        return true;
    }
    CopyTree(unpackFolder_, destination);
    // Later commands of the package see the destination as their unpack folder.
    unpackFolder_ = destination;
    return true;
}

void CInstallPackage::CopyTree(const OvString& source, const OvString& destination)
{
    // The entries are taken before anything is copied, and the destination itself is never a
    // source: a destination inside the source would otherwise be copied into itself.
    struct Item {
        OvString name;
        bool folder;
    };
    std::vector<Item> items;
    DirectoryEnumerator entries;
    for (bool more = entries.Start(source); more; more = entries.Next()) {
        OvString name(entries.FindData().cFileName);
        items.push_back({name, entries.IsFolder()});
    }
    for (const Item& item : items) {
        const OvString from = source + item.name;
        const OvString to = destination + item.name;
        if (item.folder) {
            // Skips the subfolder that is the destination itself, comparing full paths with a
            // trailing backslash and ignoring case.
            if (EnsureTrailingBackslash(GetFullPath(from)).EqualsNoCase(EnsureTrailingBackslash(GetFullPath(destination))))
                continue;
            // A failed folder creation is logged and the copy goes on; the folder is still
            // recorded for uninstall.
            if (!CreateDirectoryPath(to + L"\\", false))
                OvLogReport(kCommandScope, L"Cannot create %s\\: %s", to, SystemErrorText(::GetLastError()));
            uninstallList_.Add(L"D" + to + L"\\");
            CopyTree(from + L"\\", to + L"\\");
        } else if (CopyFileW(WithLongPathPrefix(from), WithLongPathPrefix(to), FALSE)) {
            SetFileAttributesW(WithLongPathPrefix(to), FILE_ATTRIBUTE_NORMAL);
            uninstallList_.Add(L"F" + to);
        } else {
            // Failed file copies are only logged, so Copy reports success even when some files
            // were not copied.
            OvLogReport(kCommandScope, L"Cannot copy %s to %s: %s", from, to, SystemErrorText(::GetLastError()));
        }
    }
}

bool CInstallPackage::WriteRegistryValue(const OvString& parameterText)
{
    OvString parameter = parameterText;
    OvProductInfo* product = GetProductInfo();
    // [NameWithVersion] becomes the product's name form 1, or nothing when there is no product
    // description.
    parameter.Replace(L"[NameWithVersion]", product ? product->GetName(1) : OvString());
    OvStringArray fields;
    // The fields are root|key|value name|data. Example:
    // "HKEY_LOCAL_MACHINE|Software\X|Path|[PROGRAMPATH]\a.dll" writes the install folder followed
    // by \a.dll.
    fields.Split(parameter, L"|");
    if (fields.GetCount() < 4) {
        OvLogReport(kCommandScope, L"\"%s\" has fewer than four fields: nothing written", parameter);
        // A parameter with too few fields is logged and counts as success.
        return true;
    }
    OvString install = GetInstallFolder();
    // The trailing backslash is dropped so that "[PROGRAMPATH]\file" gives a single backslash.
    if (install.EndsWith(L"\\")) install = install.Left(install.Length() - 1);
    OvString data = fields[3];
    data.Replace(L"[PROGRAMPATH]", install);
    data.Replace(L"<PROGRAMPATH>", install);
    CRegistryWriter writer(kCommandScope);
    if (writer.Create(RegistryRoot(fields[0]), fields[1]) && writer.SetString(fields[2], data)) return true;
    return Refuse(OvFormat(L"cannot write %s\\%s\\%s (the line before says why)", fields[0], fields[1], fields[2]));
}
