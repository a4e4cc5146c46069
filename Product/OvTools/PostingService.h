#pragma once
// The named locks of the tools library: one system mutex per lock name (the name as
// OvNamedLock::MutexName gives it), so that processes without the library meet the same lock.
// Each thread's locks are kept by name; Unlock releases the calling thread's latest Lock of it.

#include "Core/Runtime/OvToolsInterface.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class LogFile;

class PostingService final : public IOvPostingService {
public:
    explicit PostingService(LogFile& log);
    ~PostingService();
    bool Lock(const wchar_t* name, int timeoutMs, int flag) override;
    void Unlock(const wchar_t* name) override;

private:
    LogFile& log_;
    CRITICAL_SECTION section_;
    std::map<std::pair<DWORD, std::wstring>, std::vector<HANDLE>> held_;
};
