#pragma once
// The installation log: "%TEMP%\Orvane Install Wizard.log" (or the file the program asked for),
// UTF-8, appended to by every run. It opens on its first line with the run's header line; each
// line: date and time, process id, scope, text.

#include "Core/Runtime/OvToolsInterface.h"

class LogFile : public IOvDiagnostics {
public:
    static constexpr const wchar_t* kFileName = L"Orvane Install Wizard.log";

    LogFile();
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens the log now unless a line already did (the library's initialisation).
    void Open();
    void Log(const wchar_t* scope, const wchar_t* text) override;
    void LogAt(const SYSTEMTIME& time, const wchar_t* scope, const wchar_t* text) override;
    void QueryLogPath(OvDllString& path) override { path.Set(path_); }
    // The file the program asked for (the export "SetOvToolsLogFile"), taken when the log opens.
    static void SetRequestedFile(const wchar_t* path);

private:
    // Chooses the file and writes the header; the caller holds the lock.
    void OpenLocked();
    void WriteLocked(const OvString& line);
    OvString path_;
    OvString refusal_;   // why the file asked for was not taken, until Open says it
    // A kernel mutex: a writer's thread that is killed while writing does not leave it held.
    HANDLE lock_ = nullptr;
    HANDLE file_ = INVALID_HANDLE_VALUE;   // opened for appending on the first line
};
