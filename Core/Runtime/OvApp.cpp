/*
 * Base application object: the last constructed instance is Current. Run sets the instance and the
 * show command, calls Startup, runs the message loop only when Startup succeeded, and then always
 * calls Shutdown. oleInitialized_ pairs OleInitialize with OleUninitialize.
 */
#include "Core/Runtime/OvApp.h"

#include "Core/Runtime/OvProductLibraries.h"

#include <objbase.h>
#include <ole2.h>

OvApp* OvApp::current_ = nullptr;

OvApp::OvApp()
{
    current_ = this;
}

OvApp::~OvApp()
{
    if (current_ == this) current_ = nullptr;
}

BOOL OvApp::LibraryEntry(HINSTANCE instance, DWORD reason, void*)
{
    if (reason == DLL_PROCESS_ATTACH) instance_ = instance;
    return TRUE;
}

int OvApp::Run(HINSTANCE instance, HINSTANCE, int show)
{
    instance_ = instance;
    show_ = show;
    // Shutdown runs even after a failed Startup; UninitializeOle only undoes an OleInitialize that
    // succeeded.
    if (Startup()) RunMessageLoop();
    Shutdown();
    return exitCode_;
}

int OvApp::Run()
{
    return Run(GetModuleHandleW(nullptr), nullptr, SW_SHOWNORMAL);
}

bool OvApp::Startup()
{
    InitializeOle();
    InstallCrashHandler();
    return LoadToolsLibrary();
}

void OvApp::Shutdown()
{
    UnloadProductLibraries(true);
    UninitializeOle();
}

void OvApp::RunMessageLoop()
{
    MSG message;
    // GetMessageW answers 0 for WM_QUIT and -1 on error, and both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool OvApp::LoadToolsLibrary()
{
    return LoadProductInformation(true, false);
}

bool OvApp::InitializeOle()
{
    // The flag is set only on success, so a repeated call does not initialize OLE again.
    if (!oleInitialized_ && SUCCEEDED(OleInitialize(nullptr))) oleInitialized_ = true;
    return oleInitialized_;
}

void OvApp::UninitializeOle()
{
    if (oleInitialized_) {
        OleUninitialize();
        oleInitialized_ = false;
    }
}

void OvApp::InstallCrashHandler()
{
    // Programs that report crashes install OvCrashHandler (Core/Ipc) here; the installer does.
}
