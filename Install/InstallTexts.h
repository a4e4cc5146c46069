#pragma once
// Every fixed user-visible text of the installer: titles, sentences and button captions.
// Code passes them through TranslateText before filling in values; the end-to-end tests read
// this file to know what a window must say. One definition a line, in this form:
//     inline constexpr wchar_t kName[] = L"Text";

// Single instance
inline constexpr wchar_t kTitleInstaller[] = L"Orvane Installer";
inline constexpr wchar_t kTextAnotherInstance[] = L"Another instance of the Orvane installer is already running on this system.\r\n\r\n";
inline constexpr wchar_t kTextFinishOtherInstallations[] = L"Please finish any other Orvane installations and try again.";

// Setup-file download
inline constexpr wchar_t kTextDownloadNoReader[] = L"Failed to download from \n%s\nInternet reader not found.";
inline constexpr wchar_t kTextFailedToDownloadFrom[] = L"Failed to download from";
inline constexpr wchar_t kTextServerReturned[] = L"Server returned";
inline constexpr wchar_t kTextCanNotCreateFile[] = L"Can not create file";
inline constexpr wchar_t kTextDownloadInternetError[] = L"Failed to download from \n%s\nInternet error.";
inline constexpr wchar_t kTextDownloadCanceled[] = L"Downloading of setup file was canceled.";
inline constexpr wchar_t kTextDownloadHashMismatch[] = L"Failed to download from \n%s\nThe downloaded file is not the expected one.";
