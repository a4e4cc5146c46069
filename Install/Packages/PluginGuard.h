#pragma once
// Calls into a plug-in module under a guard: a structured exception (an access violation, a
// division by zero...) or a C++ exception that leaves the module is caught, logged with the
// module and the entry, and answered as a failed call, so that a faulty module cannot take the
// installer down.

#include "Core/Text/OvString.h"

#include <functional>

// Runs call; false when an exception left it (logged under scope with what and the module).
bool CallPluginGuarded(const wchar_t* scope, const OvString& module, const wchar_t* what,
                       const std::function<void()>& call);
