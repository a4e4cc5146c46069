#pragma once
// The slots through which the lower layers reach services that live above them.
//
// The runtime layer fills the tools-library slots when the tools library loads and empties them
// when it unloads; it fills the folder slots as soon as it is part of the program (the product
// paths work without the tools library). Tests fill slots with fakes. An empty slot means the
// caller's own fallback, which is what the caller did before the tools library was loaded.

#include "Core/Base/OvToolsServices.h"

#include <atomic>
#include <string>

struct OvServiceSlots {
    std::atomic<IOvTextService*> text{nullptr};               // search and ordering ignoring case
    std::atomic<IOvLogSink*> log{nullptr};                    // the tools library's log
    std::atomic<IOvFileSystemService*> fileSystem{nullptr};   // folder validity and existence
    std::atomic<IOvThreadService*> threads{nullptr};          // worker-thread registration
    std::atomic<std::wstring (*)()> tempFolder{nullptr};      // the product's temp folder
    std::atomic<std::wstring (*)()> installFolder{nullptr};   // the install folder of this process
};

// The process's (or, in a DLL, the module's) one set of slots.
OvServiceSlots& OvServices();

// Puts a service into a slot for a scope and puts the previous one back after it (tests).
template <class T>
class OvScopedSlot {
public:
    OvScopedSlot(std::atomic<T>& slot, T value) : slot_(slot), previous_(slot.exchange(value)) {}
    ~OvScopedSlot() { slot_ = previous_; }
    OvScopedSlot(const OvScopedSlot&) = delete;
    OvScopedSlot& operator=(const OvScopedSlot&) = delete;

private:
    std::atomic<T>& slot_;
    T previous_;
};
