#pragma once
// "d3dx943.exe", the DirectX components' setup program: writes the library it carries
// ("d3dx9_43.dll", resource kDirectXLibraryResource) into the system folder and records the call
// with its outcome. Exit code 0 when the library is in place, else the system's error code.

constexpr int kDirectXLibraryResource = 101;

int InstallDirectXComponents();
