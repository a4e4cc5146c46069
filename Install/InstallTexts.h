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
