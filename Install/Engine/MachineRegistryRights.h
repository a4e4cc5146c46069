#pragma once
// The registry write test that tells whether the installer may change the machine: a value is
// written, read back and removed under HKEY_LOCAL_MACHINE\Software\Orvane\Rights Check.

inline constexpr wchar_t kRightsCheckParentKey[] = L"Software\\Orvane";
inline constexpr wchar_t kRightsCheckKey[] = L"Rights Check";

// True when the test passed. The "Rights Check" key is deleted whenever its parent was opened,
// pass or fail. Test seam "RegistryWriteDenied" = 1 makes the value write fail as access denied.
bool CanWriteMachineRegistry();
