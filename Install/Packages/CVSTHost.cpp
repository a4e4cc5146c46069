/*
 * Opens a VST effect module for the installer. Open closes any earlier module and makes the
 * module's folder current. OpenEffect then loads the module, finds its entry, checks the magic,
 * sends the open call and checks the version. It then reads the program names and applies a
 * program stored in the settings. Calls into the module go through CallPluginGuarded, mostly via
 * Dispatch, which sets faulted_ on a fault; OpenEffect refuses a module that faulted anywhere.
 * Close runs after a failed Open and from the destructor.
 */
#include "Install/Packages/CVSTHost.h"

#include "Core/Files/OvFileLocation.h"
#include "Core/Props/OvPropertyMap.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Text/OvLog.h"
#include "Core/Text/OvPathText.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/ProductSettings.h"
#include "Install/Packages/OvPluginString.h"
#include "Install/Packages/PluginGuard.h"

#include <string>
#include <vector>

namespace {

constexpr wchar_t kScope[] = L"CVSTHost::Open";
constexpr int kDirectoryBuffer = 2080;

// The host's answers to the module: its VST version, nothing else.
intptr_t __cdecl HostCallback(VstEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    // Every other host request is answered 0, so the module sees a host of version 2400 and
    // nothing more.
    return opcode == Vst::kHostVersion ? Vst::kMaximumVersion : 0;
}

// Appends one byte per pair of hex digits of either case, so "0aFF" gives 0x0A, 0xFF. An odd
// length or a non-hex character returns false, and empty text returns true with no bytes.
bool HexToBytes(const OvString& text, std::vector<unsigned char>& bytes)
{
    auto nibble = [](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9') return c - L'0';
        if (c >= L'a' && c <= L'f') return c - L'a' + 10;
        if (c >= L'A' && c <= L'F') return c - L'A' + 10;
        return -1;
    };
    if (text.Length() % 2) return false;
    for (int i = 0; i < text.Length(); i += 2) {
        const int high = nibble(text[i]), low = nibble(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return true;
}

// The current directory, made the module's folder for the probe and put back afterwards.
class CurrentDirectoryChange {
public:
    explicit CurrentDirectoryChange(const OvString& folder)
    {
        // When the call fails or the directory is longer than the buffer, saved_ stays 0 and
        // nothing is restored. An empty folder leaves the directory as it is.
        saved_ = GetCurrentDirectoryW(kDirectoryBuffer, buffer_);
        if (saved_ == 0 || saved_ >= kDirectoryBuffer) saved_ = 0;
        if (!folder.IsEmpty()) SetCurrentDirectoryW(folder);
    }
    ~CurrentDirectoryChange()
    {
        if (saved_ && !SetCurrentDirectoryW(buffer_))
            OvLogWrite(kScope, OvFormat(L"The current directory %s could not be restored (%d)", buffer_,
                                        static_cast<int64_t>(GetLastError())));
    }

private:
    wchar_t buffer_[kDirectoryBuffer] = {};
    DWORD saved_ = 0;
};

}  // namespace

CVSTHost::CVSTHost() = default;

CVSTHost::~CVSTHost()
{
    Close();
}

bool CVSTHost::Dispatch(const wchar_t* what, int32_t opcode, int32_t index, intptr_t value, void* data,
                        intptr_t& answer)
{
    // A fault leaves answer at 0 and sets faulted_, which stays set until the next Open, so
    // callers that ignore a result still get caught.
    answer = 0;
    VstEffect* effect = effect_;
    if (CallPluginGuarded(kScope, path_, what,
                          [&] { answer = effect->dispatcher(effect, opcode, index, value, data, 0.0f); }))
        return true;
    faulted_ = true;
    return false;
}

bool CVSTHost::Open(const wchar_t* modulePath)
{
    Close();
    path_ = modulePath;
    faulted_ = false;
    bool ok = false;
    {
        // The object lives to the end of the block, so the folder stays current through the load,
        // the probe and the Close of a refused module.
        CurrentDirectoryChange directory(GetFolderOfPath(path_));
        ok = OpenEffect(path_);
        if (!ok) Close();
    }
    return ok;
}

bool CVSTHost::OpenEffect(const OvString& path)
{
    if (!CallPluginGuarded(kScope, path, L"the load", [&] { module_ = LoadLibraryExW(path, nullptr, 0); }) ||
        !module_)
        return false;
    // "VSTPluginMain" is tried first, and "main" only when it is missing.
    auto entry = PluginEntry<VstPluginMainProc>(module_, "VSTPluginMain");
    if (!entry) entry = PluginEntry<VstPluginMainProc>(module_, "main");
    if (!entry) return false;
    name_ = OvFileLocation(path).GetTitle();

    VstEffect* effect = nullptr;
    if (!CallPluginGuarded(kScope, path, L"the VST entry", [&] { effect = entry(&HostCallback); })) return false;
    if (!effect) {
        OvLogWrite(kScope, path + L": the VST entry gave no effect");
        return false;
    }
    int32_t magic = 0;
    // The magic is read under the guard too, because the returned pointer may not point to
    // readable memory.
    if (!CallPluginGuarded(kScope, path, L"the effect record", [&] { magic = effect->magic; })) return false;
    if (magic != Vst::kMagic) {
        OvLogWrite(kScope, OvFormat(L"%s: the effect record's magic is %h, not 'VstP'", path, static_cast<int64_t>(magic)));
        return false;
    }
    // effect_ is set before the open call, so the Close that Open runs on any later failure sends
    // the close call before freeing the module.
    effect_ = effect;
    intptr_t answer = 0;
    if (!Dispatch(L"the open call", Vst::kOpen, 0, 0, nullptr, answer)) return false;
    if (answer != 0) {
        OvLogWrite(kScope, OvFormat(L"%s: the open call answered %d", path, static_cast<int64_t>(answer)));
        return false;
    }
    if (!Dispatch(L"the version call", Vst::kGetVstVersion, 0, 0, nullptr, answer)) return false;
    version_ = static_cast<int>(answer);
    // version_ keeps even a refused answer; 1 to 2400 passes, while 0 or 2500 is refused.
    if (answer <= 0 || answer > Vst::kMaximumVersion) {
        OvLogWrite(kScope, OvFormat(L"%s: VST version %d refused (at most %d)", path, static_cast<int64_t>(answer),
                                    static_cast<int64_t>(Vst::kMaximumVersion)));
        return false;
    }
    ReadPrograms();
    RestoreStoredProgram();
    OvLogWrite(kScope, OvFormat(L"%s: VST effect \"%s\", version %d, %d programs (%s)", path, name_,
                                static_cast<int64_t>(version_), static_cast<int64_t>(programs_.GetCount()),
                                programs_.Join(L"|")));
    // A module that faulted while its programs were read is not taken either.
    return effect_ != nullptr && !faulted_;
}

// Selects each program in turn to read its name, then reselects the one current before, leaving
// the effect as it was. A fault ends the loop early, and OpenEffect then refuses the module.
void CVSTHost::ReadPrograms()
{
    intptr_t current = 0;
    if (!Dispatch(L"the current program", Vst::kGetProgram, 0, 0, nullptr, current)) return;
    int32_t count = 0;
    VstEffect* effect = effect_;
    if (!CallPluginGuarded(kScope, path_, L"the effect record", [&] { count = effect->programCount; })) return;
    for (int32_t i = 0; i < count; ++i) {
        intptr_t ignored = 0;
        if (!Dispatch(L"the program choice", Vst::kSetProgram, 0, i, nullptr, ignored)) return;
        std::vector<char> buffer(Vst::kProgramNameBytes, 0);
        if (!Dispatch(L"the program name", Vst::kGetProgramName, 0, 0, buffer.data(), ignored)) return;
        // The last byte is forced to zero so that a name filling the whole buffer still ends. An
        // empty name at index 3 becomes "Unnamed Slot (3)".
        buffer.back() = 0;
        OvString name = ModuleAnsiText(buffer.data());
        if (name.IsEmpty()) name = OvFormat(L"Unnamed Slot (%d)", static_cast<int64_t>(i));
        programs_.Add(name);
    }
    intptr_t ignored = 0;
    Dispatch(L"the program choice", Vst::kSetProgram, 0, current, nullptr, ignored);
}

void CVSTHost::RestoreStoredProgram()
{
    // The section is "Zones\Global\" plus the module's title. An index of -1 or empty data means
    // nothing is applied.
    const OvString section = OvFormat(L"%s\\Global", L"Zones") + L"\\" + name_;
    CProductSettings settings(kScope);
    const int index = settings.GetInt(section, L"Last Program Index", -1);
    const OvString data = settings.GetString(section, L"Last Program Data", L"");
    if (index == -1 || data.IsEmpty()) return;
    OvPropertyMap program;
    std::vector<unsigned char> chunk;
    if (!program.LoadXML(data, L"XMLPH", 1.0) || !HexToBytes(program.GetString(L"Chunk"), chunk)) {
        OvLogWrite(kScope, OvFormat(L"%s: the stored program data of \"%s\" is not readable; not applied", path_, name_));
        return;
    }
    intptr_t ignored = 0;
    if (!Dispatch(L"the program choice", Vst::kSetProgram, 0, index, nullptr, ignored)) return;
    // The program is selected before its data is sent, and index 1 marks the data of one program.
    // An empty chunk goes as a null pointer with size 0.
    if (!Dispatch(L"the program data", Vst::kSetChunk, 1, static_cast<intptr_t>(chunk.size()),
                  chunk.empty() ? nullptr : chunk.data(), ignored))
        return;
    OvLogWrite(kScope, OvFormat(L"%s: stored program %d restored (%d bytes)", path_, static_cast<int64_t>(index),
                                static_cast<int64_t>(chunk.size())));
}

void CVSTHost::Close()
{
    // The close call goes only to a held effect. The name and program list are cleared so that a
    // later Open starts empty.
    if (effect_) {
        intptr_t ignored = 0;
        Dispatch(L"the close call", Vst::kClose, 0, 0, nullptr, ignored);
    }
    effect_ = nullptr;
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
    name_.Empty();
    programs_.RemoveAll();
}
