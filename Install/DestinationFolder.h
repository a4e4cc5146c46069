#pragma once
// The destination folder: its default and the checks a chosen folder must pass before anything
// is copied into it. The machine's answers (creating the folder, free space) come through
// functions, so that every rule can be tried with any answer.

#include "Core/Text/OvStringArray.h"

#include <cstdint>
#include <functional>

namespace DestinationFolder {

// What the default is chosen from.
struct DefaultSources {
    bool portable = false;
    bool previousInstallFound = false;
    OvString installedFolder;      // the installed product's program folder
    OvString storedDirectory;      // "Installer\Install Directory" of the stored settings
    OvString descriptionPath;      // "/*/Product/InstallToPath" of the product description
    OvString programFilesFolder;   // with a trailing backslash
    OvString productName;          // name form 3
};

// Empty for a portable install (the user must choose); otherwise the first non-empty of the
// installed folder (with a previous installation), the stored folder, the description's folder
// and "<Program Files>Orvane\<name>", with a trailing backslash.
OvString ChooseDefault(const DefaultSources& sources);

enum class Verdict { kAccepted, kEmpty, kDriveRoot, kWindowsFolder, kOtherInstallation, kCannotCreate, kTooLittleSpace };

struct Machine {
    OvString windowsFolder;                                   // with a trailing backslash
    OvStringArray otherInstallFolders;                        // each with a trailing backslash
    std::function<bool(const OvString& folder)> createFolder; // with all missing parents
    // The bytes free to the user on the folder's drive; false when they cannot be read.
    std::function<bool(const OvString& folder, int64_t* freeBytes)> freeSpace;
};

// The free space a destination needs, in units of 2^20 bytes.
inline constexpr int64_t kRequiredMegabytes = 20;

// Checks installDirectory in order: empty, root of a drive, inside the Windows folder, the
// folder (or a parent) of another installation, creation, free space. Creates the folder.
Verdict Check(const OvString& installDirectory, const Machine& machine);

// The folder part of a path without its drive, without trailing backslashes and with one
// added back when not empty ("C:\A\B\\" -> "\A\B\"; "C:\" -> "").
OvString FolderPart(const OvString& path);
// Drive and folder part with a trailing backslash ("C:\A\B\" -> "C:\A\B\").
OvString DriveAndFolder(const OvString& path);

// The refusal shown for a verdict: its title and text (names: product name forms 0, 1 and 2).
struct Refusal {
    OvString title;
    OvString text;
};
Refusal RefusalFor(Verdict verdict, const OvString& name0, const OvString& name1, const OvString& name2);
// The installer's exit code when an unattended run cannot use its destination: 112 for too
// little space, 1603 otherwise.
int ExitCodeFor(Verdict verdict);
const wchar_t* VerdictName(Verdict verdict);

}  // namespace DestinationFolder
