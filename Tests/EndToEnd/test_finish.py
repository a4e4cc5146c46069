"""The end of an installation through the real installer: the finish page after the install run.
A component held open by the test helper is left for the restart: the finish page offers the
restart, "Confirm Restart" with Cancel keeps the wizard, with Restart the restart is made (through
the test seam that stands for ExitWindowsEx); `wineboot --restart` and the helper's logon step then
run the companion program from RunOnce, which registers the replaced component and removes the
finalize record. The same install silent ends with 3010; an install with nothing left over
leaves "Finish.txt", and a silent /NoRun install leaves none."""

import os
import shutil
import time

from harness import (BUILD, EXIT_RESTART_REQUIRED, EXIT_RESTART_STARTED, EXIT_SUCCESS, TEXTS, PrefixTestCase)

TITLE = "Aurora Hall - Install Wizard"
INSTALL = "C:\\Program Files\\Orvane\\Aurora Hall\\"
COMPONENT = INSTALL + "Components\\OvMediaComponent.dll"
COMPONENT_CLASS = "HKCR\\CLSID\\{6F1D2A3C-8B4E-4C55-9A0E-3D7B2C1F4E60}\\InprocServer32"
OLD_COMPONENT = os.path.join(BUILD, "Tests", "Unit", "Install", "Engine", "VersionFixture_1_0_0_0.dll")
FINALIZE_KEY = "HKCU\\Software\\Orvane\\Aurora Hall\\Installer\\Finalize"
RUN_ONCE_KEY = "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"
COMPLETION = "Install Wizard Completion"
COMPLETION_COMMAND = f'"{INSTALL}PackageInstaller.exe" "/FinishInstall"'
FINISH = TEXTS["kTitleInstallComplete"]
CONFIRM = TEXTS["kTitleConfirmRestart"]


class FinishTestCase(PrefixTestCase):
    OWN_DISPLAY = True

    def setUp(self):
        super().setUp()
        self.wine.write_seams({"SystemRestart": "record"})

    def hold_component(self):
        """An older component in the destination, held open while the installer runs."""
        target = self.wine.unix_path(COMPONENT)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(OLD_COMPONENT, target)
        self.holder = self.wine.hold_file(COMPONENT, 300)

    def release_component(self):
        self.holder._popen.kill()
        self.holder._popen.wait(timeout=20)

    def component_bytes(self, path=None):
        with open(path or self.wine.unix_path(COMPONENT), "rb") as f:
            return f.read()

    def default_value(self, key):
        for line in self.wine.reg("query", key, "/ve").stdout.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) == 3 and parts[1].startswith("REG_"):
                return parts[2]
        return None

    # The wizard

    def visible(self):
        return [o for o in self.wine.acc_tree(TITLE) if "invisible" not in o.states]

    def wait_page(self, subtitle, timeout=90):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if any(o.role == "property page" and o.name == subtitle for o in self.visible()):
                return
            time.sleep(0.3)
        self.fail(f"the page {subtitle!r} did not appear; the log ends:\n" + self.wine.log_text()[-2000:])

    def press(self, name, role="push button"):
        self.wine.acc_press(TITLE, name, role)

    def express_to_finish(self, *args):
        """Starts the installer and goes through Express: welcome, setup type, copy page, the
        file-associations page, then the finish page."""
        self.setup = self.wine.spawn_setup(self.SETUP, *args)
        self.assertIsNotNone(self.wine.acc_wait(TITLE, TEXTS["kButtonAccept"], "push button", timeout_ms=60000))
        self.press(TEXTS["kButtonAccept"])
        self.assertIsNotNone(self.wine.acc_wait(TITLE, TEXTS["kTextExpress"], "radio button", timeout_ms=30000))
        self.press("Next >")
        self.wait_page(TEXTS["kTextAssociationsSubtitle"], timeout=120)
        self.press("Next >")

    def custom_to_finish(self):
        self.setup = self.wine.spawn_setup(self.SETUP)
        self.assertIsNotNone(self.wine.acc_wait(TITLE, TEXTS["kButtonAccept"], "push button", timeout_ms=60000))
        self.press(TEXTS["kButtonAccept"])
        self.assertIsNotNone(self.wine.acc_wait(TITLE, TEXTS["kTextCustom"], "radio button", timeout_ms=30000))
        self.press(TEXTS["kTextCustom"], "radio button")
        self.press("Next >")
        self.assertIsNotNone(self.wine.acc_wait(TITLE, TEXTS["kTextNormalInstall"], "radio button", timeout_ms=30000))
        self.press("Next >")
        self.wait_page(TEXTS["kTextDestinationSubtitle"])
        self.press("Next >")
        for subtitle in (TEXTS["kTextAssociationsSubtitle"], TEXTS["kTextShortcutsSubtitle"]):
            self.wait_page(subtitle, timeout=120)
            self.press("Next >")
        self.wait_page(FINISH)

    # The record and the completion at the next logon

    def assert_record_written(self):
        self.assertEqual(self.wine.reg_value(RUN_ONCE_KEY, COMPLETION), COMPLETION_COMMAND)
        self.assertEqual(self.wine.reg_value(FINALIZE_KEY, "Register File (0)"), "_REGISTERFILE|" + COMPONENT)

    def restart_and_logon(self):
        self.release_component()
        # Until the restart the old component stays, and nothing registered the new one.
        self.assertEqual(self.component_bytes(), self.component_bytes(OLD_COMPONENT))
        self.assertIsNone(self.default_value(COMPONENT_CLASS))
        self.assertEqual(self.wine.run("wineboot", "--restart", timeout=120).returncode, 0)
        logon = self.wine.helper("logon", timeout=180)
        self.assertIn(f"ran {COMPLETION}\t{COMPLETION_COMMAND}\texit 0", logon.stdout)
        self.assertEqual(self.component_bytes(),
                         self.component_bytes(os.path.join(self.dist, "Kestrel Deck", "Components",
                                                           "OvMediaComponent.dll")))
        self.assertEqual(self.default_value(COMPONENT_CLASS), COMPONENT)
        self.assertFalse(self.wine.reg_key_exists(FINALIZE_KEY))
        self.assertIsNone(self.wine.reg_value(RUN_ONCE_KEY, COMPLETION))
        notes = [call[4] for call in self.wine.product_calls() if call[1].endswith("PackageInstaller.exe")]
        self.assertIn(f'Register File (0): register "{COMPONENT}": done', notes)
        self.assertIn("finish install: finalize record removed", notes)


class RestartTest(FinishTestCase):

    def test_held_component_offers_the_restart_and_the_logon_completes(self):
        self.hold_component()
        self.express_to_finish()
        # A restart is needed: the page is shown in Express, with the restart box checked.
        self.wait_page(FINISH)
        self.assertIsNotNone(self.wine.acc_get(TITLE, TEXTS["kTextMustRestart"]))
        box = self.wine.acc_get(TITLE, TEXTS["kCheckRestartNow"], "check button")
        self.assertIsNotNone(box)
        self.assertIn("checked", box.states)
        self.assertIsNone(self.wine.acc_get(TITLE, TEXTS["kCheckRunProgramNow"], "check button"))
        self.assert_record_written()

        # Cancel keeps the wizard on the finish page.
        self.press("Finish")
        texts = self.wine.window_texts(CONFIRM)
        self.assertIsNotNone(texts, "no Confirm Restart box")
        self.assertIn(TEXTS["kTextSaveYourWork"] + TEXTS["kTextClickRestart"], texts)
        self.wine.press(CONFIRM, TEXTS["kButtonCancel"])
        self.assertTrue(self.wine.wait_closed(CONFIRM))
        self.wait_page(FINISH, timeout=10)
        self.assertTrue(self.setup.running())
        self.assertNotIn("CSystemShutdown::Shutdown", self.wine.log_text())

        # Restart makes the restart.
        self.press("Finish")
        self.assertIsNotNone(self.wine.window_texts(CONFIRM))
        self.wine.press(CONFIRM, TEXTS["kButtonRestart"])
        self.assertEqual(self.setup.wait(timeout=60).returncode, EXIT_RESTART_STARTED)
        log = self.wine.log_text()
        self.assertInOrder(log, ["CInstallCompletion::Finish: Restart declined: the finish page stays",
                                 "CSystemShutdown::Shutdown: mode: Restart",
                                 "ExitWindowsEx(18, 0) not called: the test seam stands for it",
                                 "Exit code 1641"])
        self.assertFalse(os.path.exists(os.path.join(self.dist, "Finish.txt")))
        self.restart_and_logon()

    def test_silent_install_leaves_the_restart_to_the_caller(self):
        self.hold_component()
        result = self.wine.run_setup(self.SETUP, "/Silent", timeout=240)
        log = self.wine.log_text()
        self.assertEqual(result.returncode, EXIT_RESTART_REQUIRED, log[-3000:])
        self.assertNotIn(f'MessageBox: "{CONFIRM}"', log)
        self.assertNotIn("CSystemShutdown::Shutdown", log)
        self.assertIn("Page 7 (CFinishPpg): passed over", log)
        self.assert_record_written()
        self.restart_and_logon()


class FinishNoteTest(FinishTestCase):

    def test_nothing_left_over_runs_the_program_through_the_note(self):
        self.custom_to_finish()
        self.assertIsNotNone(self.wine.acc_get(TITLE, TEXTS["kTextInstallSucceeded"]))
        box = self.wine.acc_get(TITLE, TEXTS["kCheckRunProgramNow"], "check button")
        self.assertIsNotNone(box)
        self.assertIn("checked", box.states)
        self.press("Finish")
        self.assertEqual(self.setup.wait(timeout=60).returncode, EXIT_SUCCESS)
        with open(os.path.join(self.dist, "Finish.txt"), "rb") as f:
            self.assertEqual(f.read(), b"\xff\xfe" + ("OvFI0001\r\n" + INSTALL + "Aurora Hall.exe").encode("utf-16-le"))
        self.assertFalse(self.wine.reg_key_exists(FINALIZE_KEY))
        self.assertIsNone(self.wine.reg_value(RUN_ONCE_KEY, COMPLETION))

    def test_silent_norun_install_leaves_no_note(self):
        result = self.wine.run_setup(self.SETUP, "/Silent", "/NoRun", timeout=240)
        self.assertEqual(result.returncode, EXIT_SUCCESS, self.wine.log_text()[-3000:])
        self.assertFalse(os.path.exists(os.path.join(self.dist, "Finish.txt")))
        self.assertIn("CInstallCompletion::PrepareFinish: Restart required: no; finish mode 0", self.wine.log_text())
