/*
 * Makes sure the DirectX 9 extension library d3dx9_43.dll is present, running the bundled setup
 * program through the dependency installer when it is missing. Windows versions whose OsCode falls
 * between 1000 and 1005 are skipped.
 */
#include "Install/Engine/CInstallDirectX.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvLog.h"
#include "Install/Engine/CDependencyInstaller.h"
#include "Install/InstallTexts.h"
#include "Install/SystemInformation.h"

namespace {

constexpr wchar_t kScope[] = L"CInstallDirectX::Install";

}  // namespace

bool CInstallDirectX::Install()
{
    const int os = OsCode();
    // Skipped versions, and systems that already have the library, count as success.
    if (os >= 1000 && os <= 1005) {
        OvLogReport(kScope, L"Not for this version of Windows (%d): nothing to do", static_cast<int64_t>(os));
        return true;
    }
    const OvString library = GetSystemFolder() + L"d3dx9_43.dll";
    if (FileExists(library)) {
        OvLogReport(kScope, L"%s is present: nothing to do", library);
        return true;
    }
    OvLogReport(kScope, L"%s is missing: the DirectX setup program runs", library);
    const bool ok = installer_.InstallSetupFile(L"d3dx943.exe", L"", TranslateText(kTextDirectXComponents));
    // A failed setup is logged and returned, but the message says the installation continues.
    if (!ok) OvLogWrite(kScope, L"The DirectX components were not installed; the installation goes on");
    return ok;
}
