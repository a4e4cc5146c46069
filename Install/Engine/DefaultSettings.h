#pragma once
// The product's settings before its first run: the default library and settings of the
// distribution (without the values of the machine they were made on), and the install counters.

#include "Core/Text/OvString.h"

#include <windows.h>

// On a first (or portable) install: copies the distribution's "Library\" folder to the
// product's application data ("Library\", without its "Settings\", with an empty "Clone.flg")
// and imports "Library\Settings\" as the product's settings, then removes the machine-specific
// values. False when skipped because a previous installation was found.
bool LoadDefaultLibraryAndSettings();
// Removes the machine-specific keys and values from the product's settings.
void RemoveMachineSpecificSettings();

// "Properties" counters; previousInstall: a previous installation was found and the install is
// not portable.
void UpdateFirstInstallCounters(bool previousInstall);
// "Installer" counters: the install count goes up by one; unless upgrading, the pending
// release-channel install is cleared.
void UpdateRunCounters(bool upgrade);

// "Sat, 12 Dec 2026 14:05:09 GMT" for the given time (UTC).
OvString FormatInstallDate(const SYSTEMTIME& utc);
