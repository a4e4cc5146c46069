/*
 * Each target registers its own window class and creates a hidden window on the constructing
 * thread, which becomes its owner. PostCommand queues a record under lock_ and posts
 * kCommandMessage. The shared window procedure maps the window back to its live target through
 * FromWindow and pumps the queue on the owner. Timer requests from other threads travel as
 * internal records, and owner-side SetTimer and KillTimer first apply those already queued, so
 * requests keep their order. A process-wide registry records the live targets.
 */
#include "Core/Threads/OvCmdTarget.h"

#include "Core/Text/OvStringFormat.h"

#include <algorithm>

namespace {

// The targets alive in this process: a window's user data is trusted only when it names one.
OvLock& RegistryLock()
{
    // Allocated once and never deleted, so the lock and the list stay usable for targets destroyed
    // during static destruction.
    static auto* lock = new OvLock();
    return *lock;
}

std::vector<OvCmdTarget*>& Registry()
{
    static auto* targets = new std::vector<OvCmdTarget*>();
    return *targets;
}

constexpr int kClassNameAttempts = 64;

}  // namespace

bool PumpPendingTimers::Matches(const OvCommand& command)
{
    return command.internal &&
           (command.kind == OvCmdTarget::kSetTimerRequest || command.kind == OvCmdTarget::kKillTimerRequest);
}

OvCmdTarget::OvCmdTarget()
{
    CreateHiddenWindow();
}

OvCmdTarget::~OvCmdTarget()
{
    DestroyHiddenWindow();
}

void OvCmdTarget::CreateHiddenWindow()
{
    if (window_) return;
    ownerThreadId_ = GetCurrentThreadId();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // The seed mixes the module handle, the tick count and the this pointer, and it appears in hex
    // in the class name.
    uint32_t value = (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(instance)) * 33 + GetTickCount()) * 33 +
                     static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
    // Different targets can meet on the same value; the next one is taken then.
    OvString name;
    for (int attempt = 0; attempt < kClassNameAttempts && name.IsEmpty(); ++attempt, ++value) {
        OvString candidate = OvFormat(L"%s0x%X", kClassPrefix, value);
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = candidate;
        // Any registration error other than a name clash gives up, leaving the target without a
        // window.
        if (RegisterClassExW(&windowClass))
            name = candidate;
        else if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return;
    }
    // All attempts clashed, so there is no window: IsValid is false and every PostCommand fails.
    if (name.IsEmpty()) return;
    HWND window = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_NOPARENTNOTIFY, name, L"", 0, 0, 0, 0, 0,
                                  GetDesktopWindow(), nullptr, instance, nullptr);
    if (!window) {
        UnregisterClassW(name, instance);
        return;
    }
    {
        OvLockGuard guard(RegistryLock());
        // The target is registered before window_ is set, and FromWindow still refuses the window
        // until window_ and className_ match below.
        Registry().push_back(this);
    }
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    OvLockGuard guard(lock_);
    className_ = name;
    window_ = window;
}

void OvCmdTarget::DestroyHiddenWindow()
{
    HWND window;
    {
        OvLockGuard guard(lock_);
        queue_.clear();
        window = window_;
        window_ = nullptr;   // from here on posted records are dropped
    }
    {
        OvLockGuard guard(RegistryLock());
        auto& targets = Registry();
        targets.erase(std::remove(targets.begin(), targets.end(), this), targets.end());
    }
    if (!window) return;
    // The procedure is swapped for DefWindowProcW first, so messages sent while the window is
    // destroyed never reach this target.
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
    DestroyWindow(window);
    // The class is unregistered only after its one window is gone.
    UnregisterClassW(className_, GetModuleHandleW(nullptr));
    className_.Empty();
}

bool OvCmdTarget::IsValid() const
{
    OvLockGuard guard(lock_);
    return window_ != nullptr;
}

bool OvCmdTarget::PostCommand(const OvCommand& command)
{
    OvLockGuard guard(lock_);
    if (!window_) return false;
    queue_.push_back(command);
    PostMessageW(window_, kCommandMessage, 0, 0);
    return true;
}

void OvCmdTarget::PumpCommands(IOvCommandFilter* filter)
{
    // Off the owner thread, a pump only discards records the filter matches but rejects.
    // Everything else waits for the owner.
    const bool onOwner = GetCurrentThreadId() == ownerThreadId_;
    lock_.Enter();
    if (!window_) {
        lock_.Leave();
        return;
    }
    size_t i = 0;
    while (i < queue_.size()) {
        const OvCommand command = queue_[i];
        if (filter && !filter->Matches(command)) {
            ++i;
            continue;
        }
        if (filter && !filter->Accepts(command)) {
            queue_.erase(queue_.begin() + i);
            continue;
        }
        if (!onOwner) {
            ++i;
            continue;
        }
        // The record is removed before running, so a nested pump cannot run it again.
        queue_.erase(queue_.begin() + i);
        if (PumpPendingTimers().Matches(command)) {
            // Applied to the window directly: going through SetTimer would first apply the
            // requests queued after this one.
            if (command.kind == kSetTimerRequest)
                ::SetTimer(window_, command.first, command.second, nullptr);
            else
                ::KillTimer(window_, command.first);
            continue;
        }
        // Run outside the lock; the command may queue, pump or even destroy this target.
        lock_.Leave();
        {
            OvDeleteProbe probe(this);
            OnCommand(command);
            // After deletion no member may be touched, including lock_.
            if (probe.IsDeleted()) return;
        }
        lock_.Enter();
        // The queue may have changed meanwhile: look again from the front.
        i = 0;
    }
    lock_.Leave();
}

bool OvCmdTarget::SetTimer(UINT id, UINT interval)
{
    if (interval < 1) interval = 1;
    // Off the owner thread, only the queuing is reported. The record is {1, id, interval, 0,
    // internal 1}.
    if (GetCurrentThreadId() != ownerThreadId_) return PostCommand({kSetTimerRequest, id, interval, 0, 1});
    PumpPendingTimers pending;
    // Earlier queued requests run first. If another thread queued KillTimer(5) and the owner now
    // calls SetTimer(5, 10), the kill is applied before the new timer, which then survives.
    PumpCommands(&pending);
    HWND window = Window();
    return window && ::SetTimer(window, id, interval, nullptr) != 0;
}

bool OvCmdTarget::KillTimer(UINT id)
{
    if (GetCurrentThreadId() != ownerThreadId_) return PostCommand({kKillTimerRequest, id, 0, 0, 1});
    PumpPendingTimers pending;
    PumpCommands(&pending);
    HWND window = Window();
    return window && ::KillTimer(window, id) != 0;
}

OvCmdTarget* OvCmdTarget::FromWindow(HWND window)
{
    wchar_t name[128] = {};
    if (GetClassNameW(window, name, 128) <= 0) return nullptr;
    if (!OvString(name).StartsWith(kClassPrefix)) return nullptr;
    auto* target = reinterpret_cast<OvCmdTarget*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!target) return nullptr;
    OvLockGuard guard(RegistryLock());
    const auto& targets = Registry();
    // A stale pointer of a destroyed target, or a foreign window with the same prefix, fails one
    // of these checks.
    if (std::find(targets.begin(), targets.end(), target) == targets.end()) return nullptr;
    if (target->window_ != window || !target->className_.Equals(name)) return nullptr;
    return target;
}

LRESULT CALLBACK OvCmdTarget::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        if (OvCmdTarget* target = FromWindow(window)) target->OnTimer(static_cast<UINT>(wParam));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == kCommandMessage) {
        if (OvCmdTarget* target = FromWindow(window)) target->PumpCommands(nullptr);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
