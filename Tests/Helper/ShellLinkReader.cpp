/*
 * Prints the fields of a shell link file. PrintShellLink starts COM, creates the shell link object
 * and loads the file through its IPersistFile interface. It then reads the target, arguments,
 * working folder, icon and description into one shared buffer and writes each as a name=value
 * line. Fail writes the HRESULT as eight hex digits and returns 1.
 */
#include "Tests/Helper/ShellLinkReader.h"

#include "Tests/Support/ConsoleLine.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>

namespace {

void PrintLine(const std::wstring& text)
{
    WriteConsoleLine(text);
}

int Fail(HRESULT hr)
{
    wchar_t text[32];
    // The 32-unit buffer holds "failed 0x" (9) plus 8 hex digits and the terminator.
    swprintf(text, 32, L"failed 0x%08lX", static_cast<unsigned long>(hr));
    PrintLine(text);
    return 1;
}

}  // namespace

int PrintShellLink(const std::wstring& path)
{
    CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link));
    if (FAILED(hr)) return Fail(hr);
    IPersistFile* file = nullptr;
    hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    // Load runs only if the query succeeded; either failure reaches the check below with hr
    // holding its code.
    if (SUCCEEDED(hr)) {
        hr = file->Load(path.c_str(), STGM_READ);
        file->Release();
    }
    if (FAILED(hr)) {
        link->Release();
        return Fail(hr);
    }
    wchar_t text[4 * MAX_PATH];
    // SLGP_RAWPATH: the path as stored, without the shell resolving it.
    text[0] = 0;
    link->GetPath(text, 4 * MAX_PATH, nullptr, SLGP_RAWPATH);
    PrintLine(std::wstring(L"target=") + text);
    // Clearing the shared buffer before each getter means a getter that writes nothing prints an
    // empty value rather than the previous field's text.
    text[0] = 0;
    link->GetArguments(text, 4 * MAX_PATH);
    PrintLine(std::wstring(L"arguments=") + text);
    text[0] = 0;
    link->GetWorkingDirectory(text, 4 * MAX_PATH);
    PrintLine(std::wstring(L"folder=") + text);
    text[0] = 0;
    int index = 0;
    link->GetIconLocation(text, 4 * MAX_PATH, &index);
    PrintLine(std::wstring(L"icon=") + text);
    PrintLine(L"icon-index=" + std::to_wstring(index));
    text[0] = 0;
    link->GetDescription(text, 4 * MAX_PATH);
    PrintLine(std::wstring(L"description=") + text);
    link->Release();
    CoUninitialize();
    return 0;
}
