"""The command line as deployment tools drive it, and "Install Aurora Hall.exe", the program a user
double-clicks: /Dir= and /Log= in a silent run, a log file that cannot be written, the unattended
switches of other installers, an unknown option, the option list, /VerySilent with a held file
(no window at any time), /NoRestart in an interactive run; the starter runs the product after the
wizard when "Run installed program now" is ticked, not when it is unticked or with /NoRun, and ends
with the installer's exit code."""

import os
import re
import time

from harness import EXIT_FATAL_ERROR, EXIT_RESTART_REQUIRED, EXIT_SUCCESS, TEXTS, PrefixTestCase
from test_finish import FINISH, INSTALL, TITLE, FinishTestCase

STARTER = "C:\\dist\\Install Aurora Hall.exe"
MAIN = INSTALL + "Aurora Hall.exe"
UNINSTALL_KEY = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Aurora Hall"
CUSTOM = "C:\\Custom Folder\\"
LOG_FILE = "C:\\logs\\setup.log"
LINE = re.compile(r"^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) \[(\d+)\] ([^:]+(?:::[^:]+)?): (.*)$")


def run_lines(log, program="Setup.exe"):
    """The timed lines of the last run of the program in the log: (time, scope, text) tuples."""
    headers = [m.start() for m in re.finditer(r"^==== .*" + re.escape(program) + r", process \d+ ====$", log, re.M)]
    assert headers, f"no run of {program} in the log"
    start = headers[-1]
    process = re.search(r"process (\d+) ====", log[start:]).group(1)
    lines = []
    for line in log[start:].splitlines()[1:]:
        match = LINE.match(line)
        if match and match.group(2) == process:
            lines.append((match.group(1), match.group(3), match.group(4)))
    return lines


class SilentOptionsTest(PrefixTestCase):

    def read(self, windows_path):
        with open(self.wine.unix_path(windows_path), encoding="utf-8") as f:
            return f.read()

    def test_dir_and_log_options_of_a_silent_run(self):
        result = self.wine.run_setup(self.SETUP, "/Silent", "/Dir=C:\\Custom Folder", "/Log=" + LOG_FILE,
                                     timeout=240)
        self.assertTrue(os.path.exists(self.wine.unix_path(LOG_FILE)),
                        f"no log at {LOG_FILE} (exit code {result.returncode}); the default log begins:\n" +
                        self.wine.log_text()[:3000])
        log = self.read(LOG_FILE)
        self.assertEqual(result.returncode, EXIT_SUCCESS, log[-3000:])
        # Installed in the folder asked for, and nowhere else.
        self.assertTrue(os.path.isfile(self.wine.unix_path(CUSTOM + "Aurora Hall.exe")))
        self.assertFalse(os.path.exists(self.wine.unix_path(INSTALL)))
        self.assertEqual(self.wine.reg_value(UNINSTALL_KEY, "InstallLocation"), CUSTOM)
        self.assertIn("Command-line options: silent 1, upgrade 0, no associations 0, no dependencies 0, no upgrade 0, "
                      "no driver 0, no run 0, very silent 0, no restart 0, help 0; distributor id (none); "
                      "destination C:\\Custom Folder; log " + LOG_FILE, log)
        self.assertIn('Destination from the command line (/Dir=): "C:\\Custom Folder\\"', log)
        self.assertIn('Destination "C:\\Custom Folder\\": accepted', log)
        # Nothing of this run in the default place.
        self.assertNotIn("CInstallApp::Startup", self.wine.log_text())
        # The run's first line is the installer's first, and the lines keep the order of their times
        # (the lines kept until the tools library was loaded come before its own).
        lines = run_lines(log)
        self.assertEqual(lines[0][1], "RunInstallWizard")
        self.assertEqual([line[0] for line in lines], sorted(line[0] for line in lines))
        scopes = [line[1] for line in lines]
        self.assertLess(scopes.index("CInstallApp::Startup"), scopes.index("OvTools::Initialize"))

        # A log file that cannot be written (a folder) leaves the log in the default place, which
        # says so; the option list of a silent run goes there, and nothing is installed.
        result = self.wine.run_setup(self.SETUP, "/Silent", "/?", "/Log=C:\\logs", timeout=120)
        log = self.wine.log_text()
        self.assertEqual(result.returncode, EXIT_SUCCESS, log[-3000:])
        self.assertIn('OvTools::Log: The log file "C:\\logs" cannot be written', log)
        self.assertIn("the log is written here instead", log)
        self.assertIn("Silent run: the option list is not shown but logged", log)
        for line in TEXTS["kTextCommandLineOptions"].split("\r\n"):
            if line:
                self.assertIn("CInstallApp::ShowOptionList: " + line, log)
        self.assertIn("Exit code 0 (", log)
        self.assertNotIn("CInstallWizard::RunModal", log)

    def test_unattended_switches_of_other_installers(self):
        for switch in ("/S", "/quiet"):
            result = self.wine.run_setup(self.SETUP, switch, timeout=240)
            log = self.wine.log_text()
            self.assertEqual(result.returncode, EXIT_SUCCESS, log[-3000:])
            self.assertIn(f'Option "{switch}" (an unattended switch of other installers) taken as /Silent', log)
            self.assertIn(("CInstallApp::ExitCode", "Exit code 0 (success): the wizard ran to its end"),
                          [line[1:] for line in run_lines(log)])
            self.assertTrue(os.path.isfile(self.wine.unix_path(MAIN)))
        self.assertEqual(len(re.findall(r"Command-line options: silent 1,", log)), 2)


class OptionListTest(PrefixTestCase):
    OWN_DISPLAY = True

    def test_help_box_lists_the_options_and_installs_nothing(self):
        setup = self.wine.spawn_setup(self.SETUP, "/?")
        title = TEXTS["kTitleCommandLineOptions"]
        texts = self.wine.window_texts(title, timeout_ms=60000)
        self.assertIsNotNone(texts, "no option list box; the log ends:\n" + self.wine.log_text()[-2000:])
        self.assertIn(TEXTS["kTextCommandLineOptions"], texts)
        self.wine.press(title, "OK")
        self.assertEqual(setup.wait(timeout=60).returncode, EXIT_SUCCESS)
        log = self.wine.log_text()
        self.assertIn("help 1;", log)
        self.assertNotIn("CInstallWizard::RunModal", log)
        self.assertFalse(os.path.exists(self.wine.unix_path(INSTALL)))
        self.assertFalse(self.wine.reg_key_exists(UNINSTALL_KEY))


class VerySilentTest(FinishTestCase):
    OWN_DISPLAY = True   # no other test's windows on the display

    def test_no_window_at_any_time_and_the_restart_left_to_the_caller(self):
        self.hold_component()
        setup = self.wine.spawn_setup(self.SETUP, "/VerySilent")
        windows = []
        while setup.running():
            watched = self.wine.helper("watch-windows", "3000", timeout=60)
            windows += [line for line in watched.stdout.splitlines() if line]
        result = setup.wait(timeout=10)
        log = self.wine.log_text()
        self.assertEqual(result.returncode, EXIT_RESTART_REQUIRED, log[-3000:])
        self.assertEqual(windows, [], "windows were shown")
        self.assertIn("very silent 1", log)
        self.assertIn("Very silent run: no window is shown", log)
        self.assertIn("Page 7 (CFinishPpg): passed over", log)
        self.assertNotIn("MessageBox:", log)
        self.assert_record_written()


class NoRestartTest(FinishTestCase):

    def test_interactive_run_does_not_offer_the_restart(self):
        self.hold_component()
        self.express_to_finish("/Bogus", "/NoRestart")
        self.wait_page(FINISH)
        log = self.wine.log_text()
        self.assertIn('Warning: unknown option "/Bogus" ignored', log)
        self.assertIn("no restart 1", log)
        self.assertIsNotNone(self.wine.acc_get(TITLE, TEXTS["kTextMustRestart"]))
        self.assertIsNone(self.wine.acc_get(TITLE, TEXTS["kCheckRestartNow"], "check button"))
        self.assertIsNone(self.wine.acc_get(TITLE, TEXTS["kCheckRunProgramNow"], "check button"))
        self.press("Finish")
        self.assertEqual(self.setup.wait(timeout=60).returncode, EXIT_RESTART_REQUIRED)
        log = self.wine.log_text()
        self.assertIn("Restart required but not offered (/NoRestart)", log)
        self.assertIn("not offered (/NoRestart)", log.split("CInstallApp::ExitCode: ")[-1])
        self.assertNotIn('MessageBox: "' + TEXTS["kTitleConfirmRestart"], log)
        self.assertNotIn("CSystemShutdown::Shutdown", log)
        self.assert_record_written()


class StarterTest(FinishTestCase):
    """Through "Install Aurora Hall.exe"."""
    SETUP = STARTER

    def product_runs(self):
        """The main program's runs other than its registration."""
        return [call for call in self.wine.product_calls()
                if call[1].lower() == MAIN.lower() and "/Register" not in call[3]]

    def wait_product_run(self, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline and not self.product_runs():
            time.sleep(0.5)
        return self.product_runs()

    def test_ticked_run_starts_the_product_after_the_wizard(self):
        self.custom_to_finish()
        box = self.wine.acc_get(TITLE, TEXTS["kCheckRunProgramNow"], "check button")
        self.assertIn("checked", box.states)
        self.assertEqual(self.product_runs(), [])
        self.press("Finish")
        self.assertEqual(self.setup.wait(timeout=60).returncode, EXIT_SUCCESS)
        self.assertTrue(self.wait_product_run(), "the product was not started")
        self.assertFalse(os.path.exists(os.path.join(self.dist, "Finish.txt")))
        log = self.wine.log_text()
        self.assertInOrder(log, ["InstallStarter: Starting C:\\dist\\Setup.exe", "CInstallCompletion::Finish",
                                 "InstallStarter: The installer ended with exit code 0",
                                 "InstallStarter: Finish note C:\\dist\\Finish.txt read and deleted",
                                 "InstallStarter: Started " + MAIN])

    def test_unticked_run_starts_nothing(self):
        self.custom_to_finish()
        self.press(TEXTS["kCheckRunProgramNow"], "check button")
        box = self.wine.acc_get(TITLE, TEXTS["kCheckRunProgramNow"], "check button")
        self.assertNotIn("checked", box.states)
        self.press("Finish")
        self.assertEqual(self.setup.wait(timeout=60).returncode, EXIT_SUCCESS)
        self.assertIn("InstallStarter: No finish note: the product is not started", self.wine.log_text())
        self.assertEqual(self.product_runs(), [])

    def test_norun_starts_nothing(self):
        # A note left by an earlier run is removed first: it starts nothing either.
        with open(os.path.join(self.dist, "Finish.txt"), "wb") as f:
            f.write(b"\xff\xfe" + ("OvFI0001\r\n" + MAIN).encode("utf-16-le"))
        self.express_to_finish("/NoRun")
        self.wait_page(FINISH)
        self.assertIsNone(self.wine.acc_get(TITLE, TEXTS["kCheckRunProgramNow"], "check button"))
        self.press("Finish")
        self.assertEqual(self.setup.wait(timeout=60).returncode, EXIT_SUCCESS)
        log = self.wine.log_text()
        self.assertIn("InstallStarter: An earlier finish note C:\\dist\\Finish.txt: deleted", log)
        self.assertIn("InstallStarter: No finish note: the product is not started", log)
        self.assertEqual(self.product_runs(), [])

    def test_exit_code_of_a_refused_destination_is_passed_on(self):
        result = self.wine.run_setup(self.SETUP, "/VerySilent", "/Dir=C:\\", timeout=120)
        log = self.wine.log_text()
        self.assertEqual(result.returncode, EXIT_FATAL_ERROR, log[-3000:])
        self.assertIn('Destination "C:\\": root of a drive', log)
        self.assertRegex(log, r'MessageBoxes: Very silent run: ".*" not shown: ')
        self.assertIn("InstallStarter: The installer ended with exit code 1603", log)
        self.assertNotIn("CFileCopier::CopyInstallFile", log)
        self.assertFalse(os.path.exists(self.wine.unix_path("C:\\Aurora Hall.exe")))
        self.assertFalse(os.path.exists(self.wine.unix_path(INSTALL)))
        self.assertFalse(self.wine.reg_key_exists(UNINSTALL_KEY))
