#pragma once
// The per-file copy decision of the file copy: copy mode, version comparison, platform and the
// run-time libraries that are copied on their own. Pure: versions come through a reader.

#include "Core/Text/OvString.h"

#include <windows.h>

#include <cstdint>

// Copy mode of one folder copy; tested as bits where the font step is concerned.
enum CopyMode : int {
    kCopyCheckVersion = 0,     // programs and libraries only when the source is newer
    kCopyAlwaysOverwrite = 1,  // every file
    kCopyFont = 2,             // every file, then added to the system font table
};

// One file's version as read for the decision.
struct VersionReading {
    enum class State { kNotRead, kPresent, kMissing, kNoResource, kUnreadable, kReaderUnavailable };
    State state = State::kNotRead;
    uint64_t version = 0;   // 0 unless present
    DWORD error = 0;        // the system error of an unreadable file

    // For the log: "1.2.3.4", "not compared", "missing", "none", "unreadable (<error text>)",
    // "unknown (version library unavailable)".
    OvString Describe() const;
};

struct IVersionReader {
    virtual VersionReading Read(const OvString& path) = 0;
};

enum class CopyVerdict {
    kCopy,
    kKeepNewer,            // the installed file is newer
    kKeepSame,             // the installed file has the same version
    kSkip64Bit,            // a 64-bit file on a 32-bit Windows: neither copied nor registered
    kSkipRuntimeLibrary,   // copied only by the run-time library copy
};

struct CopyRequest {
    OvString source;
    OvString destination;
    OvString installDirectory;   // with its trailing backslash
    int mode = kCopyAlwaysOverwrite;
    bool wow64 = false;          // the process runs under WOW64
};

struct CopyDecision {
    CopyVerdict verdict = CopyVerdict::kCopy;
    const wchar_t* rule = L"";   // the rule that decided, for the log
    bool is64Bit = false;
    bool registrable = false;    // a component to register once in place
    VersionReading source;
    VersionReading installed;
};

namespace CopyRules {

// The file name part of a path (after the last backslash or slash).
OvString FileNameOf(const wchar_t* path);
// A program or library whose version decides in check-version mode (.dll .exe .ocx .ax).
bool IsVersionedFile(const wchar_t* path);
// A component that gets registered once copied (.dll .ocx .ax, but not the shell extension).
bool IsRegistrableComponent(const wchar_t* path);
bool IsShellExtension(const wchar_t* path);
// One of the product's own run-time libraries, by its file name.
bool IsRuntimeLibrary(const wchar_t* path);
// A file of the 64-bit part: under installDirectory + "x64\\", or the 64-bit audio driver.
bool Is64BitFile(const wchar_t* destination, const wchar_t* installDirectory);

CopyDecision Decide(const CopyRequest& request, IVersionReader& versions);

// The system's text of an error code, with the code: "Access denied. (error 5)".
OvString SystemErrorText(DWORD error);

// The verdict's text for the log ("copied", "kept: installed file is newer", ...).
const wchar_t* VerdictText(CopyVerdict verdict);

}  // namespace CopyRules
