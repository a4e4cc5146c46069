#pragma once
// The parts of the plug-in module interfaces that the installer calls to recognise and register
// a module: the product's own input plug-ins, outside input, DSP and visualisation plug-ins, VST
// effects and remote-control plug-ins. Only the exports named here are looked up, and only the
// record fields named here are read. Every entry is __cdecl.

#include <windows.h>

#include <cstdint>

// A receiver through which a module writes text into one of the installer's strings. The slot
// order is fixed: modules call it by position.
struct IOvDllString {
    virtual const wchar_t* GetText() = 0;
    // A negative length means up to the terminating zero; 0 empties the text.
    virtual void Set(const wchar_t* text, int length) = 0;
    virtual void Empty() = 0;
    // A writable buffer of at least size characters, private until ReleaseBuffer.
    virtual wchar_t* GetBuffer(int size) = 0;
    // Ends the buffer at length (-1: at its terminating zero); the length.
    virtual int ReleaseBuffer(int length) = 0;
};

// A module's export as the entry type it is known by; null when the module has none.
template <class Entry>
Entry PluginEntry(HMODULE module, const char* name)
{
    return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// ---- The product's own input plug-ins: GetInputSource ---------------------------------------

struct IOvPluginContext;

// What GetInputSource hands out. The installer calls the first and the third slot only.
struct IOvInputSource {
    // Destroys the object; the installer passes 1.
    virtual void Destroy(int flags) = 0;
    // Not called by the installer.
    virtual int Reserved() = 0;
    // Writes the answer for the identifier into the receiver; false when there is none.
    virtual bool GetInfo(int identifier, IOvDllString* receiver) = 0;
};

namespace InputSourceInfo {
constexpr int kName = 2;
constexpr int kFileTypes = 4;        // "extension;description;extension;description..."
constexpr int kInterfaceVersion = 24;
constexpr int kRequiredVersion = 4;
}  // namespace InputSourceInfo

using GetInputSourceProc = IOvInputSource*(__cdecl*)(IOvPluginContext* context);

// ---- Outside input, DSP and visualisation plug-ins ------------------------------------------

// The module record of an input plug-in; the fields after the fifth are not read.
struct WinampInputModule {
    int version;
    const char* description;
    HWND mainWindow;
    HINSTANCE instance;
    // Pairs of zero-ended texts: extensions ("mp3;mp2") and their description; an empty
    // extensions text ends the list.
    const char* fileExtensions;
};
using WinampGetInModule2Proc = WinampInputModule*(__cdecl*)();

// The header of a DSP plug-in; the fields after the second are not read.
struct WinampDspHeader {
    int version;
    const char* description;
};
using WinampDspGetHeader2Proc = WinampDspHeader*(__cdecl*)();

// ---- VST effects ---------------------------------------------------------------------------

struct VstEffect;
using VstHostCallback = intptr_t(__cdecl*)(VstEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                           void* data, float option);
using VstDispatcherProc = intptr_t(__cdecl*)(VstEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                             void* data, float option);
using VstProcessProc = void(__cdecl*)(VstEffect* effect, float** inputs, float** outputs, int32_t frames);
using VstSetParameterProc = void(__cdecl*)(VstEffect* effect, int32_t index, float value);
using VstGetParameterProc = float(__cdecl*)(VstEffect* effect, int32_t index);

// The effect record; the fields after the program count are not read.
struct VstEffect {
    int32_t magic;   // kVstMagic
    VstDispatcherProc dispatcher;
    VstProcessProc process;
    VstSetParameterProc setParameter;
    VstGetParameterProc getParameter;
    int32_t programCount;
};
using VstPluginMainProc = VstEffect*(__cdecl*)(VstHostCallback host);

namespace Vst {
constexpr int32_t kMagic = 0x56737450;   // 'VstP'
constexpr int32_t kOpen = 0;
constexpr int32_t kClose = 1;
constexpr int32_t kSetProgram = 2;
constexpr int32_t kGetProgram = 3;
constexpr int32_t kGetProgramName = 5;
constexpr int32_t kSetChunk = 24;        // index 1: the data of one program
constexpr int32_t kGetVstVersion = 58;
constexpr int32_t kHostVersion = 1;      // host callback: the host's VST version
constexpr int32_t kMaximumVersion = 2400;
constexpr int kProgramNameBytes = 1024;
}  // namespace Vst

// ---- Remote-control plug-ins ---------------------------------------------------------------

namespace Girder {
constexpr int kRecordBytes = 112;
constexpr int kCopyTextOffset = 48;      // copies a text, answers 1
constexpr int kZeroDoubleOffset = 72;    // answers 0.0
constexpr int kEventOffset = 100;        // the event callback
constexpr int kTextBytes = 255;
}  // namespace Girder

using GirRequestedApiProc = int(__cdecl*)(int api);
using GirOpenProc = int(__cdecl*)(int major, int minor, int build, void* functions);
using GirDeviceNumProc = int(__cdecl*)();
using GirTextProc = void(__cdecl*)(char* buffer, int size);
// The event callback of the function record: the event text, the device and the payload.
using GirEventProc = int(__cdecl*)(const char* event, int device, void* payload, int payloadSize);
using GirCopyTextProc = int(__cdecl*)(char* destination, const char* source, int size);
