/*
 * Wraps the two global registration functions so that each call is logged. In-process registration
 * logs its outcome; the RegSvr32 route logs the path (and 64-bit) before running and returns the
 * result without logging it.
 */
#include "Install/Engine/CComponentRegistrar.h"

#include "Core/Text/OvLog.h"
#include "Install/Engine/ComponentRegistration.h"

bool CComponentRegistrar::RegisterInProcess(const OvString& path)
{
    const bool ok = ::RegisterInProcess(path);
    OvLogWrite(L"CComponentRegistrar::RegisterInProcess",
               OvString(L"\"") + path + (ok ? L"\": registered" : L"\": not registered"));
    return ok;
}

bool CComponentRegistrar::RegisterWithRegSvr32(bool is64Bit, const OvString& path)
{
    OvLogWrite(L"CComponentRegistrar::RegisterWithRegSvr32",
               OvString(L"\"") + path + (is64Bit ? L"\" (64-bit)" : L"\""));
    return ::RegisterWithRegSvr32(is64Bit, path, true);
}
