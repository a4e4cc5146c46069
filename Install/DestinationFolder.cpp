/*
 * Picks the default destination from its sources in priority order and judges a chosen folder,
 * stopping at the first rule that fails. The machine is reached only through the Machine
 * callbacks, and Check creates the folder only after every earlier rule has passed. RefusalFor,
 * ExitCodeFor and VerdictName turn a verdict into the message, the exit code and the log name.
 */
#include "Install/DestinationFolder.h"

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvPathText.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/InstallExitCode.h"
#include "Install/InstallTexts.h"

#include <cstdlib>

namespace DestinationFolder {

OvString ChooseDefault(const DefaultSources& sources)
{
    // A portable install has no default, even when a previous or stored folder exists.
    if (sources.portable) return OvString();
    OvString folder;
    if (sources.previousInstallFound) folder = sources.installedFolder;
    if (folder.IsEmpty()) folder = sources.storedDirectory;
    if (folder.IsEmpty()) folder = sources.descriptionPath;
    if (folder.IsEmpty())
        folder = OvFormat(L"%sOrvane\\%s", EnsureTrailingBackslash(sources.programFilesFolder), sources.productName);
    return EnsureTrailingBackslash(folder);
}

namespace {

struct Parts {
    OvString drive;
    OvString folder;
};

Parts Split(const OvString& path)
{
    // The folder buffer is as long as the whole path, and the folder part can never be longer than
    // that.
    wchar_t drive[_MAX_DRIVE] = {};
    OvString folder;
    wchar_t* buffer = folder.GetBuffer(path.Length() + 1);
    _wsplitpath_s(path, drive, _MAX_DRIVE, buffer, path.Length() + 1, nullptr, 0, nullptr, 0);
    folder.ReleaseBuffer();
    return Parts{OvString(drive), folder};
}

}  // namespace

OvString FolderPart(const OvString& path)
{
    OvString folder = Split(path).folder;
    int length = folder.Length();
    while (length > 0 && (folder[length - 1] == L'\\' || folder[length - 1] == L'/')) --length;
    folder = folder.Left(length);
    if (!folder.IsEmpty()) folder += L'\\';
    return folder;
}

OvString DriveAndFolder(const OvString& path)
{
    const Parts parts = Split(path);
    return EnsureTrailingBackslash(parts.drive + parts.folder);
}

Verdict Check(const OvString& installDirectory, const Machine& machine)
{
    if (installDirectory.IsEmpty()) return Verdict::kEmpty;
    // An empty folder part means the path names only a drive, such as "C:\".
    if (FolderPart(installDirectory).IsEmpty()) return Verdict::kDriveRoot;
    if (!machine.windowsFolder.IsEmpty() && installDirectory.StartsWithNoCase(machine.windowsFolder))
        return Verdict::kWindowsFolder;
    // The test runs the other way round: another installation's folder must start with the chosen
    // one, so "C:\Apps\" is refused when "C:\Apps\Tool\" holds another installation.
    for (const OvString& other : machine.otherInstallFolders)
        if (other.StartsWithNoCase(installDirectory)) return Verdict::kOtherInstallation;
    // A missing createFolder callback counts as failure. This is the only step with a side effect,
    // so the textual rules run before it.
    if (!machine.createFolder || !machine.createFolder(installDirectory)) return Verdict::kCannotCreate;
    const OvString drivePath = DriveAndFolder(installDirectory);
    int64_t freeBytes = 0;
    // Free space is judged only when it could be read, so an unreadable drive passes. Example: 15
    // MiB free gives 15 < 20, which is too little.
    if (!drivePath.IsEmpty() && machine.freeSpace && machine.freeSpace(drivePath, &freeBytes) &&
        freeBytes / (1 << 20) < kRequiredMegabytes)
        return Verdict::kTooLittleSpace;
    return Verdict::kAccepted;
}

Refusal RefusalFor(Verdict verdict, const OvString& name0, const OvString& name1, const OvString& name2)
{
    // Shared by the four path rules: the translated sentence plus the request for a new folder,
    // formatted with name form 0.
    auto invalid = [&](const wchar_t* sentence) {
        OvString text = TranslateText(sentence);
        text += TranslateText(kTextEnterNewFolder);
        return Refusal{TranslateText(kTitleInvalidDestination), OvFormat(text, name0)};
    };
    switch (verdict) {
    case Verdict::kEmpty:
        return invalid(kTextEmptyFolder);
    case Verdict::kDriveRoot:
        return invalid(kTextRootOfDrive);
    case Verdict::kWindowsFolder:
        return invalid(kTextInWindowsFolder);
    case Verdict::kOtherInstallation:
        return invalid(kTextPreExistingProgram);
    case Verdict::kCannotCreate:
        return Refusal{TranslateText(kTitleError), OvFormat(TranslateText(kTextFailedToCreateDirectory), name2)};
    case Verdict::kTooLittleSpace: {
        OvString text = OvFormat(TranslateText(kTextNotEnoughSpace), name1);
        text += OvFormat(TranslateText(kTextRequiresFreeSpace), name1);
        text += TranslateText(kTextSelectDifferentDrive);
        return Refusal{TranslateText(kTitleInsufficientDiskSpace), text};
    }
    case Verdict::kAccepted:
        break;
    }
    // kAccepted, and any value not listed, give an empty title and text.
    return Refusal{};
}

int ExitCodeFor(Verdict verdict)
{
    return verdict == Verdict::kTooLittleSpace ? kExitDiskFull : kExitFatalError;
}

const wchar_t* VerdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::kAccepted: return L"accepted";
    case Verdict::kEmpty: return L"empty";
    case Verdict::kDriveRoot: return L"root of a drive";
    case Verdict::kWindowsFolder: return L"inside the Windows folder";
    case Verdict::kOtherInstallation: return L"folder of another installation";
    case Verdict::kCannotCreate: return L"cannot be created";
    case Verdict::kTooLittleSpace: return L"too little free space";
    }
    return L"?";
}

}  // namespace DestinationFolder
