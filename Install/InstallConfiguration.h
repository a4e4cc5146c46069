#pragma once
// The installer's one record of command-line flags, Install.xml values, wizard choices,
// previous-installation findings and copy results. Touched only on the user-interface thread.

#include "Core/Text/OvStringArray.h"

struct InstallConfiguration {
    bool silent = false;
    bool upgrade = false;
    bool express = false;
    bool portable = false;
    bool autoInstallStarted = false;
    bool previousInstallFound = false;
    bool allowDowngrade = true;
    bool noAssociations = false;
    bool noDependencies = false;
    bool noUpgrade = false;
    bool noRun = false;
    bool noDriver = false;
    // Options for unattended deployment: no window at all (implies silent), never restart, show
    // the option list and install nothing.
    bool verySilent = false;
    bool noRestart = false;
    bool showHelp = false;
    // /Dir=: the destination asked for on the command line ("" when none); /Log=: the log file.
    OvString destinationOption;
    OvString logOption;
    // Pieces of the command line that named no option, and the switches of other installer
    // families (/S, /quiet, /qn) taken as /Silent, as written.
    OvStringArray unknownOptions;
    OvStringArray silentAliases;
    bool filesDeferred = false;
    bool shellExtensionCopied = true;
    OvString installDirectory;
    OvString uninstallKeyName;
    OvStringArray supportFolders;
    OvString libraryFolder;
    OvString bundledMediaFolder;
    OvString distributorId;
    OvString installXmlPath;   // the Install.xml read, "" when there was none
    OvStringArray otherInstallFolders;
    // Copy results, filled by the file copy and read by the finish page and the completion at
    // the next logon. deferredFileOperations: "<staged copy>|<destination>" (moved into place by
    // the completion) or "_DELETEFILE|<path>"; deferredRegistrations: "_REGISTERFILE|<path>".
    OvStringArray deferredFileOperations;
    OvStringArray deferredRegistrations;

    // The outcome of the installation stages: a failed step (the installation is incomplete;
    // installFailure says what failed, for the log and the exit code), and the downgrade refusal
    // of the copy page (nothing was copied over a newer or equal installed version).
    bool installFailed = false;
    OvString installFailure;
    bool downgradeRefused = false;

    // Anything left for the restart or for the completion at the next logon.
    bool HasDeferredWork() const
    {
        return filesDeferred || !shellExtensionCopied || deferredFileOperations.GetCount() > 0 ||
               deferredRegistrations.GetCount() > 0;
    }
    // The staged moves ("<staged copy>|<destination>" and "_DELETEFILE|<path>"), in order.
    const OvStringArray& DeferredFileOperations() const { return deferredFileOperations; }
    // The registrations waiting for their files ("_REGISTERFILE|<path>"), in order.
    const OvStringArray& DeferredRegistrations() const { return deferredRegistrations; }

    // The completion's outcome (for the exit code): a restart is needed; the restart was started.
    bool restartRequired = false;
    bool restartStarted = false;
};

// The process's record.
InstallConfiguration& InstallConfig();

// Reads the command line (the arguments joined by blanks) into the record. Always true.
bool ParseCommandLine(const wchar_t* text);
// What the command line made of the record, for the log: "silent 1, upgrade 0, no associations 0,
// no dependencies 0, no upgrade 0, no driver 0, no run 1, very silent 0, no restart 0, help 0;
// distributor id <id or (none)>; destination <folder or (default)>; log <file or (default)>".
OvString DescribeCommandLineOptions(const InstallConfiguration& config);
// The value of the last /Log= option of the command line, or empty text; read before the tools
// library (which writes the log) is loaded.
OvString FindLogOption(const wchar_t* text);
// Reads the distribution's settings (the installer's "Support\\" and "Library\\" folders, then
// Install.xml beside the installer or one folder above it) into the record. Always true.
bool ReadInstallXml();
// The first support folder joined with relativeName; with mustExist, the first such file that
// exists, or empty text when none does.
OvString FindSupportFile(const wchar_t* relativeName, bool mustExist);
// Every file with the extension in the support folders and their subfolders, folder by folder;
// each file once, also when one support folder lies inside another.
OvStringArray FindSupportFiles(const wchar_t* extension);

// The installer's own folder (the distribution's root), with a trailing backslash.
OvString GetInstallerFolder();

// For tests: the folder taken as the installer's own; empty text goes back to the program's folder.
void SetInstallerFolderOverride(const wchar_t* folder);
