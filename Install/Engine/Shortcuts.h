#pragma once
// The product's shortcuts: the Start Menu folder with its links, the Quick Launch and the desktop
// shortcut, and the choice the shortcuts page starts with.

#include "Core/Text/OvString.h"

// Creates one shell link at linkPath when the target exists: target, arguments, the target's
// folder as working folder, an empty description and, when iconPath is not empty, the icon
// (index 0). False when the target is missing or the link could not be made or saved.
bool CreateShortcut(const wchar_t* linkPath, const wchar_t* target, const wchar_t* arguments,
                    const wchar_t* iconPath);

// The shortcuts asked for (nothing for a portable install): the Start Menu folder first, then
// Quick Launch, then the desktop.
void CreateShortcuts(bool startMenu, bool desktop, bool quickLaunch);

// Stores the product's Start Menu version as "Start Menu Version" in the "Installer" settings,
// rebuilds the Start Menu folder and creates its shortcuts.
void CreateStartMenuShortcuts();
void CreateQuickLaunchShortcut();
void CreateDesktopShortcut();

// The product description's Start Menu layout version ("/*/Installer/StartMenuVersion"), read as
// a decimal number (0 when it is not one).
int ProductStartMenuVersion();
// The Start Menu folder: the common programs folder + the product's Start Menu folder name.
OvString StartMenuFolder();
OvString QuickLaunchShortcutPath();
OvString DesktopShortcutPath();

// The shortcuts page's three choices.
struct ShortcutChoice {
    bool startMenu = false;
    bool desktop = false;
    bool quickLaunch = false;
};

// The page is passed over (committing its defaults) in silent, Express and portable runs.
bool ShortcutsPageSkips();
// The boxes' starting values: none on an update in Custom; otherwise the Start Menu unless its
// stored version matches the product's, and the desktop and Quick Launch on a first install.
ShortcutChoice DefaultShortcutChoice();
// Stores the Start Menu box as "Create Start Menu" (1 or 0) in the "Installer" settings.
void StoreCreateStartMenu(bool startMenu);
// Creates what the choice asks for (nothing for a portable install). Always true: a shortcut
// that cannot be made does not keep the page.
bool ApplyShortcutChoice(const ShortcutChoice& choice);
