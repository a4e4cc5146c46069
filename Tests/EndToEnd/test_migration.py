"""An install of version 23 on a machine that has version 22, through the real installer: the
prefix is prepared with version 22's installation (its uninstall entry, its program folder, its
settings tree whose library setting names "[App Data Path]", its library folder and "TV Shared
Settings.ini"), and the destination of 23 holds what earlier versions left there (obsolete
components, files and folders, a staging folder and a finalize record). The first install of 23
migrates and cleans; an existing new "TV Shared Settings.ini" stays; 23 over 23, /NoUpgrade and a
portable install never migrate; a locked obsolete component is unregistered, left for the next
logon, and gone after `wineboot --restart` and the logon step."""

import os

from harness import BUILD, EXIT_RESTART_REQUIRED, EXIT_SUCCESS
from test_shortcuts import InstallationTestCase
from test_wizard import CUSTOM, PORTABLE

OLD = "C:\\Program Files\\Orvane\\Aurora Hall 22\\"
NEW = "C:\\Program Files\\Orvane\\Aurora Hall 23\\"
OLD_KEY = "HKCU\\Software\\Orvane\\Aurora Hall 22"
NEW_KEY = "HKCU\\Software\\Orvane\\Aurora Hall 23"
UNINSTALL = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
RUN_ONCE_KEY = "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"
COMPLETION = "Install Wizard Completion"
COM_SERVER = os.path.join(BUILD, "Tests", "OvTestComServer.dll")
COM_SERVER_KEY = "HKCU\\Software\\Orvane Tests\\Test COM Server"
LIBRARY_SETTING = '<XMLPH version="1.0"><Item Name="LibraryPath">[App Data Path]Library\\</Item></XMLPH>'

# Obsolete components, files and folders that earlier versions left in the destination, and
# files of the product that stay.
LEFT_OVER = ["Plugins\\in_kdmod.dll", "Plugins\\OvLastFm.dll", "Visualizations\\vis_kdscope.dll",
             "Data\\Default Art\\DLNA Audio.jpg", "OvWebView.ocx", "Web\\index.html", "Web\\Scripts\\player.js",
             "Plugins\\ffdshow\\ffdshow.ax", "Skins\\Lounge View\\Theme\\theme.xml", "Data\\Saved Views\\Albums.xml",
             "Setup\\Aurora Hall.exe"]
LEFT_OVER_FOLDERS = ["Web", "Plugins\\ffdshow", "Skins\\Lounge View\\Theme", "Data\\Saved Views", "Setup"]
STAYING = ["Plugins\\in_mine.dll", "Skins\\Lounge View\\Themes\\Dark\\theme.xml"]


def reg_text(text):
    return text.replace("\\", "\\\\").replace('"', '\\"')


class MigrationTestCase(InstallationTestCase):

    def setUp(self):
        super().setUp()
        # The distribution is version 23: its settings key and uninstall entry carry the number.
        self.describe(Product_Name3="Aurora Hall 23")
        self.app_data = self.appdata() + "Orvane\\"

    # Preparing the machine

    def write(self, windows_path, data=b"x"):
        path = self.wine.unix_path(windows_path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("utf-8"))

    def read(self, windows_path):
        with open(self.wine.unix_path(windows_path), "rb") as f:
            return f.read()

    def exists(self, windows_path):
        return os.path.exists(self.wine.unix_path(windows_path.rstrip("\\")))

    def import_registry(self, sections):
        """Imports {key: {name: value}} (str: REG_SZ, int: REG_DWORD) through a .reg file."""
        lines = ["Windows Registry Editor Version 5.00", ""]
        for key, values in sections.items():
            lines.append("[" + key.replace("HKCU\\", "HKEY_CURRENT_USER\\").replace("HKLM\\", "HKEY_LOCAL_MACHINE\\")
                         + "]")
            for name, value in values.items():
                data = f"dword:{value:08x}" if isinstance(value, int) else f'"{reg_text(value)}"'
                lines.append(f'"{reg_text(name)}"={data}')
            lines.append("")
        with open(self.wine.unix_path("C:\\prepare.reg"), "w", encoding="utf-16", newline="\r\n") as f:
            f.write("\n".join(lines) + "\n")
        result = self.wine.reg("import", "C:\\prepare.reg")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def install_version_22(self):
        """Version 22 as its installation left the machine."""
        self.import_registry({
            UNINSTALL + "Aurora Hall 22": {"DisplayName": "Aurora Hall 22", "Publisher": "Orvane, Inc.",
                                           "InstallLocation": OLD},
            OLD_KEY + "\\Properties": {"Library": LIBRARY_SETTING,
                                       "Skin": OLD + "Skins\\Standard View\\main.xml",
                                       "Window Title": "Aurora Hall 22",
                                       "Export Folder": self.app_data + "Aurora Hall 22\\Exports\\",
                                       "Volume": 80},
            OLD_KEY + "\\Properties\\Libraries\\Main": {"Path": "[App Data Path]Library\\"},
            OLD_KEY + "\\Plugins\\Input": {"in_kdmod.dll": OLD + "Plugins\\in_kdmod.dll"},
            OLD_KEY + "\\Installer": {"Install Directory": OLD, "Run Auto Install": 1},
            OLD_KEY + "\\Dependencies\\DirectX": {"Installed": 1},
        })
        for name in ("Aurora Hall.exe", "Plugins\\in_kdmod.dll", "Skins\\Standard View\\main.xml"):
            self.write(OLD + name, "version 22")
        old_data = self.app_data + "Aurora Hall 22\\"
        self.write(old_data + "Library\\Main Library.db", "the user's library")
        self.write(old_data + "Library\\Files\\Cover.jpg", "cover")
        self.write(old_data + "Library\\Files\\Thumbnails\\1.jpg", "thumbnail")
        self.write(old_data + "Settings\\TV Shared Settings.ini", "[TV]\r\nTuner=1\r\n")

    def leave_over(self):
        """What earlier versions left in the destination of 23, and an abandoned finalize record."""
        for name in LEFT_OVER + STAYING:
            self.write(NEW + name)
        self.import_registry({NEW_KEY + "\\Installer\\Finalize": {
            "Install File (0)": NEW + "Setup\\Aurora Hall.exe|" + NEW + "Aurora Hall.exe"}})

    def install(self, *args, code=EXIT_SUCCESS):
        result = self.wine.run_setup(self.SETUP, "/Silent", "/NoRun", *args, timeout=240)
        log = self.wine.log_text()
        self.assertEqual(result.returncode, code, log[-3000:])
        return log

    def new_values(self, section=""):
        return self.reg_values(NEW_KEY + ("\\" + section if section else "")) or {}

    def assertNotMigrated(self, log, reason):
        self.assertIn("MigrateFromPreviousVersion: No migration: " + reason, log)
        self.assertNotIn("Window Title", self.new_values("Properties"))
        self.assertFalse(self.exists(self.app_data + "Aurora Hall 23\\Library\\Main Library.db"))
        self.assertFalse(self.exists(self.app_data + "Aurora Hall 23\\Settings\\TV Shared Settings.ini"))


class MigrationTest(MigrationTestCase):

    def test_a_first_install_of_23_migrates_and_cleans(self):
        self.install_version_22()
        self.leave_over()
        log = self.install()
        new_data = self.app_data + "Aurora Hall 23\\"

        # The library folder, next to the distribution's default library.
        self.assertEqual(self.read(new_data + "Library\\Main Library.db"), b"the user's library")
        self.assertEqual(self.read(new_data + "Library\\Files\\Thumbnails\\1.jpg"), b"thumbnail")
        self.assertTrue(self.exists(new_data + "Library\\Default Views.xml"))
        # (The folders' letter case is the system's.)
        self.assertIn(f'MigrateFromPreviousVersion: Library folder "{self.app_data}Aurora Hall 22\\Library\\" copied to '
                      f'"{new_data}Library\\": done (3 files)'.lower(), log.lower())
        # The settings with both replacements; the installer's and dependencies' keys not copied;
        # the library setting and list removed.
        properties = self.new_values("Properties")
        self.assertEqual(properties.get("Skin"), ("REG_SZ", NEW + "Skins\\Standard View\\main.xml"))
        self.assertEqual(properties.get("Window Title"), ("REG_SZ", "Aurora Hall 23"))
        self.assertEqual(properties.get("Export Folder"), ("REG_SZ", new_data + "Exports\\"))
        self.assertEqual(properties.get("Volume"), ("REG_DWORD", "0x50"))
        self.assertNotIn("Library", properties)
        self.assertIsNone(self.reg_values(NEW_KEY + "\\Properties\\Libraries"))
        self.assertEqual(self.new_values("Plugins\\Input").get("in_kdmod.dll"),
                         ("REG_SZ", NEW + "Plugins\\in_kdmod.dll"))
        self.assertIsNone(self.reg_values(NEW_KEY + "\\Dependencies"))
        installer = self.new_values("Installer")
        self.assertNotIn("Run Auto Install", installer)
        self.assertEqual(installer.get("Install Directory"), ("REG_SZ", NEW))
        self.assertIn('MigrateFromPreviousVersion: Replaced "C:\\Program Files\\Orvane\\Aurora Hall 22" by '
                      '"C:\\Program Files\\Orvane\\Aurora Hall 23" in 2 values', log)
        self.assertIn('MigrateFromPreviousVersion: Replaced "Aurora Hall 22" by "Aurora Hall 23" in 2 values', log)
        self.assertIn(": done (7 values in 6 keys; not copied: Installer, Dependencies)", log)
        self.assertEqual(self.read(new_data + "Settings\\TV Shared Settings.ini"), b"[TV]\r\nTuner=1\r\n")
        # Version 22 is left as it was.
        self.assertEqual(self.reg_values(OLD_KEY + "\\Properties").get("Window Title"), ("REG_SZ", "Aurora Hall 22"))
        self.assertEqual(self.read(OLD + "Plugins\\in_kdmod.dll"), b"version 22")

        # Cleaned before the copy: the obsolete files, folders, staging folder and finalize record.
        for name in LEFT_OVER + LEFT_OVER_FOLDERS:
            self.assertFalse(self.exists(NEW + name), name)
        for name in STAYING:
            self.assertTrue(self.exists(NEW + name), name)
        self.assertTrue(self.exists(NEW + "Aurora Hall.exe"))
        self.assertIsNone(self.reg_values(NEW_KEY + "\\Installer\\Finalize"))
        self.assertInOrder(log, [f'CInstallCleaner::DeleteFileNowOrLater: "{NEW}Plugins\\in_kdmod.dll" unregistered',
                                 f'CInstallCleaner::DeleteFileNowOrLater: Deleted "{NEW}Plugins\\in_kdmod.dll"',
                                 f'CInstallCleaner::DeleteFolderNowOrLater: Deleted the folder "{NEW}Web\\"',
                                 f'CInstallCleaner::DeleteFolderNowOrLater: Deleted the folder "{NEW}Setup\\"',
                                 "An earlier finalize record with 1 entries was removed",
                                 "MigrateFromPreviousVersion: Start",
                                 "CInstallRun::Run: Left for later: files deferred 0"])

    def test_an_existing_new_tv_settings_file_is_not_overwritten(self):
        self.install_version_22()
        self.write(self.app_data + "Aurora Hall 23\\Settings\\TV Shared Settings.ini", "[TV]\r\nTuner=2\r\n")
        log = self.install()
        self.assertEqual(self.read(self.app_data + "Aurora Hall 23\\Settings\\TV Shared Settings.ini"),
                         b"[TV]\r\nTuner=2\r\n")
        self.assertIn("TV Shared Settings.ini\" not copied", log)
        self.assertEqual(self.new_values("Properties").get("Window Title"), ("REG_SZ", "Aurora Hall 23"))

    def test_reinstalling_23_over_23_never_migrates(self):
        self.install_version_22()
        first = len(self.install())
        # Version 22 changes afterwards; a second install of 23 carries nothing over.
        self.import_registry({OLD_KEY + "\\Properties": {"Window Title": "changed in 22"}})
        self.write(self.app_data + "Aurora Hall 22\\Library\\Later.db", "later")
        second = self.install()[first:]
        self.assertIn("MigrateFromPreviousVersion: No migration: this version is installed already", second)
        self.assertEqual(self.new_values("Properties").get("Window Title"), ("REG_SZ", "Aurora Hall 23"))
        self.assertFalse(self.exists(self.app_data + "Aurora Hall 23\\Library\\Later.db"))

    def test_no_upgrade_never_migrates(self):
        self.install_version_22()
        log = self.install("/NoUpgrade")
        self.assertNotMigrated(log, "the command line asked for none")

    def test_a_portable_install_never_migrates(self):
        self.install_version_22()
        folder = "C:\\Portable\\Aurora Hall\\"
        _, log = self.install_interactively(CUSTOM, PORTABLE, folder=folder)
        self.assertTrue(self.exists(folder + "Aurora Hall.exe"), "nothing was installed")
        self.assertNotMigrated(log, "portable install")
        self.assertFalse(self.exists(folder + "Application Data\\Orvane\\Aurora Hall 23\\Library\\Main Library.db"))

    def test_a_locked_obsolete_component_is_unregistered_and_gone_after_the_restart_and_logon(self):
        component = NEW + "OvTVControl.dll"
        self.write(component, open(COM_SERVER, "rb").read())
        registered = self.wine.run("regsvr32", "/s", component)
        self.assertEqual(registered.returncode, 0, registered.stdout + registered.stderr)
        self.assertEqual(self.wine.reg_value(COM_SERVER_KEY, "Registered"), component)
        holder = self.wine.hold_file(component, 300, share_read=True)

        log = self.install(code=EXIT_RESTART_REQUIRED)
        # Unregistered first (its unregistration removed its key), then left for the next logon.
        self.assertFalse(self.wine.reg_key_exists(COM_SERVER_KEY))
        self.assertTrue(self.exists(component))
        self.assertInOrder(log, [f'"{component}" unregistered before its delete',
                                 f'Deleting "{component}" failed (',
                                 f"Deferred file operation: _DELETEFILE|{component}"])
        self.assertEqual(self.wine.reg_value(NEW_KEY + "\\Installer\\Finalize", "Delete File (0)"),
                         "_DELETEFILE|" + component)
        command = f'"{NEW}PackageInstaller.exe" "/FinishInstall"'
        self.assertEqual(self.wine.reg_value(RUN_ONCE_KEY, COMPLETION), command)

        # The restart, then the logon runs the completion, which deletes it.
        holder._popen.kill()
        holder._popen.wait(timeout=20)
        self.assertTrue(self.exists(component))
        self.assertEqual(self.wine.run("wineboot", "--restart", timeout=120).returncode, 0)
        logon = self.wine.helper("logon", timeout=180)
        self.assertIn(f"ran {COMPLETION}\t{command}\texit 0", logon.stdout)
        self.assertFalse(self.exists(component))
        self.assertFalse(self.wine.reg_key_exists(NEW_KEY + "\\Installer\\Finalize"))
        notes = [call[4] for call in self.wine.product_calls() if call[1].endswith("PackageInstaller.exe")]
        self.assertIn(f'Delete File (0): delete "{component}": done', notes)
