// The product's image library "OvImage.dll": its entry point, the initialise and uninitialise
// calls and the drawing services of the window toolkit (fonts, text, pictures).

#include "Core/Runtime/OvProductLibraryInterfaces.h"
#include "Product/OvImage/FontService.h"
#include "Product/OvImage/Picture.h"
#include "Product/OvImage/TextDrawing.h"
#include "Product/StandInRecord/StandInRecord.h"

#include <string>

namespace {

const wchar_t* FlagText(bool flag) { return flag ? L"1" : L"0"; }

// The object handed to the host; it owns the font service and the text drawer, which draws with
// those same fonts.
class ImageLibrary final : public IOvImageApp {
public:
    bool Initialize(bool flag) override
    {
        StandInRecord((std::wstring(L"Initialize(") + FlagText(flag) + L")").c_str());
        return true;
    }
    void Uninitialize(bool flag) override
    {
        StandInRecord((std::wstring(L"Uninitialize(") + FlagText(flag) + L")").c_str());
    }
    // Each picture is a separate heap object that the caller frees through its Release.
    IOvPicture* CreatePicture() override { return new Picture(); }
    void* Reserved4() override { return nullptr; }
    void* Reserved5() override { return nullptr; }
    void* Reserved6() override { return nullptr; }
    void* Reserved7() override { return nullptr; }
    IOvFontService* GetFonts() override { return &fonts_; }
    IOvTextDrawing* GetTextDrawing() override { return &text_; }

private:
    FontService fonts_;
    // Declared after fonts_, so the reference it keeps points at a member that is already
    // constructed.
    TextDrawing text_{fonts_};
};

ImageLibrary* library = nullptr;

}  // namespace

extern "C" __declspec(dllexport) IOvImageApp* GetOvImageAppDLL()
{
    StandInRecord(L"GetOvImageAppDLL");
    // Made on the first call and shared by every later call until process detach deletes it.
    if (!library) library = new ImageLibrary();
    return library;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        StandInRecord(L"attach");
    } else if (reason == DLL_PROCESS_DETACH && !reserved) {
        StandInRecord(L"detach");
        delete library;
        library = nullptr;
    }
    return TRUE;
}
