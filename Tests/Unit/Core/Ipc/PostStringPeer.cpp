// The second process of the posting tests.
//   send <channel> <window (hex)> <sender> <count>   posts PostedTestText(sender, 0 .. count-1)
//                                                    in order, each retried until it is taken
//   lock <lock name> <milliseconds> <ready event>    holds the named lock that long
//   abandon <lock name> <ready event>                takes the lock and ends without releasing it
// Exit codes: 0 done, 2 bad arguments, 3 a text could not be posted within a minute, 4 no lock.

#include "Core/Ipc/CPostString.h"
#include "Core/Ipc/OvNamedLock.h"
#include "Tests/Unit/Core/Ipc/PostedTestTexts.h"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

void Signal(const wchar_t* name)
{
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name);
    if (event) {
        SetEvent(event);
        CloseHandle(event);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) return 2;
    const std::wstring mode = argv[1];
    if (mode == L"send" && argc == 6) {
        CPostString channel(argv[2], false);
        HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(wcstoul(argv[3], nullptr, 16)));
        const int sender = _wtoi(argv[4]);
        const int count = _wtoi(argv[5]);
        for (int sequence = 0; sequence < count; ++sequence) {
            const OvString text = PostedTestText(sender, sequence);
            const DWORD start = GetTickCount();
            while (!channel.Post(window, text)) {
                if (GetTickCount() - start > 60000) return 3;
                Sleep(1);
            }
        }
        return 0;
    }
    if (mode == L"lock" && argc == 5) {
        OvNamedLock lock(argv[2]);
        if (!lock.Lock(10000)) return 4;
        Signal(argv[4]);
        Sleep(static_cast<DWORD>(_wtoi(argv[3])));
        lock.Unlock();
        return 0;
    }
    if (mode == L"abandon" && argc == 4) {
        OvNamedLock* lock = new OvNamedLock(argv[2]);   // never released: the lock is abandoned
        if (!lock->Lock(10000)) return 4;
        Signal(argv[3]);
        ExitProcess(0);
    }
    return 2;
}
