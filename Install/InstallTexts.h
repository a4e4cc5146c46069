/*
 * Defines the installer's fixed wording as wide-character arrays, grouped by the window or step
 * that shows them. Because each array is inline constexpr, every file that includes this header
 * shares one definition. Many entries are pieces of a longer message. A piece ending in "\r\n\r\n"
 * leaves a blank line before whatever is joined after it. A leading or trailing blank marks a
 * piece joined directly to other text. The %s and %d placeholders take their values in the order
 * they are written.
 */
#pragma once
// Every fixed user-visible text of the installer: titles, sentences and button captions.
// Code passes them through TranslateText before filling in values; the end-to-end tests read
// this file to know what a window must say. One definition a line, in this form:
//     inline constexpr wchar_t kName[] = L"Text";

// Single instance
inline constexpr wchar_t kTitleInstaller[] = L"Orvane Installer";
// Ends with a blank line, as a first paragraph; kTextFinishOtherInstallations ends with none and
// reads as the closing one.
inline constexpr wchar_t kTextAnotherInstance[] = L"Another instance of the Orvane installer is already running on this system.\r\n\r\n";
inline constexpr wchar_t kTextFinishOtherInstallations[] = L"Please finish any other Orvane installations and try again.";

// File associations: AutoPlay handler actions
inline constexpr wchar_t kTextAutoplaySynchronize[] = L"Synchronize media files to this device";
// Like kTextAutoplaySynchronize, these action labels take no values and have no final full stop,
// so each is a whole label as it stands.
inline constexpr wchar_t kTextAutoplayBurn[] = L"Burn a CD or DVD";
inline constexpr wchar_t kTextAutoplayPlayAudioCD[] = L"Play an audio CD";
inline constexpr wchar_t kTextAutoplayRip[] = L"Rip an audio CD";
inline constexpr wchar_t kTextAutoplayPlayDVD[] = L"Play DVD Video";
inline constexpr wchar_t kTextAutoplayPlayBluray[] = L"Play Blu-ray";
inline constexpr wchar_t kTextAutoplayPlayMedia[] = L"Play Media";

// File associations: the catalogue cannot be read
inline constexpr wchar_t kTitleInformation[] = L"Information";
// Ends with two blanks instead of a line break, so a sentence appended to it continues on the same
// line.
inline constexpr wchar_t kTextCatalogueFailed[] = L"Failed to load file associations file.  ";
// This text and kTextReinstallToFix each end with a blank line; kTextCataloguePathVersion ends
// with none and closes the message with its details.
inline constexpr wchar_t kTextFatalMustClose[] = L"This is a fatal error, so the program must close.\r\n\r\n";
inline constexpr wchar_t kTextReinstallToFix[] = L"Please reinstall the latest version of the program to fix this problem.\r\n\r\n";
// Takes two text values in order, the path and then the version, and each starts its own line.
inline constexpr wchar_t kTextCataloguePathVersion[] = L"Path: %s\r\nVersion: %s";

// Setup-file download
inline constexpr wchar_t kTextDownloadNoReader[] = L"Failed to download from \n%s\nInternet reader not found.";
// Unlike their neighbours, these three have no placeholder and no trailing blank or line break, so
// any text joined to them must bring its own separator.
inline constexpr wchar_t kTextFailedToDownloadFrom[] = L"Failed to download from";
inline constexpr wchar_t kTextServerReturned[] = L"Server returned";
inline constexpr wchar_t kTextCanNotCreateFile[] = L"Can not create file";
// Breaks lines with a bare "\n", like kTextDownloadNoReader, rather than the "\r\n" that most
// texts here use; the source of the download fills the %s.
inline constexpr wchar_t kTextDownloadInternetError[] = L"Failed to download from \n%s\nInternet error.";
inline constexpr wchar_t kTextDownloadCanceled[] = L"Downloading of setup file was canceled.";
// Has the same shape as the other download failures: the source in %s on its own line between two
// "\n" breaks, followed by the reason.
inline constexpr wchar_t kTextDownloadHashMismatch[] = L"Failed to download from \n%s\nThe downloaded file is not the expected one.";
// Process runner: a program that cannot be started
inline constexpr wchar_t kTextProgramFileNotFound[] = L"File '%s' is not found.";
// Each program text names the program through a single %s; kTextProgramUnknownError also takes a
// number after it.
inline constexpr wchar_t kTextProgramPathNotFound[] = L"The specified path to file '%s' was not found.";
inline constexpr wchar_t kTextProgramInvalid[] = L"File '%s' is invalid.";
// Takes its values in order: the program as text for %s, then an integer for the %d shown in
// parentheses.
inline constexpr wchar_t kTextProgramUnknownError[] = L"Can not start program '%s'.  Error unknown.  (%d)";
// Named buttons
inline constexpr wchar_t kButtonRetry[] = L"Retry";
inline constexpr wchar_t kButtonCancel[] = L"Cancel";

// Critical error
inline constexpr wchar_t kTitleInstallError[] = L"Install Error";
// The three critical-error pieces read as three paragraphs: the first two end with a blank line,
// and kTextCriticalErrorPersists ends with none as the last.
inline constexpr wchar_t kTextCriticalError[] = L"Install Wizard encountered a critical error and must close.\r\n\r\n";
inline constexpr wchar_t kTextCriticalErrorReboot[] = L"It is recommended that you reboot your computer and install again.\r\n\r\n";
inline constexpr wchar_t kTextCriticalErrorPersists[] = L"If this error persists, please uninstall and then install again.";

// Run-time library copy
inline constexpr wchar_t kTitleFailureCopyingSystemFile[] = L"Failure Copying System File";
// Ends with a blank line before kTextEnsureFileNotInUse, whose %s takes the file's name and places
// it inside single quotes.
inline constexpr wchar_t kTextCouldNotCopyNecessaryFiles[] = L"Install Wizard could not copy necessary files to the destination folder.\r\n\r\n";
inline constexpr wchar_t kTextEnsureFileNotInUse[] = L"Please ensure that the file '%s' is not in use.";
// Pre-install checks: rights
inline constexpr wchar_t kTextNoRights[] = L"Sorry, but you do not have sufficient rights to install the program.\r\n";
// kTextNoRights above ends with a single line break, so this sentence follows on the next line
// with no blank line between them.
inline constexpr wchar_t kTextNeedAdministrator[] = L"Please make sure you have administrative rights before you begin the installation.";

// Pre-install checks: running copy
inline constexpr wchar_t kTitleSuffixOpen[] = L" Open";
// Each sentence in this group has exactly one %s, for the name of the running program; the titles
// take no placeholder.
inline constexpr wchar_t kTextRunningCopyDetected[] = L"Install Wizard has detected a running copy of %s.\r\n\r\n";
inline constexpr wchar_t kTextCloseRunningCopy[] = L"Do you want Install Wizard to close %s and continue setup?";
// Ends with a blank so that text can be joined directly after it; kTitleSuffixOpen instead starts
// with a blank, so it can follow a name.
inline constexpr wchar_t kTitlePleaseClose[] = L"Please Close ";
// Ends with one line break, kTextCloseManually ends with a blank line, and kTextCannotCloseRestart
// ends with nothing, which together fit a three-part message.
inline constexpr wchar_t kTextCouldNotClose[] = L"Install Wizard could not close the running copy of %s.\r\n";
// Quotes the caption 'OK' by name, so the wording depends on the button that the message box
// shows.
inline constexpr wchar_t kTextCloseManually[] = L"Please manually close %s and then press 'OK'.\r\n\r\n";
inline constexpr wchar_t kTextCannotCloseRestart[] = L"If you can not close %s restart your computer and run Install Wizard again.";
inline constexpr wchar_t kTitleInstallWizardError[] = L"Install Wizard Error";
// Has two blanks after the sentence and then a blank line before kTextRestartAndRunAgain, which
// closes without a break.
inline constexpr wchar_t kTextStillRunning[] = L"%s is still running.  Install Wizard can not continue.\r\n\r\n";
inline constexpr wchar_t kTextRestartAndRunAgain[] = L"Please restart your computer and run Install Wizard again.";

// Pre-install checks: browser
inline constexpr wchar_t kTitleBrowserWarning[] = L"Internet Explorer Warning";
// The browser texts take no values, so no required version is filled in anywhere in this message.
inline constexpr wchar_t kTextBrowserTooOld[] = L"Install Wizard did not detect a new enough version of Microsoft Internet Explorer.  Setup cannot continue.";
// Names the kButtonDownload caption in single quotes, so a change to that caption needs a matching
// change here.
inline constexpr wchar_t kTextBrowserDownload[] = L"Click on 'Download' to download and install the latest version of Internet Explorer.  Please re-run setup after installing Internet Explorer.";
inline constexpr wchar_t kButtonDownload[] = L"Download";
inline constexpr wchar_t kButtonQuitSetup[] = L"Quit Setup";
// The browser warning's picture: the skin's element "ART" / "Warning"
inline constexpr wchar_t kPictureBrowserWarning[] = L"Warning";

// Pre-install checks: processor
inline constexpr wchar_t kTitleNoSse2[] = L"SSE2 Not Available";
// Each of the two processor texts takes one %s, for a name; the first ends with a blank line
// before the second.
inline constexpr wchar_t kTextNoSse2[] = L"The %s Install Wizard failed to detect an SSE2-capable CPU.\r\n\r\n";
inline constexpr wchar_t kTextSse2Required[] = L"%s requires SSE2 capabilities to run.  Setup will now abort.";

// Pre-install checks: operating system
inline constexpr wchar_t kTitleOsNotSupported[] = L"Operating System Not Supported";
// Has the same two-paragraph shape as the processor texts; the minimum Windows version is written
// into kTextOsRequired, not filled in.
inline constexpr wchar_t kTextOsNotSupported[] = L"The %s Install Wizard can not run on this version of Microsoft Windows.\r\n\r\n";
inline constexpr wchar_t kTextOsRequired[] = L"%s requires Windows 2000 or later.  Setup will now abort.";

// Install run
inline constexpr wchar_t kTitleCopyingFiles[] = L"Copying Files";
// The status lines below end with an ellipsis and take no value, except
// kStatusInstallingProgramFiles, whose %s takes a name.
inline constexpr wchar_t kTextCopyingFilesSubtitle[] = L"Please wait while Install Wizard copies and registers files.";
inline constexpr wchar_t kStatusCleaning[] = L"Cleaning installation directory...";
inline constexpr wchar_t kStatusLoadingDefaults[] = L"Loading default library and settings...";
inline constexpr wchar_t kStatusUpgrading[] = L"Upgrading from previous version...";
inline constexpr wchar_t kStatusInstallingSystemFiles[] = L"Installing system files...";
inline constexpr wchar_t kStatusInstallingProgramFiles[] = L"Installing %s program files...";
inline constexpr wchar_t kStatusRegistering[] = L"Registering program files...";
inline constexpr wchar_t kStatusCreatingRegistrySettings[] = L"Creating registry settings...";
// These two are whole messages with no line breaks or placeholders, and each says what will be
// skipped.
inline constexpr wchar_t kTextNoSystemPath[] = L"The install wizard can not obtain the Windows system path. System files will not be installed.";
inline constexpr wchar_t kTextNoFontPath[] = L"The install wizard can not obtain the system font path. Custom fonts will not be installed.";
// Install run: a file that could neither be copied nor left for the restart
inline constexpr wchar_t kTextFileNotInstalled[] = L"Install Wizard could not install the file '%s'.\r\n\r\n";
// The %s takes the system's description of the failure, while the file's name goes into
// kTextFileNotInstalled above; both end with a blank line.
inline constexpr wchar_t kTextSystemReported[] = L"The system reported: %s\r\n\r\n";
// Closes that message as its last paragraph, so it ends without a line break.
inline constexpr wchar_t kTextInstallIncomplete[] = L"The installation is not complete. Please free the destination folder and install again.";

// Copy-and-install page
inline constexpr wchar_t kTitleInstallingDependencies[] = L"Installing Dependencies";
inline constexpr wchar_t kTextInstallingDependencies[] = L"Please wait while Install Wizard installs dependencies.";
inline constexpr wchar_t kStatusPreparing[] = L"Preparing...";
inline constexpr wchar_t kStatusFinalizing[] = L"Finalizing installation...";
// Copy-and-install page: dependencies
inline constexpr wchar_t kStatusInstallingMedia[] = L"Installing media...";
// The download line and the install line each take one %s, so the same name can fill both.
inline constexpr wchar_t kStatusDownloadingSetupFile[] = L"Downloading %s from server...";
inline constexpr wchar_t kStatusInstallingSetupFile[] = L"Installing %s...";
inline constexpr wchar_t kTextDirectXComponents[] = L"DirectX components";

// Wizard frame
inline constexpr wchar_t kTextInstallWizard[] = L"Install Wizard";
inline constexpr wchar_t kTitleConfirmCancellation[] = L"Confirm Cancellation";
// The %s takes the name that comes before the word "installation"; the question is a whole message
// with no trailing break.
inline constexpr wchar_t kTextConfirmCancellation[] = L"Are you sure you want to cancel %s installation?";
inline constexpr wchar_t kTitleCancelUnavailable[] = L"Cancel Unavailable";
// Ends with a blank line before kTextUninstallLater, the second paragraph, which has no
// placeholder.
inline constexpr wchar_t kTextCancelUnavailable[] = L"%s installation can no longer be canceled.\r\n\r\n";
inline constexpr wchar_t kTextUninstallLater[] = L"Once installation has completed, you can uninstall using Control Panel > Add or Remove Programs.";

// Wizard: welcome and licence page
inline constexpr wchar_t kTextWelcomeSubtitle[] = L"Welcome";
inline constexpr wchar_t kTextWelcomeDescription[] = L"Welcome to the Install Wizard.";
inline constexpr wchar_t kTextReadLicense[] = L"Please read the following license agreement carefully.";
inline constexpr wchar_t kButtonAccept[] = L"Accept";
// Takes its values in order: a name for %s, then a whole number of seconds for %d.
inline constexpr wchar_t kTextAutoInstallTitle[] = L"%s - Install Wizard (Auto Install in %d seconds)";

// Wizard: setup type pages
inline constexpr wchar_t kTextSetupTypeSubtitle[] = L"Setup Type";
inline constexpr wchar_t kTextSetupTypeDescription[] = L"Choose the setup type that best suits your needs.";
inline constexpr wchar_t kTextSelectSetupType[] = L"Please select a setup type.";
inline constexpr wchar_t kTextExpress[] = L"Express";
inline constexpr wchar_t kTextExpressDescription[] = L"Most common set of program features will be installed.";
inline constexpr wchar_t kTextCustom[] = L"Custom";
inline constexpr wchar_t kTextCustomDescription[] = L"Choose program installation location and file associations. Recommended for advanced users.";
// Here "30" is part of the sentence, not a placeholder, unlike the %d in kTextAutoInstallTitle.
inline constexpr wchar_t kTextAutoInstallNextTime[] = L"Next time use Auto Install after 30 second timeout.";
inline constexpr wchar_t kTextSelectCustomSetupType[] = L"Please select custom setup type.";
// The normal and portable choices each pair a short label with a longer description, and the
// descriptions put two blanks between sentences.
inline constexpr wchar_t kTextNormalInstall[] = L"Normal install to a computer";
inline constexpr wchar_t kTextNormalInstallDescription[] = L"This will let you install the program to any location on your computer.  You can choose the drive and path.";
inline constexpr wchar_t kTextPortableInstall[] = L"Portable install";
inline constexpr wchar_t kTextPortableInstallDescription[] = L"This lets you put a complete copy of the program on a removable drive, so you can take it to another compatible computer and run it.  This will also ask for a drive and path.";

// Wizard: destination folder page
inline constexpr wchar_t kTextDestinationSubtitle[] = L"Destination Folder";
inline constexpr wchar_t kTextDestinationDescription[] = L"Click Next to install to this folder, or click Change to install to a different folder.";
inline constexpr wchar_t kTextInstallTo[] = L"Install to:";
inline constexpr wchar_t kTitleSelectPath[] = L"Select Path";
inline constexpr wchar_t kTitleInvalidDestination[] = L"Invalid Destination Folder";
// The four refusals from here on each take a name in %s and end with a blank line;
// kTextEnterNewFolder completes them as the last paragraph.
inline constexpr wchar_t kTextEmptyFolder[] = L"%s can not be installed to an empty folder.\r\n\r\n";
inline constexpr wchar_t kTextRootOfDrive[] = L"%s can not be installed to the root of a drive.\r\n\r\n";
inline constexpr wchar_t kTextInWindowsFolder[] = L"%s can not be installed in the Windows folder.\r\n\r\n";
inline constexpr wchar_t kTextPreExistingProgram[] = L"%s can not be installed where a pre-existing program is installed.\r\n\r\n";
inline constexpr wchar_t kTextEnterNewFolder[] = L"Please enter a new destination folder.";
inline constexpr wchar_t kTitleError[] = L"Error";
// Takes one %s, followed by the word "directory"; unlike the refusals above, it has no line break.
inline constexpr wchar_t kTextFailedToCreateDirectory[] = L"Failed to create %s directory.";
inline constexpr wchar_t kTitleInsufficientDiskSpace[] = L"Insufficient Disk Space";
// Forms three paragraphs: the two %s texts end with a blank line and kTextSelectDifferentDrive
// ends with none; "20 MB" is written into the sentence, not filled in.
inline constexpr wchar_t kTextNotEnoughSpace[] = L"There is not enough free space on this drive to install %s.\r\n\r\n";
inline constexpr wchar_t kTextRequiresFreeSpace[] = L"%s installation requires at least 20 MB of free disk space.\r\n\r\n";
inline constexpr wchar_t kTextSelectDifferentDrive[] = L"Please select a different drive or free more space on the selected drive.";

// Wizard: file associations page
inline constexpr wchar_t kTextAssociationsSubtitle[] = L"File Associations";
inline constexpr wchar_t kTextAssociationsDescription[] = L"Please select the file associations.";
inline constexpr wchar_t kButtonSelectAll[] = L"Select All";
inline constexpr wchar_t kButtonUnselectAll[] = L"Unselect All";
inline constexpr wchar_t kButtonSelectDefault[] = L"Select Default";
// The list's groups, in order
inline constexpr wchar_t kTextGroupAudio[] = L"Audio";
inline constexpr wchar_t kTextGroupImage[] = L"Image";
inline constexpr wchar_t kTextGroupVideo[] = L"Video";
inline constexpr wchar_t kTextGroupData[] = L"Data";
inline constexpr wchar_t kTextGroupPlaylists[] = L"Playlists";
inline constexpr wchar_t kTextGroupOther[] = L"Other";

// Wizard: shortcuts page
inline constexpr wchar_t kTextShortcutsSubtitle[] = L"Create Shortcuts";
inline constexpr wchar_t kTextShortcutsDescription[] = L"Please select which shortcuts you would like to create.";
inline constexpr wchar_t kTextShortcutsPrompt[] = L"Install Wizard is now ready to install shortcuts. Please select from the following options";
// The shortcut option labels take no values and have no trailing punctuation.
inline constexpr wchar_t kTextCreateStartMenuShortcuts[] = L"Create Start Menu shortcuts";
inline constexpr wchar_t kTextCreateDesktopShortcut[] = L"Create a desktop shortcut";
inline constexpr wchar_t kTextCreateQuickLaunchShortcut[] = L"Create a Quick Launch shortcut";

// Completion: restart confirmation
inline constexpr wchar_t kTitleConfirmRestart[] = L"Confirm Restart";
// Ends with a blank line before kTextClickRestart, which quotes the kButtonRestart caption, so
// those two texts must change together.
inline constexpr wchar_t kTextSaveYourWork[] = L"Please save your work and close any open programs.\r\n\r\n";
inline constexpr wchar_t kTextClickRestart[] = L"Then click 'Restart' to restart your computer and finish installation.";
inline constexpr wchar_t kButtonRestart[] = L"Restart";

// Finish page
inline constexpr wchar_t kTitleInstallComplete[] = L"Install Complete";
// Ends with a blank and no full stop, so a name can be joined directly after it.
inline constexpr wchar_t kTextThankYouForInstalling[] = L"Thank you for installing ";
inline constexpr wchar_t kTextInstallSucceeded[] = L"Installation successfully completed.";
inline constexpr wchar_t kTextMustRestart[] = L"Install Wizard could not copy all files.  Windows must be restarted to complete setup.";
// Like the button captions, the kCheck entries are short captions with no full stop.
inline constexpr wchar_t kCheckRestartNow[] = L"Restart Windows now";
inline constexpr wchar_t kCheckRunProgramNow[] = L"Run installed program now";
// Packages: the wait messages of a description's and a content's download
inline constexpr wchar_t kTitleInstallPackage[] = L"Install Package";
inline constexpr wchar_t kTextPackageWorking[] = L"Working...";
// Plug-in modules (the version and visualisation messages are shown as they stand)
inline constexpr wchar_t kTextInputPluginWrongVersion[] = L"The input plugin '%s' is not the correct version.\r\n\r\nPlugin version: %d\r\nRequired version: %d";
// Takes no value; of the texts that follow, only kTextCannotLoadPlugin and kTextVstDescription
// take a %s.
inline constexpr wchar_t kTextVisualisationUnsupported[] = L"Winamp 2.x visualization plug-ins are not supported.";
inline constexpr wchar_t kTextUnsupportedPlugin[] = L"Unsupported plugin type.  The plugin can not be installed.";
// The %s comes after a blank line, so the detail appears as its own paragraph under the first
// sentence.
inline constexpr wchar_t kTextCannotLoadPlugin[] = L"Cannot load plug-in.\r\n\r\n%s";
inline constexpr wchar_t kTextUnknownInputPlugin[] = L"Unknown input plug-in";
// Puts a fixed suffix in parentheses after the name that fills %s.
inline constexpr wchar_t kTextVstDescription[] = L"%s (VST Plugin)";
// Plug-ins, shell integration, driver and service step
inline constexpr wchar_t kTitleInstallingPlugins[] = L"Installing Plugins";
inline constexpr wchar_t kTextInstallingPlugins[] = L"Please wait while Install Wizard installs and registers plug-ins.";
inline constexpr wchar_t kStatusInitializing[] = L"Initializing...";
inline constexpr wchar_t kStatusInstallingService[] = L"Installing Brisk Server as system service";
// Takes one %s, placed before the words "Shell Integration"; kStatusInstallingPlugin below wraps
// its %s in single quotes.
inline constexpr wchar_t kStatusInstallingShellIntegration[] = L"Installing %s Shell Integration";
inline constexpr wchar_t kStatusInstallingPlugin[] = L"Installing plug-in '%s'";
// Unlike most status lines here, the service, shell-integration, plug-in and driver lines have no
// ellipsis.
inline constexpr wchar_t kStatusInstallingDriver[] = L"Installing WDM driver";

// Command-line help (/? and /Help)
inline constexpr wchar_t kTitleCommandLineOptions[] = L"Install Wizard Options";
// Adjacent literals join into one string: one option per line, a tab between each option and its
// meaning, and no break after the last. The list is written by hand, so every option the parser
// accepts has to be kept here by the same hand. /Dir= and /Log= take their value after an equals
// sign, while /DistributorID takes it after a blank. The 3010 named for /NoRestart is
// kExitRestartRequired.
inline constexpr wchar_t kTextCommandLineOptions[] = L"Options (a slash, then the name; case does not matter; values cannot contain \"/\"):\r\n\r\n"
    L"/Silent\tinstall without questions, showing only the progress\r\n"
    L"/VerySilent\tinstall without questions and without any window\r\n"
    L"/Dir=<folder>\tinstall into this folder\r\n"
    L"/Log=<file>\twrite the installation log to this file\r\n"
    L"/NoRestart\tnever restart Windows (exit code 3010 when a restart is needed)\r\n"
    L"/NoRun\tdo not start the program after the installation\r\n"
    L"/Upgrade\tupdate without questions\r\n"
    L"/NoUpgrade\tdo not take over the settings of the previous version\r\n"
    L"/NoAssociations\tdo not register file types\r\n"
    L"/NoDependencies\tdo not install the required system components\r\n"
    L"/NoDriver\tdo not install the audio driver\r\n"
    L"/DistributorID <id>\trecord the distributor\r\n"
    L"/? or /Help\tshow this list and install nothing";
