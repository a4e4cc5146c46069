"""What an installation leaves for Windows and for the user, after real installs of the sample
distribution, each case in a fresh prefix: the shortcuts (read back through IShellLinkW) a first
install, an update and a portable install create, the shortcuts page and its boxes, the uninstall
entry and the installations record with every value's exact name and type, the next run finding
the installation through them, the default library and settings, and the install counters."""

import glob
import os
import re
import time
import unittest

from harness import EXIT_SUCCESS, SOURCE, TEXTS
from test_wizard import COPY_PAGE, CUSTOM, DESTINATION, EXPRESS, NORMAL, PORTABLE, SETUP_TYPE, TITLE, WizardTestCase

PRODUCT = "Aurora Hall"
FOLDER = "C:\\Program Files\\Orvane\\Aurora Hall\\"
MAIN = FOLDER + "Aurora Hall.exe"
ICON = FOLDER + "Data\\Default Art\\Application.ico"
START_MENU = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Aurora Hall\\"
DESKTOP_LINK = "C:\\users\\Public\\Desktop\\Aurora Hall.lnk"
QUICK_LAUNCH = "Microsoft\\Internet Explorer\\Quick Launch\\Aurora Hall.lnk"
UNINSTALL_KEY = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Aurora Hall"
INSTALLATIONS_KEY = "HKLM\\Software\\Orvane\\Aurora Core\\Installations"
SETTINGS_KEY = "HKCU\\Software\\Orvane\\Aurora Hall"

SHORTCUTS = TEXTS["kTextShortcutsSubtitle"]
BOXES = (TEXTS["kTextCreateStartMenuShortcuts"], TEXTS["kTextCreateDesktopShortcut"],
         TEXTS["kTextCreateQuickLaunchShortcut"])


def main_program_version():
    """The version resource the build gives the product's main program (Product/CMakeLists.txt)."""
    with open(os.path.join(SOURCE, "Product", "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"ov_stand_in_program\(AuroraHallMain\s+\"[^\"]*\"\s+\"[^\"]*\"\s+\d+\s+(\d+) (\d+) (\d+) (\d+)\)",
                          f.read())
    assert found, "no version of the main program in Product/CMakeLists.txt"
    return tuple(int(n) for n in found.groups())


class InstallationTestCase(WizardTestCase):
    """Installs the sample distribution, silently or through the wizard, and reads back what the
    installation left."""

    # Installing

    def install_silently(self):
        result = self.wine.run_setup(self.SETUP, "/Silent", "/NoRun", timeout=240)
        self.assertEqual(result.returncode, EXIT_SUCCESS, self.wine.log_text()[-3000:])

    def install_interactively(self, setup_type, custom_type=NORMAL, folder=None, on_shortcuts=None):
        """Walks the wizard: the setup type (and in Custom the normal or portable type and, when the
        destination page is shown, the folder), then on through the pages after the copy until the
        installer ends. on_shortcuts(objects) runs when the shortcuts page is shown. Returns the
        headers of the pages shown after the destination page, and the log."""
        self.start("/NoRun")
        self.next()
        self.wait_page(SETUP_TYPE, EXPRESS)
        if setup_type == CUSTOM:
            self.press(CUSTOM, "radio button")
            self.next()
            self.wait_page(SETUP_TYPE, NORMAL)
            self.press(custom_type, "radio button")
        self.next()
        if folder is not None:
            self.wait_page(DESTINATION)
            self.type_path(folder)
            self.next()
        shown = self.on_to_the_end(on_shortcuts)
        return shown, self.finish()

    def on_to_the_end(self, on_shortcuts, timeout=240):
        shown = []
        deadline = time.time() + timeout
        while time.time() < deadline and self.setup.running():
            objects = self.current_objects()
            pages = [o.name for o in objects if o.role == "property page"]
            buttons = {o.name: o for o in objects if o.role == "push button" and "unavailable" not in o.states}
            if not pages or pages[0] in COPY_PAGE + (DESTINATION,) or not ({"Next >", "Finish"} & buttons.keys()):
                time.sleep(0.3)
                continue
            page = pages[0]
            shown.append(page)
            if page == SHORTCUTS and on_shortcuts:
                on_shortcuts(objects)
            self.press("Finish" if "Finish" in buttons else "Next >")
            while time.time() < deadline and self.setup.running():
                now = [o.name for o in self.current_objects() if o.role == "property page"]
                if now and now[0] != page:
                    break
                time.sleep(0.2)
        self.assertFalse(self.setup.running(), f"the installer did not end; pages shown: {shown}")
        return shown

    def current_objects(self):
        try:
            return self.visible()
        except AssertionError:  # the window is gone (the installer is ending)
            return []

    # Reading back

    def appdata(self):
        result = self.wine.run("cmd", "/c", "echo %APPDATA%")
        return result.stdout.strip().rstrip("\\") + "\\"

    def link_paths(self):
        """The shortcut files the product can have, by kind."""
        return {"start menu": START_MENU + "Aurora Hall.lnk", "desktop": DESKTOP_LINK,
                "quick launch": self.appdata() + QUICK_LAUNCH}

    def shell_link(self, path):
        """The link loaded through IShellLinkW: target, arguments, folder, icon, icon-index,
        description; None when there is no such file."""
        if not os.path.exists(self.wine.unix_path(path)):
            return None
        result = self.wine.helper("shell-link", path)
        self.assertEqual(result.returncode, 0, f"{path}: {result.stdout}")
        return dict(line.split("=", 1) for line in result.stdout.splitlines() if "=" in line)

    def reg_values(self, key):
        """name -> (type, data) of the key's values (the default value under ""); None without the key."""
        result = self.wine.reg("query", key)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.splitlines():
            if not line.startswith("    "):
                continue
            parts = line[4:].split("    ")
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                name = "" if parts[0] == "(Default)" else parts[0]
                values[name] = (parts[1], "    ".join(parts[2:]))
        return values

    def assertLinksToTheProgram(self, link, what):
        self.assertIsNotNone(link, f"no {what} shortcut")
        self.assertEqual(link["target"].lower(), MAIN.lower(), what)
        self.assertEqual(link["arguments"], "", what)
        self.assertEqual(link["folder"].lower(), FOLDER.rstrip("\\").lower(), what)
        self.assertEqual(link["icon"].lower(), ICON.lower(), what)
        self.assertEqual(link["icon-index"], "0", what)
        self.assertEqual(link["description"], "", what)


class ShortcutTest(InstallationTestCase):

    def test_a_first_express_install_creates_every_kind_without_showing_the_page(self):
        shown, log = self.install_interactively(EXPRESS)
        self.assertNotIn(SHORTCUTS, shown)
        self.assertRegex(log, r"Page \d \(CShortcutsPpg\): passed over")
        links = self.link_paths()
        for kind, path in links.items():
            self.assertLinksToTheProgram(self.shell_link(path), kind)
        # The Start Menu folder holds the program's link; the uninstall link needs the uninstall
        # program, which the sample distribution does not carry.
        self.assertEqual(sorted(os.listdir(self.wine.unix_path(START_MENU))), ["Aurora Hall.lnk"])
        installer = self.reg_values(SETTINGS_KEY + "\\Installer")
        self.assertEqual(installer.get("Start Menu Version"), ("REG_DWORD", "0x1"))

    def test_an_update_in_custom_shows_the_three_boxes_unchecked_and_creates_none(self):
        self.install_silently()
        for path in self.link_paths().values():
            self.assertIsNotNone(self.shell_link(path), path)
            os.remove(self.wine.unix_path(path))
        seen = {}

        def look(objects):
            seen.update({o.name: o for o in objects if o.value in ("checked", "unchecked")})
        shown, log = self.install_interactively(CUSTOM, on_shortcuts=look)
        self.assertIn(SHORTCUTS, shown)
        self.assertEqual(sorted(seen), sorted(BOXES))
        for name in BOXES:
            self.assertNotIn("checked", seen[name].states, name)
            self.assertEqual(seen[name].value, "unchecked", name)
        self.assertIn("Previous installation found", log)
        for path in self.link_paths().values():
            self.assertIsNone(self.shell_link(path), path)
        self.assertEqual(os.listdir(self.wine.unix_path(START_MENU)), [])
        self.assertEqual(self.reg_values(SETTINGS_KEY + "\\Installer").get("Create Start Menu"), ("REG_DWORD", "0x0"))

    def test_a_box_checked_on_the_page_creates_that_kind_only(self):
        self.install_silently()
        for path in self.link_paths().values():
            os.remove(self.wine.unix_path(path))

        def tick_desktop(objects):
            self.wine.acc_press(TITLE, TEXTS["kTextCreateDesktopShortcut"])
            box = self.wine.acc_get(TITLE, TEXTS["kTextCreateDesktopShortcut"])
            self.assertIn("checked", box.states)
        shown, _ = self.install_interactively(CUSTOM, on_shortcuts=tick_desktop)
        self.assertIn(SHORTCUTS, shown)
        links = self.link_paths()
        self.assertLinksToTheProgram(self.shell_link(links["desktop"]), "desktop")
        self.assertIsNone(self.shell_link(links["quick launch"]))
        self.assertIsNone(self.shell_link(links["start menu"]))

    def test_an_express_update_creates_none_while_the_start_menu_layout_is_the_same(self):
        self.install_silently()
        for path in self.link_paths().values():
            os.remove(self.wine.unix_path(path))
        shown, log = self.install_interactively(EXPRESS)
        self.assertNotIn(SHORTCUTS, shown)
        self.assertIn("stored Start Menu Version: 1, product's: 1 -> Start Menu: 0, desktop: 0, Quick Launch: 0", log)
        for path in self.link_paths().values():
            self.assertIsNone(self.shell_link(path), path)

    def test_an_express_update_rebuilds_the_start_menu_of_an_older_layout(self):
        self.install_silently()
        links = self.link_paths()
        for path in links.values():
            os.remove(self.wine.unix_path(path))
        stale = self.wine.unix_path(START_MENU + "Old Layout.lnk")
        open(stale, "wb").close()
        self.wine.reg_add(SETTINGS_KEY + "\\Installer", "Start Menu Version", "0", "REG_DWORD")
        self.install_interactively(EXPRESS)
        self.assertLinksToTheProgram(self.shell_link(links["start menu"]), "start menu")
        self.assertFalse(os.path.exists(stale), "the Start Menu folder was not rebuilt")
        self.assertIsNone(self.shell_link(links["desktop"]))
        self.assertIsNone(self.shell_link(links["quick launch"]))
        self.assertEqual(self.reg_values(SETTINGS_KEY + "\\Installer").get("Start Menu Version"), ("REG_DWORD", "0x1"))

    def test_a_portable_install_creates_no_shortcut_and_no_machine_records(self):
        portable = "C:\\Portable\\Aurora Hall\\"
        shown, log = self.install_interactively(CUSTOM, PORTABLE, folder=portable)
        self.assertNotIn(SHORTCUTS, shown)
        self.assertTrue(os.path.exists(self.wine.unix_path(portable + "Aurora Hall.exe")), "nothing was installed")
        for path in self.link_paths().values():
            self.assertIsNone(self.shell_link(path), path)
        self.assertFalse(os.path.exists(self.wine.unix_path(START_MENU)))
        self.assertIsNone(self.reg_values(UNINSTALL_KEY))
        self.assertIsNone(self.reg_values(INSTALLATIONS_KEY))
        self.assertEqual(self.reg_values(SETTINGS_KEY + "\\Installer").get("Install Directory"), ("REG_SZ", portable))


class RecordsTest(InstallationTestCase):
    OWN_DISPLAY = False  # silent runs only

    def test_the_uninstall_entry_and_the_installations_record_hold_every_value(self):
        self.install_silently()
        version = main_program_version()
        entry = self.reg_values(UNINSTALL_KEY)
        self.assertIsNotNone(entry, "no uninstall entry")
        web = "https://aurora-hall.example/"
        expected = {
            "DisplayName": PRODUCT, "HelpLink": web, "URLUpdateInfo": web, "URLInfoAbout": web,
            "InstallLocation": FOLDER, "Publisher": "Orvane, Inc.",
            # The program's own file version, so that tools comparing versions see the real one.
            "DisplayVersion": "%d.%d.%d.%d" % version,
            "UninstallString": FOLDER + "OvMediaUninstall.exe",
        }
        for name, data in expected.items():
            self.assertEqual(entry.get(name), ("REG_SZ", data), name)
        self.assertEqual(entry["DisplayIcon"][0], "REG_SZ")
        self.assertEqual(entry["DisplayIcon"][1].lower(), ICON.lower())
        self.assertTrue(os.path.exists(self.wine.unix_path(ICON)), "the icon was not installed")
        self.assertEqual(entry["EstimatedSize"][0], "REG_DWORD")
        self.assertGreater(int(entry["EstimatedSize"][1], 16), 0)
        self.assertEqual(set(entry), set(expected) | {"DisplayIcon", "EstimatedSize"})

        self.assertEqual(self.reg_values(INSTALLATIONS_KEY).get(""), ("REG_SZ", PRODUCT))
        record = self.reg_values(INSTALLATIONS_KEY + "\\" + PRODUCT)
        self.assertEqual(record, {
            "Path": ("REG_SZ", FOLDER),
            "Version": ("REG_SZ", "%d.%d.%d" % version[:3]),
            "OS Version": ("REG_DWORD", hex(1009)),  # Windows 7, as the prefix reports itself
            "Launcher Name": ("REG_SZ", "Aurora Hall Launcher.exe"),
            "Uninstall Key": ("REG_SZ", PRODUCT),
        })
        self.assertEqual(self.reg_values(SETTINGS_KEY + "\\Installer").get("Install Directory"), ("REG_SZ", FOLDER))

    def test_the_next_run_finds_the_installation_through_its_records(self):
        elsewhere = "C:\\Apps\\Aurora Hall\\"
        self.describe(Product_InstallToPath=elsewhere)
        self.install_silently()
        self.assertTrue(os.path.exists(self.wine.unix_path(elsewhere + "Aurora Hall.exe")))
        # Nothing but the records may tell the next run where the product is.
        self.describe(Product_InstallToPath="")
        self.assertEqual(self.wine.reg("delete", SETTINGS_KEY + "\\Installer", "/v", "Install Directory", "/f").returncode, 0)
        first_log = len(self.wine.log_text())
        self.install_silently()
        log = self.wine.log_text()[first_log:]
        self.assertIn("Previous installation found; uninstall key Aurora Hall", log)
        self.assertIn(f'Default destination "{elsewhere}" (portable 0, previous installation 1, installed "{elsewhere}"', log)
        self.assertEqual(self.reg_values(UNINSTALL_KEY).get("InstallLocation"), ("REG_SZ", elsewhere))
        self.assertFalse(os.path.exists(self.wine.unix_path(FOLDER)), "the second run installed to the default folder")


class SettingsTest(InstallationTestCase):
    OWN_DISPLAY = False  # silent runs only

    def library_folder(self):
        """The product's folder in the user's application data + "Library\\" (a local path)."""
        return self.wine.unix_path(self.appdata() + "Orvane\\Aurora Hall\\Library")

    def test_a_first_install_loads_the_default_library_and_settings_and_a_second_keeps_the_users(self):
        self.install_silently()
        library = self.library_folder()
        self.assertTrue(os.path.isdir(library), "the default library was not copied")
        self.assertEqual(sorted(os.listdir(library)), ["Clone.flg", "Default Views.xml"])
        properties = self.reg_values(SETTINGS_KEY + "\\Properties")
        # Imported from the distribution, without what belongs to the distributor's machine.
        self.assertEqual(properties.get("Startup - Show Splash Screen", (None, None))[1], "1")
        for name in ("Library", "Library Directory", "Library Name"):
            self.assertNotIn(name, properties)
        self.assertFalse(self.wine.reg_key_exists(SETTINGS_KEY + "\\CD Writer"))
        server = self.reg_values(SETTINGS_KEY + "\\Library Server")
        self.assertEqual(server, {"Port": ("REG_SZ", "52199")})

        # The user changes a setting and empties the library; a second install keeps both.
        self.wine.reg_add(SETTINGS_KEY + "\\Properties", "Startup - Show Splash Screen", "0", "REG_DWORD")
        os.remove(os.path.join(library, "Clone.flg"))
        os.remove(os.path.join(library, "Default Views.xml"))
        self.install_silently()
        self.assertIn("Previous installation found: the user's library and settings stay", self.wine.log_text())
        properties = self.reg_values(SETTINGS_KEY + "\\Properties")
        self.assertEqual(properties.get("Startup - Show Splash Screen"), ("REG_DWORD", "0x0"))
        self.assertEqual(os.listdir(library), [], "the default library was loaded again")


    def test_the_install_counters_after_a_first_and_a_second_install(self):
        self.install_silently()
        properties = self.reg_values(SETTINGS_KEY + "\\Properties")
        self.assertEqual(properties.get("Install - First Install"), ("REG_DWORD", "0x1"))
        self.assertEqual(properties.get("Install - Number Runs Total"), ("REG_DWORD", "0x0"))
        self.assertEqual(properties.get("Install - Number Runs After Last Install"), ("REG_DWORD", "0x0"))
        self.assertNotIn("File Associations - Set", properties)
        date_type, date = properties.get("Install - First Install Date", (None, ""))
        self.assertEqual(date_type, "REG_SZ")
        self.assertRegex(date, r"^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d{1,2} (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                               r"\d{4} \d\d:\d\d:\d\d GMT$")
        installer = self.reg_values(SETTINGS_KEY + "\\Installer")
        self.assertEqual(installer.get("Install - Install Count"), ("REG_DWORD", "0x1"))
        # Not an upgrade: no release-channel install is pending.
        self.assertEqual(installer.get("Release Channel - Pending Install"), ("REG_SZ", ""))
        self.assertEqual(installer.get("Release Channel - Pending Install Version"), ("REG_SZ", ""))

        # The product ran a few times and a release-channel install was pending.
        self.wine.reg_add(SETTINGS_KEY + "\\Properties", "Install - Number Runs Total", "5", "REG_DWORD")
        self.wine.reg_add(SETTINGS_KEY + "\\Properties", "Install - Number Runs After Last Install", "3", "REG_DWORD")
        self.wine.reg_add(SETTINGS_KEY + "\\Installer", "Release Channel - Pending Install Run Count", "2", "REG_DWORD")
        self.install_silently()
        properties = self.reg_values(SETTINGS_KEY + "\\Properties")
        self.assertEqual(properties.get("Install - First Install"), ("REG_DWORD", "0x0"))
        self.assertEqual(properties.get("Install - First Install Date"), ("REG_SZ", date))
        self.assertEqual(properties.get("Install - Number Runs Total"), ("REG_DWORD", "0x5"))
        self.assertEqual(properties.get("File Associations - Set"), ("REG_DWORD", "0x1"))
        self.assertEqual(properties.get("Install - Number Runs After Last Install"), ("REG_DWORD", "0x0"))
        installer = self.reg_values(SETTINGS_KEY + "\\Installer")
        self.assertEqual(installer.get("Install - Install Count"), ("REG_DWORD", "0x2"))
        self.assertNotIn("Release Channel - Pending Install Run Count", installer)

if __name__ == "__main__":
    unittest.main()
