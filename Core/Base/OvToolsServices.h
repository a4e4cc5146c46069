#pragma once
// The tools library's small services that lower layers use. They take plain wide texts only, so
// they live here; the rest of the tools interface is in Core/Runtime/OvToolsInterface.h.
// Interfaces have no destructors: every object is freed by the module that made it.

#include <windows.h>

// Search and ordering that ignore case (mode 3 searches ignoring case).
struct IOvTextService {
    virtual int Find(const wchar_t* text, const wchar_t* pattern, int from, int mode) = 0;
    virtual int Compare(const wchar_t* a, const wchar_t* b, int mode, int flag) = 0;
};

// Folder and file tests of the tools library; flag is 0 in every call of ours.
struct IOvFileSystemService {
    virtual bool IsValidPath(const wchar_t* path, int flag) = 0;
    virtual bool FolderExists(const wchar_t* path, int flag) = 0;
    virtual bool FileExists(const wchar_t* path, int flag) = 0;
};

// The log's writing half (the first two entries of the tools library's diagnostics).
struct IOvLogSink {
    virtual void Log(const wchar_t* scope, const wchar_t* text) = 0;
    // A line written earlier (kept until the library was loaded), with its own time.
    virtual void LogAt(const SYSTEMTIME& time, const wchar_t* scope, const wchar_t* text) = 0;
};

// A thread that the tools library's main-thread message manager can call back on the main thread.
struct IMainThreadMessageManagerCallback {
    virtual bool OnMainThreadCallback(WPARAM first, LPARAM second) = 0;
};

// The register of worker threads. A registered thread may have messages posted to it that the
// library delivers on the thread that initialised it (the main thread), while it stays registered.
struct IOvThreadService {
    virtual bool Register(IMainThreadMessageManagerCallback* thread) = 0;
    virtual void Unregister(IMainThreadMessageManagerCallback* thread) = 0;
    virtual bool PostToMainThread(IMainThreadMessageManagerCallback* thread, WPARAM first, LPARAM second) = 0;
    virtual bool IsRegistered(IMainThreadMessageManagerCallback* thread) = 0;
};
