/*
 * Creates, fills and reads the per-process information block. Block opens the shared memory named
 * after the process id on first use, and fills it only when no module of the process has marked it
 * initialised yet; every later call returns the same mapping. Paths go in and out through
 * StorePath and ReadPath, which keep each fixed-size field terminated.
 */
#include "Core/Runtime/OvProcessInfo.h"

#include "Core/Files/OvFileSystem.h"
#include "Core/Base/OvLock.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Runtime/OvSharedMemory.h"
#include "Core/Text/OvStringFormat.h"

#include <cstring>
#include <cwchar>


OvString OvProcessInfo::BlockName(DWORD processId)
{
    // Example: process 4321 gives a name ending in "v23 (4321)"; a module built with another
    // kBlockVersion opens a different block.
    return OvFormat(L"Orvane Process v%d (%d)", kBlockVersion, static_cast<int64_t>(processId));
}

OvProcessInfoBlock* OvProcessInfo::Block()
{
    static auto* lock = new OvLock();
    // Kept open for the life of the process (never destroyed, so static destructors may use it).
    static OvSharedMemory* memory = new OvSharedMemory();
    OvLockGuard guard(*lock);
    // Later calls skip Open and return the mapping already held.
    if (memory->IsOpen()) return static_cast<OvProcessInfoBlock*>(memory->Data());
    if (!memory->Open(BlockName(GetCurrentProcessId()), sizeof(OvProcessInfoBlock))) return nullptr;
    auto* block = static_cast<OvProcessInfoBlock*>(memory->Data());
    // Another module of the same process may have filled the block already; its contents are kept
    // as they are.
    if (!block->initialised) Fill(block);
    return block;
}

bool OvProcessInfo::StorePath(wchar_t (&field)[OvProcessInfoBlock::kPathUnits], const wchar_t* path)
{
    if (!path) path = L"";
    const size_t length = wcslen(path);
    // Example: 259 units fit, with the terminator in the last unit; 260 units do not, and the
    // field is left all zero.
    const bool fits = length < OvProcessInfoBlock::kPathUnits;
    // Clearing the whole field first removes what is left of a longer earlier path.
    wmemset(field, 0, OvProcessInfoBlock::kPathUnits);
    if (fits) wmemcpy(field, path, length);
    return fits;
}

OvString OvProcessInfo::ReadPath(const wchar_t (&field)[OvProcessInfoBlock::kPathUnits])
{
    return OvString(field, OvProcessInfoBlock::kPathUnits - 1);
}

void OvProcessInfo::Fill(OvProcessInfoBlock* block)
{
    // Zeroing first leaves every field this function does not write, the installer flag included,
    // at zero.
    memset(block, 0, sizeof *block);
    block->initialised = 1;
    const OvString program = ::GetProgramFile();
    StorePath(block->programFile, program);
    const OvString programFolder = GetFolderOfPath(program);
    bool portable = false;
    const OvString install =
        EnsureTrailingBackslash(ResolveInstallPath(L"", programFolder, programFolder, &portable));
    StorePath(block->installFolder, install);
    StorePath(block->dataRootFolder, install);
    StorePath(block->librariesFolder, install);
    block->portable = portable ? 1 : 0;
    // Stores the predefined root's handle value; as a predefined constant it fits the 32-bit
    // field.
    block->settingsRootKey = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(HKEY_CURRENT_USER));
    // The filling thread is the one IsMainThread later compares against.
    block->threadId = GetCurrentThreadId();
    // A portable installation keeps its application data under the install folder rather than the
    // user's folder.
    StorePath(block->applicationDataFolder,
              portable ? install + L"Application Data\\" : GetUserApplicationDataFolder());
    block->reserved3160 = -1;
    block->reserved3164 = -1;
    block->reserved3168 = 99;
}

void OvProcessInfo::SetInstallerFlag(bool installer)
{
    if (OvProcessInfoBlock* block = Block()) block->installer = installer ? 1 : 0;
}

OvString OvProcessInfo::GetProgramFile()
{
    OvProcessInfoBlock* block = Block();
    return block ? ReadPath(block->programFile) : OvString();
}

bool IsMainThread()
{
    const OvProcessInfoBlock* block = OvProcessInfo::Block();
    // False when the block could not be opened.
    return block && block->threadId == GetCurrentThreadId();
}
