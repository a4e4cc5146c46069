// A test build of the installer: the real start-up, which installs the crash handler, and then,
// with "/CrashTest=<kind>" on the command line, a deliberate crash right after it:
//   AccessViolation  a write to an address near zero
//   HeapDamage       the heap's bookkeeping overwritten first, then the same write
//   PureCall         a pure virtual call
//   Throw            an uncaught C++ exception (std::terminate)
//   TwoThreads       two threads crash at the same moment

#include "Install/CInstallApp.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

// A call through the object under construction. The classes lie outside the unnamed namespace,
// so that the compiler cannot see every class and skip the call.
struct CrashTestBase;
CrashTestBase* volatile underConstruction = nullptr;
void CallPureFunction();
struct CrashTestBase {
    CrashTestBase()
    {
        underConstruction = this;
        CallPureFunction();
    }
    virtual ~CrashTestBase() = default;
    virtual void F() = 0;
};
__attribute__((noinline)) void CallPureFunction()
{
    underConstruction->F();
}
struct CrashTestDerived : CrashTestBase {
    void F() override {}
};

namespace {

// An address near zero, not known to the compiler as such.
volatile uintptr_t nearZero = 0x10;

__attribute__((noinline)) void WriteNearZero()
{
    *reinterpret_cast<volatile int*>(nearZero) = 1;
}

void DamageHeap()
{
    volatile char* first = static_cast<char*>(malloc(24));
    volatile char* second = static_cast<char*>(malloc(24));
    // Overwrites the heap's bookkeeping around the first block and of whatever follows it.
    for (int i = -16; i < 24 + 64; ++i) first[i] = static_cast<char>(0xAB);
    (void)second;
}

HANDLE go = nullptr;
DWORD WINAPI CrashingThread(void*)
{
    WaitForSingleObject(go, INFINITE);
    WriteNearZero();
    return 0;
}

class CCrashTestInstallApp : public CInstallApp {
public:
    void InstallCrashHandler() override
    {
        CInstallApp::InstallCrashHandler();
        for (int i = 0; i < Arguments().GetCount(); ++i) {
            const OvString argument = Arguments()[i];
            if (!argument.StartsWithNoCase(L"/CrashTest=")) continue;
            const OvString kind = argument.Mid(11);
            if (kind.EqualsNoCase(L"HeapDamage")) DamageHeap();
            if (kind.EqualsNoCase(L"PureCall")) CrashTestDerived derived;
            if (kind.EqualsNoCase(L"Throw")) throw std::runtime_error("deliberate");
            if (kind.EqualsNoCase(L"TwoThreads")) {
                go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
                HANDLE threads[2] = {CreateThread(nullptr, 0, CrashingThread, nullptr, 0, nullptr),
                                     CreateThread(nullptr, 0, CrashingThread, nullptr, 0, nullptr)};
                Sleep(100);
                SetEvent(go);
                WaitForMultipleObjects(2, threads, TRUE, INFINITE);
            }
            WriteNearZero();
        }
    }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR, int show)
{
    CCrashTestInstallApp app;
    return app.Run(instance, previous, show);
}
