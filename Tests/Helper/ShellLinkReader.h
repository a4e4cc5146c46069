#pragma once
// Loads a shell link through IShellLinkW and prints what it holds, one "name=value" line each:
// target, arguments, folder (working folder), icon, icon-index, description. Exit code 0, or 1
// with "failed 0x<hresult>" when the link cannot be loaded.

#include <string>

int PrintShellLink(const std::wstring& path);
