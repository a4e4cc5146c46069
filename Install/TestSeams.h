#pragma once
// Test seams: answers that an end-to-end test can put in place of what the machine reports, for
// paths that cannot happen under Wine (no rights, an old Windows, an old browser, no SSE2).
// They are read only when the environment variable OV_TEST_SEAMS names a file; the file is an
// INI file whose [Seams] section holds the values (see README, "Test seams"). Without the
// variable every seam is absent and the installer asks the machine.

#include "Core/Text/OvString.h"

// The variable naming the seams file.
inline constexpr wchar_t kTestSeamsVariable[] = L"OV_TEST_SEAMS";

// The seam's text, or empty text when there is no seams file or no such value.
OvString GetTestSeam(const wchar_t* name);
// True and the value when the seam is set.
bool GetTestSeam(const wchar_t* name, OvString& value);
