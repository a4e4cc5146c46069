/*
 * Sends log lines to the diagnostics sink found in the service slots. While no sink is set, it
 * keeps up to 1000 lines, each with its time, in a locked queue. The first write that finds a sink
 * hands the queue over first, so kept lines come before the new one and keep their own times.
 * OvLogScope writes its Start and Finish lines through the same path.
 */
#include "Core/Text/OvLog.h"

#include "Core/Base/OvLock.h"
#include "Core/Base/OvServiceSlots.h"

#include <vector>

namespace {

constexpr size_t kMaxPending = 1000;

OvLock& PendingLock()
{
    static auto* lock = new OvLock();
    return *lock;
}

struct PendingLine {
    SYSTEMTIME time;
    OvString scope;
    OvString text;
};

std::vector<PendingLine>& Pending()
{
    static auto* lines = new std::vector<PendingLine>();
    return *lines;
}

IOvLogSink* Diagnostics()
{
    return OvServices().log;
}

}  // namespace

void OvLogWrite(const wchar_t* scope, const wchar_t* text)
{
    if (IOvLogSink* log = Diagnostics()) {
        OvLogFlushPending();
        log->Log(scope, text);
        return;
    }
    OvLockGuard guard(PendingLock());
    // Lines past the 1000th are dropped silently, so the queue stays bounded until a sink appears.
    if (Pending().size() < kMaxPending) {
        PendingLine line{{}, OvString(scope), OvString(text)};
        GetLocalTime(&line.time);
        Pending().push_back(line);
    }
}

void OvLogFlushPending()
{
    IOvLogSink* log = Diagnostics();
    if (!log) return;
    std::vector<PendingLine> lines;
    {
        OvLockGuard guard(PendingLock());
        // The queue is swapped out under the lock and written after it, so the sink is not called
        // with the lock held.
        lines.swap(Pending());
    }
    for (const PendingLine& line : lines) log->LogAt(line.time, line.scope, line.text);
}

OvLogScope::OvLogScope(const wchar_t* scope, bool enabled) : scope_(scope), enabled_(enabled)
{
    if (enabled_) OvLogWrite(scope_, L"Start");
}

OvLogScope::~OvLogScope()
{
    if (!enabled_) return;
    // The time is read before the line is built and written, so the write is not counted in it.
    const int64_t elapsed = timer_.Elapsed();
    if (hasResult_)
        OvLogWrite(scope_, OvFormat(L"Finish (result: %d) (%d ms)", result_, elapsed));
    else
        OvLogWrite(scope_, OvFormat(L"Finish (%d ms)", elapsed));
}
