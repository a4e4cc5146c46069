#pragma once
// The file version of a version resource as one 64-bit number (major, minor, build, revision in
// 16 bits each, most significant first).

#include <cstdint>

// 0 when the file or its version resource cannot be read. The system's version library is
// loaded from the system folder when first needed (never imported, so that a library of that
// name beside the installer is not loaded at start).
uint64_t ReadFileVersion64(const wchar_t* path);
