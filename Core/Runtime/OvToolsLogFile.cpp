/*
 * Keeps one process-wide log path behind a lock, so a path set on one thread is read whole on
 * another.
 */
#include "Core/Runtime/OvToolsLogFile.h"

#include "Core/Base/OvLock.h"

namespace {

OvLock& Lock()
{
    static auto* lock = new OvLock();
    return *lock;
}

OvString& Path()
{
    static auto* path = new OvString();
    return *path;
}

}  // namespace

void SetToolsLogFile(const wchar_t* path)
{
    OvLockGuard guard(Lock());
    // A null path is stored as empty text.
    Path() = path ? path : L"";
}

OvString GetToolsLogFile()
{
    OvLockGuard guard(Lock());
    return Path();
}
