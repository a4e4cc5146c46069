// Small plug-in modules of every kind the installer recognises, one DLL per kind, chosen by the
// definition FIXTURE_KIND at build time:
//   1 the product's input plug-in, interface version FIXTURE_INPUT_VERSION, types
//     "ogg;Ogg Vorbis;oga"
//   2 an outside input plug-in: "mp3;mp2" / "MPEG Audio"
//   3 a DSP plug-in   4 a visualisation plug-in   5 DSP and visualisation
//   6 a VST effect of version FIXTURE_VST_VERSION with two programs, the second unnamed
//   7 a remote-control plug-in
//   8 a library that is none of them
//   9 a module that faults in GetInputSource and in its VST dispatcher, and is a good DSP plug-in
// Texts reach the installer only through its receiver (IOvDllString).

#include "Install/Packages/PluginInterfaces.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#define FIXTURE_EXPORT extern "C" __declspec(dllexport)

namespace {

char g_record[512];   // what the module was told, for the test to read

void Record(const char* text)
{
    strncat(g_record, text, sizeof g_record - strlen(g_record) - 1);
}

}  // namespace

// What the module was told since it was first loaded ("" for nothing).
FIXTURE_EXPORT const char* __cdecl FixtureRecord()
{
    return g_record;
}

#if FIXTURE_KIND == 1
namespace {
class Source final : public IOvInputSource {
public:
    virtual ~Source() = default;
    void Destroy(int flags) override
    {
        Record(flags == 1 ? "destroy1;" : "destroy?;");
        delete this;
    }
    int Reserved() override { return 0; }
    bool GetInfo(int identifier, IOvDllString* receiver) override
    {
        switch (identifier) {
        case InputSourceInfo::kName: receiver->Set(L"Fixture Vorbis Input", -1); return true;
        case InputSourceInfo::kFileTypes: receiver->Set(L"ogg;Ogg Vorbis;oga;ignored", 18); return true;
        case InputSourceInfo::kInterfaceVersion: {
            wchar_t* buffer = receiver->GetBuffer(16);
            swprintf(buffer, 16, L"%d", FIXTURE_INPUT_VERSION);
            receiver->ReleaseBuffer(-1);
            return true;
        }
        default: receiver->Empty(); return false;
        }
    }
};
}  // namespace

FIXTURE_EXPORT IOvInputSource* __cdecl GetInputSource(IOvPluginContext*)
{
    return new Source;
}
#endif

#if FIXTURE_KIND == 2
namespace {
WinampInputModule g_module = {0x100, "Fixture MPEG Decoder", nullptr, nullptr, "mp3;mp2\0MPEG Audio\0\0"};
}
FIXTURE_EXPORT WinampInputModule* __cdecl winampGetInModule2()
{
    return &g_module;
}
#endif

#if FIXTURE_KIND == 3 || FIXTURE_KIND == 5 || FIXTURE_KIND == 9
namespace {
WinampDspHeader g_dsp = {0x20, FIXTURE_KIND == 9 ? "Fixture Survivor" : "Fixture Echo"};
}
FIXTURE_EXPORT WinampDspHeader* __cdecl winampDSPGetHeader2()
{
    return &g_dsp;
}
#endif

#if FIXTURE_KIND == 4 || FIXTURE_KIND == 5
namespace {
int g_vis = 0x101;
}
FIXTURE_EXPORT void* __cdecl winampVisGetHeader()
{
    return &g_vis;
}
#endif

#if FIXTURE_KIND == 6 || FIXTURE_KIND == 9
namespace {
VstEffect g_effect;
int g_program = 0;

intptr_t __cdecl Dispatcher(VstEffect*, int32_t opcode, int32_t index, intptr_t value, void* data, float)
{
    char text[160];
    switch (opcode) {
    case Vst::kOpen: {
#if FIXTURE_KIND == 9
        *static_cast<volatile int*>(nullptr) = 1;
#endif
        wchar_t folder[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, folder);
        snprintf(text, sizeof text, "open in %ls;", folder);
        Record(text);
        return 0;
    }
    case Vst::kClose: Record("close;"); return 0;
    case Vst::kGetVstVersion: return FIXTURE_VST_VERSION;
    case Vst::kGetProgram: return g_program;
    case Vst::kSetProgram: g_program = static_cast<int>(value); return 0;
    case Vst::kGetProgramName: strcpy(static_cast<char*>(data), g_program == 0 ? "Small Hall" : ""); return 0;
    case Vst::kSetChunk: {
        snprintf(text, sizeof text, "chunk %d program %d:", static_cast<int>(index), g_program);
        Record(text);
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (intptr_t i = 0; i < value && i < 32; ++i) {
            snprintf(text, sizeof text, "%02x", bytes[i]);
            Record(text);
        }
        Record(";");
        return 1;
    }
    default: return 0;
    }
}
}  // namespace

FIXTURE_EXPORT VstEffect* __cdecl VSTPluginMain(VstHostCallback host)
{
    if (host(nullptr, Vst::kHostVersion, 0, 0, nullptr, 0.0f) != Vst::kMaximumVersion) return nullptr;
    g_effect.magic = Vst::kMagic;
    g_effect.dispatcher = &Dispatcher;
    g_effect.programCount = 2;
    g_program = 0;
    return &g_effect;
}
#endif

#if FIXTURE_KIND == 7
FIXTURE_EXPORT int __cdecl gir_requested_api(int api)
{
    return api >= 1 ? 1 : 0;
}
FIXTURE_EXPORT int __cdecl gir_open(int major, int minor, int build, void* functions)
{
    const uint32_t* words = static_cast<const uint32_t*>(functions);
    if (major != 3 || minor != 2 || build != 9 || !words || words[0] != Girder::kRecordBytes) return 0;
    // The text copy of the record must answer 1 and copy.
    char copy[16] = {};
    auto copyText = reinterpret_cast<GirCopyTextProc>(words[Girder::kCopyTextOffset / 4]);
    if (copyText(copy, "checked", sizeof copy) != 1 || strcmp(copy, "checked") != 0) return 0;
    Record("open;");
    return 1;
}
FIXTURE_EXPORT int __cdecl gir_devicenum()
{
    return 77;
}
FIXTURE_EXPORT void __cdecl gir_name(char* buffer, int size)
{
    snprintf(buffer, size, "Fixture Remote");
}
FIXTURE_EXPORT void __cdecl gir_description(char* buffer, int size)
{
    snprintf(buffer, size, "Keys from afar");
}
FIXTURE_EXPORT void __cdecl gir_version(char* buffer, int size)
{
    snprintf(buffer, size, "1.4.2");
}
FIXTURE_EXPORT int __cdecl gir_close()
{
    Record("close;");
    return 1;
}
FIXTURE_EXPORT int __cdecl gir_start()
{
    Record("start;");
    return 1;
}
FIXTURE_EXPORT int __cdecl gir_stop()
{
    Record("stop;");
    return 1;
}
#endif

#if FIXTURE_KIND == 8
FIXTURE_EXPORT int __cdecl FixtureNothing()
{
    return 0;
}
#endif

#if FIXTURE_KIND == 9
FIXTURE_EXPORT IOvInputSource* __cdecl GetInputSource(IOvPluginContext*)
{
    Record("faulting;");
    return *static_cast<IOvInputSource* volatile*>(nullptr);
}
#endif
