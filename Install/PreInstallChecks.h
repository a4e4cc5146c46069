#pragma once
// The checks made before the wizard opens, in this order: rights, running copy, background
// service, browser, processor, operating system.

#include "Core/Text/OvString.h"

// True when the installation may go on. When false, the check's message has been shown (or the
// user declined), exitCode receives the installer's exit code for it and reason says why.
bool RunPreInstallChecks(int* exitCode = nullptr, OvString* reason = nullptr);

// The address opened by "Download" in the browser warning.
inline constexpr wchar_t kBrowserDownloadAddress[] = L"https://www.microsoft.com/download/internet-explorer";
