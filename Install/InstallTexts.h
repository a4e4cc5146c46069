#pragma once
// Every fixed user-visible text of the installer: titles, sentences and button captions.
// Code passes them through TranslateText before filling in values; the end-to-end tests read
// this file to know what a window must say. One definition a line, in this form:
//     inline constexpr wchar_t kName[] = L"Text";

// Single instance
inline constexpr wchar_t kTitleInstaller[] = L"Orvane Installer";
inline constexpr wchar_t kTextAnotherInstance[] = L"Another instance of the Orvane installer is already running on this system.\r\n\r\n";
inline constexpr wchar_t kTextFinishOtherInstallations[] = L"Please finish any other Orvane installations and try again.";

// Named buttons
inline constexpr wchar_t kButtonRetry[] = L"Retry";
inline constexpr wchar_t kButtonCancel[] = L"Cancel";

// Critical error
inline constexpr wchar_t kTitleInstallError[] = L"Install Error";
inline constexpr wchar_t kTextCriticalError[] = L"Install Wizard encountered a critical error and must close.\r\n\r\n";
inline constexpr wchar_t kTextCriticalErrorReboot[] = L"It is recommended that you reboot your computer and install again.\r\n\r\n";
inline constexpr wchar_t kTextCriticalErrorPersists[] = L"If this error persists, please uninstall and then install again.";

// Run-time library copy
inline constexpr wchar_t kTitleFailureCopyingSystemFile[] = L"Failure Copying System File";
inline constexpr wchar_t kTextCouldNotCopyNecessaryFiles[] = L"Install Wizard could not copy necessary files to the destination folder.\r\n\r\n";
inline constexpr wchar_t kTextEnsureFileNotInUse[] = L"Please ensure that the file '%s' is not in use.";
