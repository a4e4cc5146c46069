/*
 * Finds the installer's resource and art files below the program's data folder. DataFolder takes
 * the folder of the recorded program file, or the program folder when none is recorded, and then
 * adds "Data\". Find looks through a table of up to two folders for the given kind and returns the
 * first file that exists.
 */
#include "Install/Associations/CResourceFiles.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Runtime/OvProcessInfo.h"
#include "Core/Runtime/OvProductPaths.h"

OvString CResourceFiles::DataFolder()
{
    OvString program = OvProcessInfo::GetProgramFile();
    OvString folder = program.IsEmpty() ? GetProgramFolder() : GetFolderOfPath(program);
    // When the folder is empty the result is just "Data\", a relative path.
    if (!folder.IsEmpty() && !folder.EndsWith(L"\\")) folder += L'\\';
    return folder + L"Data\\";
}

OvString CResourceFiles::Find(int kind, const wchar_t* name, const OvString& dataFolder)
{
    static const wchar_t* const kFolders[][2] = {
        {L"Custom Resources", L"Default Resources"}, {L"Default Resources", nullptr}, {L"Custom Resources", nullptr},
        {L"Custom Art", L"Default Art"},             {L"Default Art", nullptr},       {L"Custom Art", nullptr},
    };
    // This range check keeps kind within the six rows of kFolders; a null or empty name finds
    // nothing.
    if (kind < 0 || kind > 5 || !name || !*name) return OvString();
    for (const wchar_t* folder : kFolders[kind]) {
        // A null entry ends the search for kinds that have only one folder.
        if (!folder) break;
        const OvString path = dataFolder + folder + L"\\" + name;
        if (FileExists(path)) return path;
    }
    return OvString();
}
