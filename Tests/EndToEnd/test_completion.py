"""The completion of an installation across a restart: the engine's completion run (through the
test entry point OvCompletionDriver, as the finish page runs it) writes the finalize record and
the RunOnce entry and asks "Confirm Restart"; `wineboot --restart` in the prefix replays the
pending renames, and the test helper's "logon" step runs the user's RunOnce entries, which start
the companion program "PackageInstaller.exe /FinishInstall"."""

import os
import shutil

from harness import BUILD, SAMPLE_DIST, TEXTS, PrefixTestCase

DRIVER = os.path.join(BUILD, "Tests", "OvCompletionDriver.exe")
COM_SERVER = os.path.join(BUILD, "Tests", "OvTestComServer.dll")
INSTALL = "C:\\Program Files\\Orvane\\Aurora Hall\\"
FINALIZE_KEY = "HKCU\\Software\\Orvane\\Aurora Hall\\Installer\\Finalize"
RUN_ONCE_KEY = "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"
COMPLETION_VALUE = "Install Wizard Completion"
COM_SERVER_KEY = "HKCU\\Software\\Orvane Tests\\Test COM Server"


class CompletionTest(PrefixTestCase):

    def setUp(self):
        super().setUp()
        # An installed product: the distribution's program files in the install folder.
        self.install = self.wine.unix_path(INSTALL)
        shutil.copytree(os.path.join(SAMPLE_DIST, "Kestrel Deck"), self.install)
        os.makedirs(os.path.join(self.install, "Setup"))
        shutil.copy(COM_SERVER, os.path.join(self.install, "OvTestComServer.dll"))
        self.write("Data.txt", "old data")
        self.write("Setup\\Data.txt", "new data")
        self.write("Held.txt", "old held")
        self.write("Setup\\Held.txt", "new held")
        self.write("Locked.txt", "old locked")
        self.write("Setup\\Locked.txt", "new locked")
        os.chmod(self.path("Locked.txt"), 0o444)
        self.write("Obsolete.txt", "obsolete")
        self.wine.write_seams({"SystemRestart": "record"})

    def path(self, relative):
        return os.path.join(self.install, relative.replace("\\", "/"))

    def write(self, relative, text):
        with open(self.path(relative), "w", encoding="ascii") as f:
            f.write(text)

    def read(self, relative):
        try:
            with open(self.path(relative), encoding="ascii") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def spawn_driver(self, *extra):
        return self.wine.spawn(
            DRIVER, "--libraries", INSTALL, "--install-dir", INSTALL, "--installer-folder", "C:\\dist\\",
            "--delete", INSTALL + "Obsolete.txt",
            "--stage", INSTALL + "Setup\\Data.txt", INSTALL + "Data.txt",
            "--stage", INSTALL + "Setup\\Locked.txt", INSTALL + "Locked.txt",
            "--replace-at-restart", INSTALL + "Setup\\Held.txt", INSTALL + "Held.txt",
            "--register", INSTALL + "OvTestComServer.dll", *extra)

    def restart_and_logon(self):
        self.assertEqual(self.read("Held.txt"), "old held")
        self.assertEqual(self.read("Data.txt"), "old data")
        self.assertEqual(self.wine.run("wineboot", "--restart", timeout=120).returncode, 0)
        return self.wine.helper("logon", timeout=180)

    def assert_record_written(self):
        self.assertEqual(self.wine.reg_value(RUN_ONCE_KEY, COMPLETION_VALUE),
                         f'"{INSTALL}PackageInstaller.exe" "/FinishInstall"')
        self.assertEqual(self.wine.reg_value(FINALIZE_KEY, "Delete File (0)"), "_DELETEFILE|" + INSTALL + "Obsolete.txt")
        self.assertEqual(self.wine.reg_value(FINALIZE_KEY, "Install File (0)"),
                         INSTALL + "Setup\\Data.txt|" + INSTALL + "Data.txt")
        self.assertEqual(self.wine.reg_value(FINALIZE_KEY, "Install File (1)"),
                         INSTALL + "Setup\\Locked.txt|" + INSTALL + "Locked.txt")
        self.assertEqual(self.wine.reg_value(FINALIZE_KEY, "Register File (0)"),
                         "_REGISTERFILE|" + INSTALL + "OvTestComServer.dll")

    def assert_completed(self, logon):
        self.assertIn(f'ran {COMPLETION_VALUE}\t"{INSTALL}PackageInstaller.exe" "/FinishInstall"\texit 1',
                      logon.stdout)
        # The restart replaced the held file, the companion the staged one.
        self.assertEqual(self.read("Held.txt"), "new held")
        self.assertEqual(self.read("Data.txt"), "new data")
        self.assertIsNone(self.read("Setup\\Data.txt"))
        self.assertIsNone(self.read("Obsolete.txt"))
        self.assertEqual(self.wine.reg_value(COM_SERVER_KEY, "Registered"), INSTALL + "OvTestComServer.dll")
        # The read-only destination kept its file; its entry alone stays, and so does the retry.
        self.assertEqual(self.read("Locked.txt"), "old locked")
        self.assertEqual(self.read("Setup\\Locked.txt"), "new locked")
        self.assertIsNone(self.wine.reg_value(FINALIZE_KEY, "Delete File (0)"))
        self.assertIsNone(self.wine.reg_value(FINALIZE_KEY, "Install File (0)"))
        self.assertIsNone(self.wine.reg_value(FINALIZE_KEY, "Register File (0)"))
        self.assertEqual(self.wine.reg_value(FINALIZE_KEY, "Install File (1)"),
                         INSTALL + "Setup\\Locked.txt|" + INSTALL + "Locked.txt")
        self.assertEqual(self.wine.reg_value(RUN_ONCE_KEY, COMPLETION_VALUE),
                         f'"{INSTALL}PackageInstaller.exe" "/FinishInstall"')
        notes = [call[4] for call in self.wine.product_calls() if call[1].endswith("PackageInstaller.exe")]
        self.assertIn("Delete File (0): delete \"" + INSTALL + "Obsolete.txt\": done", notes)
        self.assertIn(f'Install File (0): move "{INSTALL}Setup\\Data.txt" to "{INSTALL}Data.txt": done', notes)
        self.assertTrue(any(n.startswith(f'Install File (1): move "{INSTALL}Setup\\Locked.txt" to "{INSTALL}Locked.txt": '
                                         "failed (5: ") for n in notes), notes)
        self.assertIn(f'Register File (0): register "{INSTALL}OvTestComServer.dll": done', notes)
        self.assertIn("finish install: 1 entries failed and stay in the finalize record for the next logon", notes)

        # Once the destination is writable again, the next logon finishes the rest.
        os.chmod(self.path("Locked.txt"), 0o644)
        logon = self.wine.helper("logon", timeout=180)
        self.assertIn("exit 0", logon.stdout)
        self.assertEqual(self.read("Locked.txt"), "new locked")
        self.assertFalse(self.wine.reg_key_exists(FINALIZE_KEY))
        self.assertIsNone(self.wine.reg_value(RUN_ONCE_KEY, COMPLETION_VALUE))

    def test_confirmed_restart_then_logon_completes(self):
        driver = self.spawn_driver()
        texts = self.wine.window_texts(TEXTS["kTitleConfirmRestart"])
        self.assertIsNotNone(texts, "no Confirm Restart box")
        self.assertIn(TEXTS["kTextSaveYourWork"] + TEXTS["kTextClickRestart"], texts)
        self.assertIn(TEXTS["kButtonRestart"], texts)
        self.assertIn(TEXTS["kButtonCancel"], texts)
        self.assert_record_written()
        self.wine.press(TEXTS["kTitleConfirmRestart"], TEXTS["kButtonRestart"])
        result = driver.wait(60)
        self.assertIn("mode 1\nfinish 1\nrestart-started 1", result.stdout)
        log = self.wine.log_text()
        self.assertInOrder(log, ["CSystemShutdown::Shutdown", "mode: Restart",
                                 "ExitWindowsEx(18, 0) not called: the test seam stands for it"])
        self.assert_completed(self.restart_and_logon())

    def test_cancelled_restart_keeps_the_page_and_the_record(self):
        driver = self.spawn_driver()
        self.assertIsNotNone(self.wine.window_texts(TEXTS["kTitleConfirmRestart"]))
        self.wine.press(TEXTS["kTitleConfirmRestart"], TEXTS["kButtonCancel"])
        result = driver.wait(60)
        self.assertIn("mode 1\nfinish 0\nrestart-started 0", result.stdout)
        self.assertNotIn("mode: Restart", self.wine.log_text())
        self.assert_record_written()
        # The user restarts later; the record does its work all the same.
        self.assert_completed(self.restart_and_logon())

    def test_silent_completion_asks_nothing(self):
        result = self.spawn_driver("--silent").wait(60)
        self.assertIn("mode 1\nfinish 1\nrestart-started 0", result.stdout)
        self.assert_record_written()
        self.assertNotIn("CSystemShutdown::Shutdown", self.wine.log_text())
        self.assert_completed(self.restart_and_logon())


class FinishNoteTest(PrefixTestCase):

    def setUp(self):
        super().setUp()
        shutil.copytree(os.path.join(SAMPLE_DIST, "Kestrel Deck"), self.wine.unix_path(INSTALL))

    def run_driver(self, *extra):
        return self.wine.run(DRIVER, "--libraries", INSTALL, "--install-dir", INSTALL, "--installer-folder",
                             "C:\\dist\\", *extra)

    def test_nothing_deferred_leaves_the_finish_note(self):
        result = self.run_driver()
        self.assertIn("mode 2\nfinish 1", result.stdout)
        with open(os.path.join(self.dist, "Finish.txt"), "rb") as f:
            self.assertEqual(f.read(), b"\xff\xfe" + ("OvFI0001\r\n" + INSTALL + "Aurora Hall.exe").encode("utf-16-le"))
        self.assertFalse(self.wine.reg_key_exists(FINALIZE_KEY))
        self.assertIsNone(self.wine.reg_value(RUN_ONCE_KEY, COMPLETION_VALUE))

    def test_norun_leaves_no_note(self):
        result = self.run_driver("--norun")
        self.assertIn("mode 0\nfinish 1", result.stdout)
        self.assertFalse(os.path.exists(os.path.join(self.dist, "Finish.txt")))
