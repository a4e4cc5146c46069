#pragma once
// The one way the installer starts other programs: through the shell (optionally waiting with a
// time-out and a cancel event) or through a pipe that captures the program's standard output.

#include "Core/Text/OvStringArray.h"

#include <windows.h>

// Starts file with the arguments joined by single blanks.
//   show: window shown normally; otherwise hidden. The shell's own error user interface appears
//     only for a shown program with showErrors.
//   wait: wait for the process to end; pump: wait in 10 ms slices and handle window messages
//     between them (else 500 ms slices).
//   exitCode: set to -1 first, then receives the program's exit code.
//   priorityClass: applied when not 0 and not NORMAL_PRIORITY_CLASS.
//   showErrors: an "Information" box when the program cannot be started.
//   timeoutMs: below 1 means no limit; tested at the end of each slice. A program that outlives
//     it, or is still running when cancelEvent is signalled, is terminated with exit code -1.
//   verb: the shell verb when not empty.
//   output: when given, the program runs with its standard output on a pipe, collected here;
//     the result is then true only when the program ended by itself with exit code 0.
// True when the program was started and, when waited for, ended by itself.
bool RunProgram(const wchar_t* file, const OvStringArray* arguments, bool show, bool wait, bool pump,
                DWORD* exitCode = nullptr, DWORD priorityClass = NORMAL_PRIORITY_CLASS, bool showErrors = false,
                int timeoutMs = 0, HANDLE cancelEvent = nullptr, const wchar_t* verb = L"",
                OvString* output = nullptr);

// RunProgram with one argument text, waiting.
bool RunProgramAndWait(const wchar_t* file, const wchar_t* arguments, bool show, bool pump,
                       DWORD* exitCode = nullptr, DWORD priorityClass = NORMAL_PRIORITY_CLASS,
                       bool showErrors = false, int timeoutMs = 0, HANDLE cancelEvent = nullptr,
                       const wchar_t* verb = L"", OvString* output = nullptr);
