#pragma once
// The interface of the product's tools library (OvTools.dll), shared by the library and its callers.
// The small services that lower layers use are in Core/Base/OvToolsServices.h.
// Interfaces have no destructors: every object is freed by the module that made it.
// Text results cross the module boundary through OvDllString, whose setter runs in the
// receiving module, so no buffer of one module's string manager is kept by another.

#include "Core/Base/OvToolsServices.h"
#include "Core/Text/OvString.h"

#include <windows.h>
#include <oleauto.h>

#include <cwchar>

constexpr int kOvToolsInterfaceVersion = 200048;

class OvDllString {
public:
    explicit OvDllString(OvString& target) : target_(target) {}
    virtual void Set(const wchar_t* text, int length = -1);

private:
    OvString& target_;
};

struct IOvLanguageService {
    virtual bool ShowLanguageSelection(HWND owner) = 0;   // modal
    virtual void QueryLanguageName(OvDllString& name) = 0;
    virtual void Translate(const wchar_t* text, OvDllString& result) = 0;
};

// An element of the skin: one or more state pictures of one natural size.
struct IOvSkinElement {
    virtual int GetPictureCount() = 0;
    // The natural size of one picture in pixels at 96 DPI; drawing scales it for the screen.
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // Draws picture (0 first) at an opacity 0..255 with premultiplied alpha: stretched to fill
    // target, the element's margins keeping their scaled size, or centred at its scaled natural
    // size. False for a picture out of range or a failed drawing.
    virtual bool Draw(HDC dc, const RECT& target, int picture, int opacity, bool stretch) = 0;
};

// A text style of the skin: colours by name ("TextColor", "OverTextColor", "PressedTextColor",
// "DisabledTextColor").
struct IOvTextStyle {
    // False when the style has no colour of that name (the caller then uses its own default).
    virtual bool GetColour(const wchar_t* name, COLORREF& colour) = 0;
};

struct IOvSkinService {
    virtual void SetTitleBarIcon(const wchar_t* name) = 0;
    // Reads the skin's "main.xml"; a folder without a readable, well-formed description is refused
    // and the skin loaded before stays.
    virtual bool LoadSkin(const wchar_t* folder) = 0;
    virtual void QuerySkinFolder(OvDllString& folder) = 0;
    // Look-ups in the loaded skin, names ignoring case; none when the skin has no such entry.
    // The objects belong to the service and stay valid while the library is loaded.
    virtual IOvSkinElement* FindElement(const wchar_t* group, const wchar_t* name) = 0;
    virtual IOvSkinElement* FindElementByName(const wchar_t* groupAndName) = 0;   // "group::element"
    virtual IOvTextStyle* FindTextStyle(const wchar_t* name) = 0;
};

// The product description.
class OvProductInfo {
public:
    virtual bool Load(const wchar_t* path, OvDllString& error, bool reload) = 0;
    virtual void QueryName(int form, OvDllString& name) = 0;
    virtual void QueryMainFileName(OvDllString& name) = 0;
    virtual void QueryLauncherFileName(OvDllString& name) = 0;
    virtual bool HasFeature(int number) = 0;
    virtual void QueryString(const wchar_t* path, const wchar_t* fallback, OvDllString& value) = 0;
    virtual int GetInt(const wchar_t* path, int fallback) = 0;
    virtual bool IsRunning() = 0;
    virtual HWND GetMainWindow() = 0;
    virtual void CloseRunningCopy() = 0;
    virtual void QueryProductFolder(OvDllString& folder) = 0;
    virtual COLORREF GetColour(int number) = 0;

    OvString GetName(int form) { return Receive([&](OvDllString& r) { QueryName(form, r); }); }
    OvString GetMainFileName() { return Receive([&](OvDllString& r) { QueryMainFileName(r); }); }
    OvString GetLauncherFileName() { return Receive([&](OvDllString& r) { QueryLauncherFileName(r); }); }
    OvString GetString(const wchar_t* path, const wchar_t* fallback = L"")
    {
        return Receive([&](OvDllString& r) { QueryString(path, fallback, r); });
    }
    // The product's numbered web address (section "Links" of the description), empty when none.
    OvString GetLink(int number)
    {
        wchar_t path[32];
        swprintf(path, 32, L"/*/Links/%d", number);
        return GetString(path);
    }

private:
    template <class F>
    static OvString Receive(F query)
    {
        OvString value;
        OvDllString receiver(value);
        query(receiver);
        return value;
    }
};

struct MessageRequest;

// Told when the user presses Cancel of a wait message (called on the wait message's own thread).
struct ICancelHelperCallback {
    virtual void OnCancel() = 0;
};
struct IOvWaitMessageCallback : ICancelHelperCallback {};

// A wait message: a small window with a text, a progress text and bar, and an optional Cancel
// button, run on a thread of its own so that it stays alive while its owner's thread is busy.
struct IOvWaitMessage {
    // The progress text and the percentage (0 to 100; negative keeps the bar as it is).
    virtual void SetProgress(const wchar_t* text, int percent) = 0;
    // Removes the window, ends its thread and frees the object.
    virtual void Destroy() = 0;
};

// Modal message boxes; button sets and results follow the Windows message-box values.
struct IOvMessageBoxService {
    virtual int Show(MessageRequest* request, int modal) = 0;
    virtual BSTR GetText(int id) = 0;                      // caller frees with SysFreeString
    virtual int ResultOf(const wchar_t* answer) = 0;
    virtual void Setup(MessageRequest* request, int buttonSet, int firstResult, int secondResult) = 0;
    // A wait message shown after delay milliseconds (0: at once) unless it is destroyed first.
    virtual IOvWaitMessage* CreateWaitMessage(const wchar_t* title, const wchar_t* text, int delay,
                                              bool cancellable, IOvWaitMessageCallback* callback) = 0;
    // Show, closing the box after timeoutMs without an answer as if the button captioned
    // timeoutAnswer had been chosen (the answer is logged as taken after the time-out).
    // timeoutMs of 0 or less: no time-out, as Show.
    virtual int ShowWithTimeout(MessageRequest* request, int modal, int timeoutMs, const wchar_t* timeoutAnswer) = 0;
    // The folder dialog, owned by owner, with its title and the folder selected at the start;
    // the chosen folder, or an empty text when it was cancelled.
    virtual void BrowseForFolder(HWND owner, const wchar_t* title, const wchar_t* initialFolder, OvDllString& folder) = 0;
};

// Decompression of files.
struct IOvArchiveService {
    // A gzip file decompressed into the destination (replaced), reading blockSize bytes at a time.
    // False, with the destination deleted, when the source is not complete gzip data.
    virtual bool DecompressGzip(const wchar_t* source, const wchar_t* destination, int blockSize) = 0;
    // A zip archive (stored and deflated entries) extracted into the target folder, with the
    // archive's folders below it (keepFolders) or every file directly in it. An archive with an
    // entry that would leave the target, that is damaged or whose sizes exceed the library's
    // limits is refused, and what the call had written is removed again.
    virtual bool ExtractZip(const wchar_t* archive, const wchar_t* targetFolder, bool keepFolders) = 0;
};

// One section of the product's stored settings.
struct IOvSettingsSection {
    virtual int GetInt(const wchar_t* name, int fallback) = 0;
    virtual bool SetInt(const wchar_t* name, int value) = 0;
    virtual void QueryString(const wchar_t* name, const wchar_t* fallback, OvDllString& value) = 0;
    virtual bool SetString(const wchar_t* name, const wchar_t* value) = 0;
};

// The log: Log and LogAt come first (IOvLogSink), as the library lays them out.
struct IOvDiagnostics : IOvLogSink {
    virtual void QueryLogPath(OvDllString& path) = 0;
};

// Named locks shared by the processes of one session (the inter-process posting service).
// Lock waits up to timeoutMs (-1: for ever) and answers whether the lock is now held by the
// calling thread; Unlock releases one Lock of the calling thread. flag is 1 in every call of ours.
struct IOvPostingService {
    virtual bool Lock(const wchar_t* name, int timeoutMs, int flag) = 0;
    virtual void Unlock(const wchar_t* name) = 0;
};

// A window of the toolkit as the window services see it.
struct IOvToolkitWindow {
    // A message for the window's system handle, sent through the services' window procedure.
    virtual LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM first, LPARAM second) = 0;
    // A queued message addressed to the window (or to a system window inside it) before it is
    // dispatched; true when the window took it.
    virtual bool PreTranslateMessage(MSG& message) = 0;
};

// Window services for the toolkit: scaling, the window procedure, the registry of toolkit
// windows by handle, the focus registry and the message dispatcher.
struct IOvWindowServices {
    // A pixel value scaled for the screen (system DPI against 96).
    virtual int ScalePixels(int value) = 0;
    virtual int GetDpi() = 0;
    // The window procedure that hands every message of a registered window to its toolkit window.
    virtual WNDPROC GetWindowProcedure() = 0;
    // Registers (handle, window) and makes the services' procedure the window's procedure,
    // remembering the previous one (false for a null handle or window).
    virtual bool AttachWindow(HWND handle, IOvToolkitWindow* window) = 0;
    // Forgets the handle and puts the previous procedure back.
    virtual void DetachWindow(HWND handle) = 0;
    virtual IOvToolkitWindow* FindWindow(HWND handle) = 0;
    // The procedure a registered window had before (the system's default one when none).
    virtual LRESULT CallPreviousProcedure(HWND handle, UINT message, WPARAM first, LPARAM second) = 0;
    // The focus registry: the toolkit window (system or windowless) that has the focus.
    virtual void SetFocusWindow(IOvToolkitWindow* window) = 0;
    virtual IOvToolkitWindow* GetFocusWindow() = 0;
    // Forgets a window that goes away (as focus holder as well).
    virtual void ForgetWindow(IOvToolkitWindow* window) = 0;
    // The dispatcher: waits for the next message (false on WM_QUIT), and dispatches one after
    // offering it to the pre-translate hooks of the toolkit windows from its target upwards.
    virtual bool GetMessage(MSG& message) = 0;
    virtual void DispatchMessage(MSG& message) = 0;
    // Handles the waiting messages; false when WM_QUIT was among them (it is posted again).
    virtual bool PumpPendingMessages() = 0;
    // A synthetic double click offered for a window: true when the services took it.
    virtual bool OfferDoubleClick(HWND handle, int x, int y) = 0;
};

// Services whose users arrive later; the library answers none for them until then.
// The image service: named pictures of the product's programs. Operations 0 to 10 serve the
// product's own programs; the installer does not use them.
struct IOvImageService {
    virtual void* Reserved0() = 0;
    virtual void* Reserved1() = 0;
    virtual void* Reserved2() = 0;
    virtual void* Reserved3() = 0;
    virtual void* Reserved4() = 0;
    virtual void* Reserved5() = 0;
    virtual void* Reserved6() = 0;
    virtual void* Reserved7() = 0;
    virtual void* Reserved8() = 0;
    virtual void* Reserved9() = 0;
    virtual void* Reserved10() = 0;
    // 11: the natural size (at 96 DPI) of a named image; false when there is none.
    virtual bool GetImageSize(const wchar_t* name, SIZE& size) = 0;
    // 12: draws a named image stretched into target at an opacity 0..255; false when there is none.
    virtual bool DrawImage(HDC dc, const wchar_t* name, const RECT& target, int opacity) = 0;
};
struct IOvPluginContext;
struct IOvTimingService;
struct IOvRegistryKey;

struct IOvTools {
    virtual bool Initialize(bool flag, HINSTANCE application) = 0;
    virtual void Uninitialize(bool flag, HINSTANCE application) = 0;
    virtual void Release(HINSTANCE application) = 0;
    virtual IOvTextService* GetTextService(int create) = 0;
    virtual IOvPostingService* GetPosting() = 0;
    virtual IOvLanguageService* GetLanguage() = 0;
    virtual IOvSkinService* GetSkin() = 0;
    virtual IOvImageService* GetImages() = 0;
    virtual IOvPluginContext* GetPluginContext() = 0;
    virtual OvProductInfo* GetProductInfo(bool create) = 0;
    virtual IOvTimingService* GetTiming() = 0;
    virtual IOvMessageBoxService* GetMessageBoxes() = 0;
    virtual IOvThreadService* GetThreads() = 0;
    virtual IOvFileSystemService* GetFileSystem() = 0;
    virtual IOvWindowServices* GetWindowServices() = 0;
    virtual IOvSettingsSection* GetSettingsSection(const wchar_t* name) = 0;
    virtual IOvRegistryKey* GetRegistryKey(HKEY root, const wchar_t* path) = 0;
    virtual IOvArchiveService* GetArchives() = 0;
    virtual IOvDiagnostics* GetDiagnostics() = 0;
    // Imports the settings files of a folder into the product's stored settings; flag is 0.
    virtual bool ImportSettings(int flag, const wchar_t* folder) = 0;
};

// The library's one export.
extern "C" typedef IOvTools* (*GetOvToolsDLLProc)(int version);
