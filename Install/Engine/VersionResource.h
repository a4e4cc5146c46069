#pragma once
// The file version of a program's version resource, as one 64-bit number: major, minor, build
// and revision in 16 bits each, most significant first.

#include "Core/Text/OvString.h"

#include <cstdint>

// 0 when the file or its version resource cannot be read.
uint64_t ReadFileVersionNumber(const wchar_t* path);
// "%d.%d.%d" (major, minor, build).
OvString FormatShortVersion(uint64_t version);
// "%d.%d.%d.%d".
OvString FormatFullVersion(uint64_t version);
