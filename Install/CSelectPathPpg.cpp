/*
 * Chooses, edits and checks the install destination. InitializeDefaults gathers the candidate
 * folders into DestinationFolder::DefaultSources, lets ChooseDefault pick one, and then lets a
 * /Dir= option override it. ShouldShow remakes that default when the normal/portable mode changed
 * since it was made. OnNext copies the chooser's path into the configuration. Apply checks it
 * against ThisMachine, keeps the verdict for FailureExitCode and FailureReason, and shows the
 * refusal text on failure. ThisMachine supplies the checks with the Windows folder, other
 * installations, folder creation and free space, taken from the "FreeDiskSpaceMB" seam when set.
 */
#include "Install/CSelectPathPpg.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvPathText.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/InstallConfiguration.h"
#include "Install/InstallTexts.h"
#include "Install/MessageBoxes.h"
#include "Install/TestSeams.h"
#include "Install/WizardRules.h"
#include "Toolkit/OvFilenameWnd.h"

#include <cstdlib>

using DestinationFolder::Verdict;

CSelectPathPpg::CSelectPathPpg() : CWizardPropertyPage(kTextDestinationSubtitle, kTextDestinationDescription) {}

bool CSelectPathPpg::ShouldSkip()
{
    return WizardRules::SelectPathShouldSkip(InstallConfig());
}

bool CSelectPathPpg::ShouldShow()
{
    const InstallConfiguration& config = InstallConfig();
    // Before the first default is made there is nothing to compare with, so no remake happens.
    if (DefaultsInitialized() && config.portable != defaultsPortable_) {
        OvLogWrite(L"CSelectPathPpg::ShouldShow", config.portable ? L"Portable install chosen since the default was made"
                                                                  : L"Normal install chosen since the default was made");
        InitializeDefaults();
        // Keeps the shown path in step with the new default.
        if (chooser_) chooser_->SetPath(config.installDirectory);
    }
    return CWizardPropertyPage::ShouldShow();
}

void CSelectPathPpg::InitializeDefaults()
{
    InstallConfiguration& config = InstallConfig();
    // Recorded so ShouldShow can notice a later switch of mode.
    defaultsPortable_ = config.portable;
    OvProductInfo* product = GetProductInfo();
    DestinationFolder::DefaultSources sources;
    sources.portable = config.portable;
    sources.previousInstallFound = config.previousInstallFound;
    // The installed folder is offered only when a previous installation was found.
    if (config.previousInstallFound) sources.installedFolder = GetInstallFolder();
    if (IOvSettingsSection* installer = GetSettingsSection(L"Installer")) {
        // Writes the stored "Install Directory" into the sources; a missing value gives the empty
        // default.
        OvDllString receiver(sources.storedDirectory);
        installer->QueryString(L"Install Directory", L"", receiver);
    }
    if (product) {
        sources.descriptionPath = product->GetString(L"/*/Product/InstallToPath", L"");
        sources.productName = product->GetName(3);
    }
    sources.programFilesFolder = GetProgramFilesFolder();
    config.installDirectory = DestinationFolder::ChooseDefault(sources);
    // A non-empty /Dir= always replaces the computed default, so asked[0] below is safe.
    if (!config.destinationOption.IsEmpty()) {
        // /Dir= proposes the folder; the page's checks judge it like a typed one.
        // A relative folder ("Apps\Hall") is taken from the current folder; one with a drive or
        // a leading backslash is judged as written.
        const OvString& asked = config.destinationOption;
        // "Apps\Hall" is relative, while "D:\Apps" and "\Apps" are not.
        const bool relative = asked[0] != L'\\' && !(asked.Length() >= 2 && asked[1] == L':');
        wchar_t full[MAX_PATH + 1] = {};
        // GetFullPathNameW returns 0 on failure and the needed size when the buffer is too small.
        // In both cases the option is kept as written.
        const DWORD length = relative ? GetFullPathNameW(asked, MAX_PATH, full, nullptr) : 0;
        // With the current folder "C:\Work", "Apps\Hall" becomes "C:\Work\Apps\Hall\".
        config.installDirectory = EnsureTrailingBackslash(length > 0 && length <= MAX_PATH ? OvString(full) : asked);
        OvLogWrite(L"CSelectPathPpg::InitializeDefaults",
                   L"Destination from the command line (/Dir=): \"" + config.installDirectory + L"\"");
    }
    OvLogWrite(L"CSelectPathPpg::InitializeDefaults",
               OvFormat(L"Default destination \"%s\" (portable %d, previous installation %d, installed \"%s\", stored "
                        L"\"%s\", description \"%s\")",
                        config.installDirectory, static_cast<int64_t>(sources.portable),
                        static_cast<int64_t>(sources.previousInstallFound), sources.installedFolder,
                        sources.storedDirectory, sources.descriptionPath));
}

DestinationFolder::Machine CSelectPathPpg::ThisMachine()
{
    DestinationFolder::Machine machine;
    wchar_t windows[MAX_PATH + 1] = {};
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    // On failure, or with a path longer than MAX_PATH, windowsFolder stays empty.
    if (length > 0 && length <= MAX_PATH) machine.windowsFolder = EnsureTrailingBackslash(windows);
    machine.otherInstallFolders = InstallConfig().otherInstallFolders;
    machine.createFolder = [](const OvString& folder) {
        // A folder that already exists counts as created. GetLastError is read at once, before the
        // log call can change it.
        if (CreateDirectoryPath(folder, false) || DirectoryExists(folder)) return true;
        const DWORD error = GetLastError();
        OvLogReport(L"CSelectPathPpg::Apply", L"Creating %s failed (error %d)", folder, static_cast<int64_t>(error));
        return false;
    };
    machine.freeSpace = [](const OvString& folder, int64_t* freeBytes) {
        OvString seam;
        if (GetTestSeam(L"FreeDiskSpaceMB", seam)) {
            *freeBytes = _wtoi64(seam) * (int64_t(1) << 20);
            return true;
        }
        int64_t total = 0, totalFree = 0;
        // Only the caller's free bytes are used; the two totals are discarded.
        return GetFreeDiskSpace(folder, freeBytes, &total, &totalFree);
    };
    return machine;
}

bool CSelectPathPpg::Apply()
{
    const InstallConfiguration& config = InstallConfig();
    // Every call recomputes the verdict, whether Next was pressed or the page was passed over.
    lastVerdict_ = DestinationFolder::Check(config.installDirectory, ThisMachine());
    OvLogWrite(L"CSelectPathPpg::Apply",
               OvFormat(L"Destination \"%s\": %s", config.installDirectory, DestinationFolder::VerdictName(lastVerdict_)));
    if (lastVerdict_ == Verdict::kAccepted) return true;
    OvProductInfo* product = GetProductInfo();
    // Names 0, 1 and 2 of the product fill the refusal text; without a product they are empty.
    const DestinationFolder::Refusal refusal =
        DestinationFolder::RefusalFor(lastVerdict_, product ? product->GetName(0) : OvString(),
                                      product ? product->GetName(1) : OvString(), product ? product->GetName(2) : OvString());
    ShowMessage(refusal.text, refusal.title);
    // False keeps the wizard on this page.
    return false;
}

OvString CSelectPathPpg::FailureReason() const
{
    return OvFormat(L"the destination folder \"%s\" was refused (%s)", InstallConfig().installDirectory,
                    DestinationFolder::VerdictName(lastVerdict_));
}

bool CSelectPathPpg::OnNext()
{
    // A passed-over page keeps the configured folder (default or /Dir=); otherwise the typed path
    // is taken with a trailing backslash.
    if (!ShouldSkip() && chooser_) InstallConfig().installDirectory = EnsureTrailingBackslash(chooser_->GetPath());
    return Apply();
}

void CSelectPathPpg::CreateControls()
{
    chooser_ = CreateFilename(InstallConfig().installDirectory).Get();
    if (chooser_) AttachLabel(chooser_, TranslateText(kTextInstallTo), 0);
}

void CSelectPathPpg::LayoutPage(CLayoutHelper& layout)
{
    if (!chooser_) return;
    layout.Skip(layout.Spacing());
    // The label on its own line above the chooser, which takes the page's width.
    for (OvWnd* label : GetAttachedLabels(chooser_)) layout.PlaceRow(label, TextLineHeight() - Scale(6));
    layout.PlaceRow(chooser_, chooser_->PreferredHeight());
}
