#pragma once
// Every fixed user-visible text of the installer: titles, sentences and button captions.
// Code passes them through TranslateText before filling in values; the end-to-end tests read
// this file to know what a window must say. One definition a line, in this form:
//     inline constexpr wchar_t kName[] = L"Text";

// Single instance
inline constexpr wchar_t kTitleInstaller[] = L"Orvane Installer";
inline constexpr wchar_t kTextAnotherInstance[] = L"Another instance of the Orvane installer is already running on this system.\r\n\r\n";
inline constexpr wchar_t kTextFinishOtherInstallations[] = L"Please finish any other Orvane installations and try again.";

// Process runner: a program that cannot be started
inline constexpr wchar_t kTitleInformation[] = L"Information";
inline constexpr wchar_t kTextProgramFileNotFound[] = L"File '%s' is not found.";
inline constexpr wchar_t kTextProgramPathNotFound[] = L"The specified path to file '%s' was not found.";
inline constexpr wchar_t kTextProgramInvalid[] = L"File '%s' is invalid.";
inline constexpr wchar_t kTextProgramUnknownError[] = L"Can not start program '%s'.  Error unknown.  (%d)";

// Critical error
inline constexpr wchar_t kTitleInstallError[] = L"Install Error";
inline constexpr wchar_t kTextCriticalError[] = L"Install Wizard encountered a critical error and must close.\r\n\r\n";
inline constexpr wchar_t kTextCriticalErrorReboot[] = L"It is recommended that you reboot your computer and install again.\r\n\r\n";
inline constexpr wchar_t kTextCriticalErrorPersists[] = L"If this error persists, please uninstall and then install again.";

// Pre-install checks: rights
inline constexpr wchar_t kTextNoRights[] = L"Sorry, but you do not have sufficient rights to install the program.\r\n";
inline constexpr wchar_t kTextNeedAdministrator[] = L"Please make sure you have administrative rights before you begin the installation.";

// Pre-install checks: running copy
inline constexpr wchar_t kTitleSuffixOpen[] = L" Open";
inline constexpr wchar_t kTextRunningCopyDetected[] = L"Install Wizard has detected a running copy of %s.\r\n\r\n";
inline constexpr wchar_t kTextCloseRunningCopy[] = L"Do you want Install Wizard to close %s and continue setup?";
inline constexpr wchar_t kTitlePleaseClose[] = L"Please Close ";
inline constexpr wchar_t kTextCouldNotClose[] = L"Install Wizard could not close the running copy of %s.\r\n";
inline constexpr wchar_t kTextCloseManually[] = L"Please manually close %s and then press 'OK'.\r\n\r\n";
inline constexpr wchar_t kTextCannotCloseRestart[] = L"If you can not close %s restart your computer and run Install Wizard again.";
inline constexpr wchar_t kTitleInstallWizardError[] = L"Install Wizard Error";
inline constexpr wchar_t kTextStillRunning[] = L"%s is still running.  Install Wizard can not continue.\r\n\r\n";
inline constexpr wchar_t kTextRestartAndRunAgain[] = L"Please restart your computer and run Install Wizard again.";

// Pre-install checks: browser
inline constexpr wchar_t kTitleBrowserWarning[] = L"Internet Explorer Warning";
inline constexpr wchar_t kTextBrowserTooOld[] = L"Install Wizard did not detect a new enough version of Microsoft Internet Explorer.  Setup cannot continue.";
inline constexpr wchar_t kTextBrowserDownload[] = L"Click on 'Download' to download and install the latest version of Internet Explorer.  Please re-run setup after installing Internet Explorer.";
inline constexpr wchar_t kButtonDownload[] = L"Download";
inline constexpr wchar_t kButtonQuitSetup[] = L"Quit Setup";

// Pre-install checks: processor
inline constexpr wchar_t kTitleNoSse2[] = L"SSE2 Not Available";
inline constexpr wchar_t kTextNoSse2[] = L"The %s Install Wizard failed to detect an SSE2-capable CPU.\r\n\r\n";
inline constexpr wchar_t kTextSse2Required[] = L"%s requires SSE2 capabilities to run.  Setup will now abort.";

// Pre-install checks: operating system
inline constexpr wchar_t kTitleOsNotSupported[] = L"Operating System Not Supported";
inline constexpr wchar_t kTextOsNotSupported[] = L"The %s Install Wizard can not run on this version of Microsoft Windows.\r\n\r\n";
inline constexpr wchar_t kTextOsRequired[] = L"%s requires Windows 2000 or later.  Setup will now abort.";
