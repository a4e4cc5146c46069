#pragma once
// A package: a description file (".kdp", XML with the root KDPF or the older INI form) that says
// where a component's content lies and what to do with it, and the installation of that content:
// obtained (a local file or a download into the temporary folder), unzipped, installed as a skin
// or left in place as media, each file's commands run in order, and what was put on the machine
// recorded for a later uninstall ("Plugins\Uninstall\<name>", last entry under "0").
// Nothing here talks to the user; every outcome is the boolean result and a log line.

#include "Core/Net/CFileLoader.h"
#include "Core/Text/OvString.h"
#include "Core/Text/OvStringArray.h"

#include <windows.h>

#include <memory>
#include <vector>

class IPluginInstaller;
class OvXmlDocument;

class CInstallPackage {
public:
    // One file of the description and its commands, as written.
    struct FileCommand {
        OvString command;
        OvString parameter;
    };
    struct PackageFile {
        OvString name;     // as written
        bool isUrl = false; // the name is a path or address used unchanged
        std::vector<FileCommand> commands;
    };
    // What a file command works on.
    struct FileState {
        OvString currentPath;   // the source, then the copy after a single-file copy
        OvString initialPath;   // where the file was unpacked or found
        OvString name;          // as written in the description
    };

    static constexpr const wchar_t* kErrorBlockName = L"InstallPackageError";

    CInstallPackage();
    virtual ~CInstallPackage();
    CInstallPackage(const CInstallPackage&) = delete;
    CInstallPackage& operator=(const CInstallPackage&) = delete;

    // Reads the description (downloaded first when the path is an "http://" address); true when
    // the package is usable: actions, a name and a URL.
    bool LoadInfo(const wchar_t* path);
    const OvString& GetPackageName() const { return name_; }

    // Obtains the content and processes it; on failure the shared block "InstallPackageError"
    // holds 1.
    bool Install();
    // Deletes the unpack folder unless the actions hold DONT_CLEANUP or NONE.
    void CleanupUnpackFolder();
    // One file command; the last error says why it failed.
    bool ExecuteFileCommand(FileState& file, const OvString& command, const OvString& parameter);

    // The route of the plug-in commands; without one they fail.
    void SetPluginInstaller(IPluginInstaller* installer) { pluginInstaller_ = installer; }

    const OvStringArray& GetPackageActions() const { return actions_; }
    const OvStringArray& GetUninstallList() const { return uninstallList_; }
    const std::vector<PackageFile>& GetFiles() const { return files_; }
    const OvString& GetDescriptionPath() const { return descriptionPath_; }
    const OvString& GetUrl() const { return url_; }
    const OvString& GetVersion() const { return version_; }
    const OvString& GetUnpackFolder() const { return unpackFolder_; }
    const OvString& GetContentPath() const { return contentPath_; }
    bool IsLocalContent() const { return localContent_; }
    bool IsXmlForm() const { return document_ != nullptr; }
    const OvString& GetLastError() const { return lastError_; }

    // The root keys of the REGISTRY command by name (exact case); any other name is the current
    // user's.
    static HKEY RegistryRoot(const OvString& name);

private:
    bool HasAction(const wchar_t* action) const;
    void ReadXmlForm();
    void ReadIniForm(const OvString& path);
    bool Obtain();
    bool Process();
    bool Unzip(const OvString& target);
    bool MoveSkin(const OvString& target, const OvString& destination);
    bool InstallSkin();
    bool RunFileCommands();
    void CleanupContent();
    void StoreUninstallList();
    bool Copy(FileState& file, const OvString& command, const OvString& parameter);
    void CopyTree(const OvString& source, const OvString& destination);
    bool WriteRegistryValue(const OvString& parameter);
    bool Refuse(const OvString& reason);
    bool SystemFailure(const OvString& what);

    OvStringArray actions_;
    OvStringArray uninstallList_;
    std::vector<PackageFile> files_;
    OvString descriptionPath_;
    OvString name_;
    OvString url_;
    OvString version_;
    OvString workFolder_;
    OvString contentFileName_;
    OvString unpackFolder_;
    OvString contentPath_;
    OvString unzipFolder_;   // the folder of the work folder that UNZIPDIR unpacked into
    bool localContent_ = false;
    std::unique_ptr<OvXmlDocument> document_;
    OvString lastError_ = L"none";
    CFileLoader loader_;
    IPluginInstaller* pluginInstaller_ = nullptr;
};
