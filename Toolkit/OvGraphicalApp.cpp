/*
 * Keeps a process-wide list of window class names under a mutex, so that shutdown can unregister
 * each of them with the app's instance.
 */
#include "Toolkit/OvGraphicalApp.h"

#include <mutex>

namespace {
std::mutex& ClassLock()
{
    static std::mutex lock;
    return lock;
}

OvStringArray& Classes()
{
    static OvStringArray classes;
    return classes;
}
}  // namespace

void OvGraphicalApp::Shutdown()
{
    OvExecutableApp::Shutdown();
    // The classes are unregistered only after the base shutdown has finished.
    UnregisterWindowClasses(Instance());
}

void OvGraphicalApp::RecordWindowClass(const wchar_t* name)
{
    std::lock_guard<std::mutex> guard(ClassLock());
    Classes().Add(name);
}

void OvGraphicalApp::UnregisterWindowClasses(HINSTANCE instance)
{
    std::lock_guard<std::mutex> guard(ClassLock());
    for (const OvString& name : Classes()) UnregisterClassW(name, instance);
    // The list is emptied, so a second call unregisters nothing.
    Classes().RemoveAll();
}
