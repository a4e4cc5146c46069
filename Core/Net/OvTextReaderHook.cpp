/*
 * Sends text file reads through a fresh CFileLoader per path once InstallFileLoaderTextReader
 * registers ReadThroughLoader. When the reader library cannot be loaded, each read is logged and
 * done directly from the local file instead.
 */
#include "Core/Net/OvTextReaderHook.h"

#include "Core/Files/OvFileLocation.h"
#include "Core/Net/CFileLoader.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvTextFileLoader.h"

namespace {

bool ReadThroughLoader(const wchar_t* path, OvString& text, int encoding)
{
    // Without the reader library local files are still read.
    if (!LoadReaderLibrary(L"")) {
        OvLogReport(L"CFileLoader::LoadText", L"No reader library; %s is read directly", path);
        return LoadLocalTextFile(path, text, encoding);
    }
    CFileLoader loader;
    OvFileLocation location;
    location.SetPlainPath(path);
    return loader.LoadText(location, text, encoding);
}

}  // namespace

void InstallFileLoaderTextReader()
{
    SetTextFileReader(ReadThroughLoader);
}
