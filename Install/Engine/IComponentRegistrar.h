#pragma once
// The registration routes the file copy hands copied components to. The install run passes an
// implementation built on the process runner's routes.

#include "Core/Text/OvString.h"

struct IComponentRegistrar {
    // Loads the component and calls its DllRegisterServer; true on a success code.
    virtual bool RegisterInProcess(const OvString& path) = 0;
    // Registers through the system's registration tool (the native one for a 64-bit component).
    virtual bool RegisterWithRegSvr32(bool is64Bit, const OvString& path) = 0;
};
