#pragma once
// The registration routes of the installed machine: in process through DllRegisterServer and
// through the system's RegSvr32.exe. Each registration is logged with its outcome.

#include "Install/Engine/IComponentRegistrar.h"

class CComponentRegistrar : public IComponentRegistrar {
public:
    bool RegisterInProcess(const OvString& path) override;
    bool RegisterWithRegSvr32(bool is64Bit, const OvString& path) override;
};
