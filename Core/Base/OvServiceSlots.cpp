#include "Core/Base/OvServiceSlots.h"

OvServiceSlots& OvServices()
{
    // Constant-initialised: usable from any static initialiser.
    static OvServiceSlots slots;
    return slots;
}
