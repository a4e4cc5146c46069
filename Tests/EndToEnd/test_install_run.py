"""The installation end to end: `Setup.exe /Silent` installs the sample distribution (program
files, system files under the version rules, the font, the registered component), a file held
open is left for the restart and recorded, a destination that cannot take a file ends with the
fatal exit code and its message, the promotional pictures change at their interval, and an
equal installed version with downgrades refused installs nothing."""

import os
import re
import shutil

from harness import (BUILD, EXIT_FATAL_ERROR, EXIT_NEWER_VERSION_INSTALLED, EXIT_RESTART_REQUIRED, EXIT_SUCCESS,
                     TEXTS, PrefixTestCase)

INSTALL = "C:\\Program Files\\Orvane\\Aurora Hall\\"
SYSTEM = "C:\\windows\\system32\\"
FONTS = "C:\\windows\\Fonts\\"
FIXTURES = os.path.join(BUILD, "Tests", "Unit", "Install", "Engine")
COMPONENT_CLASS = "HKCR\\CLSID\\{6F1D2A3C-8B4E-4C55-9A0E-3D7B2C1F4E60}\\InprocServer32"
SAMPLE_VERSION = (23, 0, 0, 100)


def file_version(path):
    """The fixed file version of a program or library (VS_FIXEDFILEINFO), or None."""
    with open(path, "rb") as f:
        data = f.read()
    at = data.find(b"\xbd\x04\xef\xfe")
    if at < 0:
        return None
    ms = int.from_bytes(data[at + 8:at + 12], "little")
    ls = int.from_bytes(data[at + 12:at + 16], "little")
    return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)


def decision_line(log, destination):
    """The file copy's decision line for a destination."""
    marker = '-> "%s"' % destination
    for line in log.splitlines():
        if "CFileCopier::CopyInstallFile:" in line and marker in line:
            return line
    return ""


class InstallRunTest(PrefixTestCase):

    def path(self, windows_path):
        return self.wine.unix_path(windows_path)

    def place(self, source, windows_path):
        os.makedirs(os.path.dirname(self.path(windows_path)), exist_ok=True)
        shutil.copyfile(source, self.path(windows_path))

    def default_value(self, key):
        """The default value of a registry key, or None."""
        for line in self.wine.reg("query", key, "/ve").stdout.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) == 3 and parts[1].startswith("REG_"):
                return parts[2]
        return None

    def set_description(self, **values):
        """Sets [Installer] values of the distribution's product description."""
        path = os.path.join(self.dist, "Kestrel Deck", "ProductInfo.ini")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for key, value in values.items():
            text, n = re.subn(r"(?m)^%s=.*$" % key, "%s=%s" % (key, value), text)
            self.assertEqual(n, 1, key)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def test_silent_install_puts_the_product_in_place(self):
        # An older and a newer copy of the shared system libraries are already on the machine.
        self.place(os.path.join(FIXTURES, "VersionFixture_1_0_0_0.dll"), SYSTEM + "OvAudioCodecs.dll")
        self.place(os.path.join(FIXTURES, "VersionFixture_65535_65535_65535_65535.dll"), SYSTEM + "OvVideoCodecs.dll")
        self.place(os.path.join(FIXTURES, "VersionFixture_65535_65535_65535_65535.dll"), SYSTEM + "OvSystemHelper.dll")

        result = self.wine.run_setup(self.SETUP, "/Silent", timeout=180)
        log = self.wine.log_text()
        self.assertEqual(result.returncode, EXIT_SUCCESS, log[-3000:])

        # Program files in their subfolders, the run-time libraries, the licence.
        for name in ("Aurora Hall.exe", "OvTools.dll", "OvImage.dll", "PackageInstaller.exe",
                     "Components\\OvMediaComponent.dll", "Help\\Aurora Hall Help.txt",
                     "Skins\\Standard View\\main.xml", "License.txt"):
            self.assertTrue(os.path.isfile(self.path(INSTALL + name)), name)
        # Check-version files: the older one replaced, the newer one kept; always-overwrite replaced.
        self.assertEqual(file_version(self.path(SYSTEM + "OvAudioCodecs.dll")), SAMPLE_VERSION)
        self.assertEqual(file_version(self.path(SYSTEM + "OvVideoCodecs.dll")), (65535,) * 4)
        self.assertEqual(file_version(self.path(SYSTEM + "OvSystemHelper.dll")), SAMPLE_VERSION)
        audio = decision_line(log, SYSTEM + "OvAudioCodecs.dll")
        self.assertIn("source version 23.0.0.100, installed version 1.0.0.0", audio)
        self.assertTrue(audio.endswith("; copied"), audio)
        video = decision_line(log, SYSTEM + "OvVideoCodecs.dll")
        self.assertTrue(video.endswith("kept: installed file is newer"), video)
        # The font is in the font folder and in the system's font table.
        self.assertTrue(os.path.isfile(self.path(FONTS + "AuroraSans.ttf")))
        self.assertTrue(decision_line(log, FONTS + "AuroraSans.ttf").endswith("copied; font registered"))
        # The component registered itself from its installed place.
        self.assertEqual(self.default_value(COMPONENT_CLASS), INSTALL + "Components\\OvMediaComponent.dll")
        self.assertIn('CComponentRegistrar::RegisterInProcess: "%sComponents\\OvMediaComponent.dll": registered'
                      % INSTALL, log)
        # The steps in order, and the records.
        self.assertInOrder(log, ["CInstallRun::Run: Status: " + TEXTS[name] for name in (
            "kStatusCleaning", "kStatusLoadingDefaults", "kStatusUpgrading", "kStatusInstallingSystemFiles")] +
            ["CInstallRun::Run: Status: Installing Aurora Hall program files...",
             "CInstallRun::Run: Status: " + TEXTS["kStatusRegistering"],
             "CInstallRun::Run: Status: " + TEXTS["kStatusCreatingRegistrySettings"],
             "CInstallRun::Run: Left for later: files deferred 0",
             "CInstallApp::ExitCode: Exit code 0"])
        self.assertEqual(self.wine.reg_value(
            "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Aurora Hall", "InstallLocation"), INSTALL)

    def test_file_in_use_is_left_for_the_restart_and_recorded(self):
        help_file = INSTALL + "Help\\Aurora Hall Help.txt"
        os.makedirs(os.path.dirname(self.path(help_file)), exist_ok=True)
        with open(self.path(help_file), "w") as f:
            f.write("the old help")
        holder = self.wine.hold_file(help_file, 120)

        result = self.wine.run_setup(self.SETUP, "/Silent", timeout=180)
        log = self.wine.log_text()
        self.assertIn(result.returncode, (EXIT_SUCCESS, EXIT_RESTART_REQUIRED), log[-3000:])
        self.assertTrue(holder.running())

        line = decision_line(log, help_file)
        self.assertIn("replace at restart", line)
        staged = INSTALL + "Setup\\Aurora Hall Help.txt"
        with open(self.path(staged), "rb") as f, \
                open(os.path.join(self.dist, "Kestrel Deck", "Help", "Aurora Hall Help.txt"), "rb") as g:
            self.assertEqual(f.read(), g.read())
        self.assertIn("CInstallRun::Run: Left for later: files deferred 1", log)
        renames = self.wine.reg("query", "HKLM\\System\\CurrentControlSet\\Control\\Session Manager",
                                "/v", "PendingFileRenameOperations").stdout
        self.assertIn("Aurora Hall Help.txt", renames)
        # Everything else is installed.
        self.assertTrue(os.path.isfile(self.path(INSTALL + "Components\\OvMediaComponent.dll")))

    def test_destination_that_cannot_take_a_file_ends_with_the_fatal_exit_code(self):
        # A folder stands where a program file must go.
        blocked = INSTALL + "Help\\Aurora Hall Help.txt"
        os.makedirs(self.path(blocked))
        self.wine.write_seams({"MessageBoxTimeoutMs": "500"})

        result = self.wine.run_setup(self.SETUP, "/Silent", timeout=180)
        log = self.wine.log_text()
        self.assertEqual(result.returncode, EXIT_FATAL_ERROR, log[-3000:])
        boxes = [line for line in log.splitlines() if 'MessageBox: "%s"' % TEXTS["kTitleInstallError"] in line]
        self.assertTrue(boxes, log[-3000:])
        self.assertIn(blocked, boxes[0])
        self.assertRegex(boxes[0], r"\(error \d+\)")
        self.assertIn(TEXTS["kTextFileNotInstalled"].split("'")[0], boxes[0])
        self.assertRegex(log, r"CInstallApp::ExitCode: Exit code 1603 \([^)]*\): an install step failed: \"%s\""
                         % re.escape(blocked))
        # Nothing after the failed copy ran: no registration, no uninstall entry.
        self.assertNotIn("Status: " + TEXTS["kStatusRegistering"], log)
        self.assertIsNone(self.wine.reg_value(
            "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Aurora Hall", "InstallLocation"))

    def test_promotional_pictures_change_at_their_interval(self):
        self.set_description(PromoCount="3", PromoMinimumMilliseconds="3000")
        result = self.wine.run_setup(self.SETUP, "/Silent", timeout=180)
        log = self.wine.log_text()
        self.assertEqual(result.returncode, EXIT_SUCCESS, log[-3000:])

        shown = re.findall(r"CCopyAndInstallPpg: Promotional picture (\d): (.*) \((\d+) ms after the page started\)",
                           log)
        self.assertEqual([(int(k), os.path.basename(p.replace("\\", "/"))) for k, p, _ in shown],
                         [(1, "Promo1 - English.png"), (2, "Promo2 - English.png"), (3, "Promo3.png")])
        times = [int(ms) for _, _, ms in shown]
        # Picture k comes with the timer's (k-1)th tick, every 1000 ms: never early, late only by
        # what a busy machine adds (a tick waits while a file is copied).
        for k, ms in enumerate(times):
            self.assertGreaterEqual(ms, k * 1000 - 50, times)
            self.assertLess(ms, k * 1000 + 1500, times)
        done = int(re.search(r"CCopyAndInstallPpg::Stage: Done after (\d+) ms", log).group(1))
        all_shown = int(re.search(r"All promotional pictures shown \((\d+) ms", log).group(1))
        # The page waits for the last picture's time before it moves on.
        self.assertGreaterEqual(all_shown, 2950)
        self.assertGreaterEqual(done, all_shown)
        self.assertInOrder(log, ["CInstallRun::Run: Status: " + TEXTS["kStatusCreatingRegistrySettings"],
                                 "Waiting for the promotional pictures",
                                 "CCopyAndInstallPpg::Stage: Done after"])

    def test_equal_installed_version_with_downgrades_refused_installs_nothing(self):
        first = self.wine.run_setup(self.SETUP, "/Silent", timeout=180)
        self.assertEqual(first.returncode, EXIT_SUCCESS, self.wine.log_text()[-3000:])
        os.remove(self.path(INSTALL + "Help\\Aurora Hall Help.txt"))
        with open(os.path.join(self.dist, "Install.xml"), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\r\n<OvIC version="1"><Settings>'
                    '<AllowDowngrade>0</AllowDowngrade></Settings></OvIC>\r\n')
        before = len(self.wine.log_text())

        second = self.wine.run_setup(self.SETUP, "/Silent", timeout=180)
        log = self.wine.log_text()[before:]
        self.assertEqual(second.returncode, EXIT_NEWER_VERSION_INSTALLED, log[-3000:])
        self.assertIn("the installed version is not older", log)
        self.assertIn("CCopyAndInstallPpg: The installed version is not older and downgrades are not allowed", log)
        self.assertNotIn("CInstallRun::Run", log)
        self.assertNotIn("CFileCopier", log)
        self.assertFalse(os.path.exists(self.path(INSTALL + "Help\\Aurora Hall Help.txt")))
        self.assertIn("CCopyAndInstallPpg::Stage: Done after", log)
