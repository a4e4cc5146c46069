#pragma once
// A module file installed as one plug-in of the product: recognised as the product's own input
// plug-in, a VST effect, an outside input, DSP or visualisation plug-in (in that order), its
// settings keys written ("Plugins\Input\<extension>", "Plugins\DSP\<name>"), each key opened
// added to the uninstall list as a "K" entry, the list stored backwards under
// "Plugins\Uninstall\<name>", and a running product told. Remote-control plug-ins are registered
// through RegisterGirderPlugin. Every call into a module is guarded: a module that faults while it
// is probed is taken as not of that kind, logged, and the next kind is tried.

#include "Core/Text/OvString.h"
#include "Core/Text/OvStringArray.h"
#include "Install/Packages/IPluginInstaller.h"

#include <windows.h>

#include <vector>

class CInstallWAPlugin : public IPluginInstaller {
public:
    // What a running product is posted when a plug-in was registered (to the top-level window of
    // the class "KDFrame").
    static constexpr UINT kChangedMessage = WM_APP + 1000;   // 0x83E8
    static constexpr WPARAM kChangedParameter = 0x80F3;

    CInstallWAPlugin();
    virtual ~CInstallWAPlugin();
    CInstallWAPlugin(const CInstallWAPlugin&) = delete;
    CInstallWAPlugin& operator=(const CInstallWAPlugin&) = delete;

    // The name to register under (empty: the plug-in's own) and the caller's uninstall list
    // (none: a list of the call's own).
    void SetName(const OvString& name) { name_ = name; }
    const OvString& GetName() const { return name_; }
    void SetUninstallList(OvStringArray* list) { uninstallList_ = list; }

    // Registers the module as one plug-in; quiet shows no message. True when it was recognised
    // (a visualisation-only module too, though nothing is registered for it).
    bool Install(const wchar_t* modulePath, bool quiet);

    // 0: the product's own input plug-in (GetInputSource), 1: an outside input plug-in
    // (winampGetInModule2), -1: neither.
    static int GetPluginKind(HMODULE module);
    // Splits the extensions at ";" and writes one "Plugins\Input\<extension>" key each.
    bool RegisterInputTypes(const OvString& extensions, const OvString& pluginDescription,
                            const OvString& fileDescription, const OvString& modulePath);

    // IPluginInstaller
    bool InstallPlugin(const OvString& modulePath, const OvString& packageName, OvStringArray& uninstallList) override;
    bool RegisterGirderPlugin(const OvString& modulePath) override;

private:
    bool InstallProductInput(HMODULE module, const OvString& path, bool quiet, bool& answered);
    bool InstallVst(const OvString& path);
    bool InstallWinampInput(HMODULE module, const OvString& path);
    bool InstallWinampDsp(HMODULE module, const OvString& path);
    bool WriteDspKey(const OvString& path, const OvString& description);
    void StoreUninstallList();
    void NotifyProduct();

    OvString name_;
    OvStringArray* uninstallList_ = nullptr;
    OvStringArray ownList_;
    std::vector<HMODULE> girderModules_;   // remote-control modules stay loaded while the object lives
};
