"""The pre-install checks on a real distribution: each refusal with its exact message read from
the window, the answer pressed and the exit code; the running copy that closes or will not close;
the service stop of an installed product. Paths that cannot happen under Wine (no rights, an old
Windows, an old browser, no SSE2) are set through the test seams file (README, "Test seams")."""

import os
import shutil
import time
import unittest

from harness import (EXIT_CANCELLED, EXIT_FATAL_ERROR, EXIT_NO_ADMINISTRATOR_RIGHTS, EXIT_REQUIREMENTS_NOT_MET,
                     EXIT_SUCCESS, PrefixTestCase)

MAIN_PROGRAM = "C:\\dist\\Kestrel Deck\\Aurora Hall.exe"
WIZARD_TITLE = "Aurora Hall - Install Wizard"


def _main_window_class():
    """The class by which the product description finds a running copy (MainWindowClass)."""
    path = os.path.join(os.path.dirname(__file__), "..", "..", "Product", "SampleDistribution", "ProductInfo.ini")
    with open(path, encoding="utf-8-sig") as f:
        for line in f:
            key, _, value = line.strip().partition("=")
            if key == "MainWindowClass":
                return value
    raise AssertionError("the sample product description names no MainWindowClass")


MAIN_WINDOW_CLASS = _main_window_class()

RIGHTS_TEXT = ("Sorry, but you do not have sufficient rights to install the program.\r\n"
               "Please make sure you have administrative rights before you begin the installation.")
CLOSE_QUESTION_TEXT = ("Install Wizard has detected a running copy of Aurora Hall.\r\n\r\n"
                       "Do you want Install Wizard to close Aurora Hall and continue setup?")
COULD_NOT_CLOSE_TEXT = ("Install Wizard could not close the running copy of Aurora Hall.\r\n"
                        "Please manually close Aurora Hall and then press 'OK'.\r\n\r\n"
                        "If you can not close Aurora Hall restart your computer and run Install Wizard again.")
STILL_RUNNING_TEXT = ("Aurora Hall is still running.  Install Wizard can not continue.\r\n\r\n"
                      "Please restart your computer and run Install Wizard again.")
BROWSER_TEXT = ("Install Wizard did not detect a new enough version of Microsoft Internet Explorer.  "
                "Setup cannot continue.\r\n\r\n"
                "Click on 'Download' to download and install the latest version of Internet Explorer.  "
                "Please re-run setup after installing Internet Explorer.")
SSE2_TEXT = ("The Aurora Hall Install Wizard failed to detect an SSE2-capable CPU.\r\n\r\n"
             "Aurora Hall requires SSE2 capabilities to run.  Setup will now abort.")
OS_TEXT = ("The Aurora Hall Install Wizard can not run on this version of Microsoft Windows.\r\n\r\n"
           "Aurora Hall requires Windows 2000 or later.  Setup will now abort.")


class ChecksTest(PrefixTestCase):

    def refusal(self, title, text, button, exit_code, buttons=("OK",)):
        """Runs the installer, reads the box titled title, checks its text and buttons, presses
        button and checks the exit code. Answers the installation log."""
        setup = self.wine.spawn_setup(self.SETUP)
        texts = self.wine.window_texts(title)
        self.assertIsNotNone(texts, f"no {title!r} box appeared")
        self.assertEqual(texts[0], title)
        self.assertIn(text, texts)
        for caption in buttons:
            self.assertIn(caption, texts)
        self.wine.screenshot("check-" + title.replace(" ", "-").lower())
        self.wine.press(title, button)
        self.assertEqual(setup.wait(timeout=60).returncode, exit_code)
        return self.wine.log_text()

    def browser_refusal(self, button, exit_code):
        """Runs the installer up to the browser warning, a toolkit popup whose texts, picture and
        buttons are read and pressed through the accessibility interface; presses button and
        checks the exit code. Answers the installation log."""
        title = "Internet Explorer Warning"
        setup = self.wine.spawn_setup(self.SETUP)
        self.assertIsNotNone(self.wine.acc_wait(title, button, "push button"), "no browser warning appeared")
        tree = self.wine.acc_tree(title)
        names = [o.name for o in tree]
        self.assertEqual(names[0], title)
        for sentence in BROWSER_TEXT.split("\r\n\r\n"):
            self.assertIn(sentence, names)
        for caption in ("Download", "Quit Setup"):
            self.assertIn(caption, names)
        self.assertIn("Warning", names)   # the picture at the left
        by_name = {o.name: o for o in tree}
        self.assertLess(by_name["Warning"].x, by_name[BROWSER_TEXT.split("\r\n\r\n")[0]].x)
        self.wine.screenshot_window(title, "check-internet-explorer-warning")
        self.wine.acc_press(title, button)
        self.assertEqual(setup.wait(timeout=60).returncode, exit_code)
        return self.wine.log_text()

    def start_product(self, *args):
        self.wine.spawn(MAIN_PROGRAM, "/Run", *args)
        self.assertEqual(self.wine.helper("find-window", "--class", MAIN_WINDOW_CLASS).returncode, 0,
                         "the product's main window did not open")

    def product_running(self):
        return self.wine.helper("find-window", "--class", MAIN_WINDOW_CLASS, "--timeout", "0").returncode == 0

    def test_missing_rights(self):
        self.wine.write_seams({"RegistryWriteDenied": 1})
        log = self.refusal("Information", RIGHTS_TEXT, "OK", EXIT_NO_ADMINISTRATOR_RIGHTS)
        self.assertIn("CanWriteMachineRegistry: Writing the test value failed (error 5)", log)
        self.assertIn("Exit code 5 (missing administrator rights)", log)
        # The key was made before the write failed, and removed again.
        self.assertTrue(self.wine.reg_key_exists("HKLM\\Software\\Orvane"))
        self.assertFalse(self.wine.reg_key_exists("HKLM\\Software\\Orvane\\Rights Check"))

    def test_running_copy_declined(self):
        self.start_product()
        log = self.refusal("Aurora Hall Open", CLOSE_QUESTION_TEXT, "No", EXIT_CANCELLED, buttons=("Yes", "No"))
        self.assertIn("Exit code 1602 (cancelled by the user): the user declined to close the running copy", log)
        self.assertTrue(self.product_running())
        self.assertNotIn("MessageBox: \"Please Close", log)

    def test_running_copy_closed_on_request(self):
        self.start_product()
        setup = self.wine.spawn_setup(self.SETUP)
        self.assertIn(CLOSE_QUESTION_TEXT, self.wine.window_texts("Aurora Hall Open"))
        self.wine.press("Aurora Hall Open", "Yes")
        # The checks pass and the wizard opens; it is cancelled with its Cancel button.
        self.assertIsNotNone(self.wine.acc_wait(WIZARD_TITLE, "Cancel", "push button", timeout_ms=60000))
        self.wine.acc_press(WIZARD_TITLE, "Cancel", "push button")
        self.assertEqual(setup.wait(timeout=60).returncode, EXIT_CANCELLED)
        self.assertFalse(self.product_running())
        self.assertIn("closing", [call[4] for call in self.wine.product_calls()])
        self.assertIn("RunPreInstallChecks: The running copy was closed", self.wine.log_text())

    def test_running_copy_that_will_not_close(self):
        self.start_product("/RefuseClose")
        setup = self.wine.spawn_setup(self.SETUP)
        self.wine.press("Aurora Hall Open", "Yes")
        for title, text in (("Please Close Aurora Hall", COULD_NOT_CLOSE_TEXT),
                            ("Install Wizard Error", STILL_RUNNING_TEXT)):
            texts = self.wine.window_texts(title)
            self.assertIsNotNone(texts, f"no {title!r} box appeared")
            self.assertIn(text, texts)
            self.wine.press(title, "OK")
        self.assertEqual(setup.wait(timeout=60).returncode, EXIT_FATAL_ERROR)
        self.assertIn("close refused", [call[4] for call in self.wine.product_calls()])
        self.assertIn("Exit code 1603 (fatal error): the running copy of Aurora Hall could not be closed",
                      self.wine.log_text())

    def test_silent_run_with_a_copy_that_will_not_close_ends_after_the_time_outs(self):
        self.start_product("/RefuseClose")
        self.wine.write_seams({"MessageBoxTimeoutMs": 1500})
        started = time.time()
        result = self.wine.run_setup(self.SETUP, "/silent", timeout=120)
        self.assertEqual(result.returncode, EXIT_FATAL_ERROR)
        log = self.wine.log_text()
        # No question in a silent run; both boxes shown, logged and answered by their time-out.
        self.assertNotIn("\"Aurora Hall Open\"", log)
        self.assertInOrder(log, [
            "Silent run: closing the running copy without asking",
            "MessageBox: \"Please Close Aurora Hall\" closes itself after 1500 ms with the answer OK",
            "MessageBox: \"Please Close Aurora Hall\" answered: OK (no answer in time, the time-out answered)",
            "MessageBox: \"Install Wizard Error\" answered: OK (no answer in time, the time-out answered)",
            "Exit code 1603 (fatal error)",
        ])
        self.assertLess(time.time() - started, 60)

    def test_silent_run_closes_the_running_copy_without_asking(self):
        self.start_product()
        result = self.wine.run_setup(self.SETUP, "/silent", timeout=120)
        self.assertEqual(result.returncode, EXIT_SUCCESS)
        self.assertFalse(self.product_running())
        self.assertNotIn("MessageBox", self.wine.log_text())

    def test_old_browser_quit(self):
        self.wine.write_seams({"BrowserVersion": "4.72.3110.8"})
        log = self.browser_refusal("Quit Setup", EXIT_REQUIREMENTS_NOT_MET)
        self.assertIn("DetectBrowser: Control available, version 4.72.3110.8", log)
        self.assertIn("Exit code 1633 (the system does not meet the requirements)", log)
        self.assertNotIn("Opening the browser download page", log)

    def test_browser_control_missing_download(self):
        self.wine.write_seams({"BrowserControl": 0})
        # The shell's browser is switched off, so that nothing outside the prefix is started.
        self.wine.env["WINEDLLOVERRIDES"] += ";winebrowser.exe=d"
        log = self.browser_refusal("Download", EXIT_REQUIREMENTS_NOT_MET)
        self.assertInOrder(log, ["Opening the browser download page",
                                 "RunProgram: Filename: https://www.microsoft.com/download/internet-explorer"])

    def test_no_sse2(self):
        self.wine.write_seams({"ProcessorFeatures": "0x5"})   # base and SSE, no SSE2
        log = self.refusal("SSE2 Not Available", SSE2_TEXT, "OK", EXIT_REQUIREMENTS_NOT_MET)
        self.assertIn("ProcessorFeatures: Feature word 0x5 (MMX no, SSE2 no)", log)

    def test_operating_systems(self):
        refused = {"2.4.0": "Microsoft Windows NT", "1.4.90": "Microsoft Windows ME", "2.5.3": "Unknown OS"}
        for version, name in refused.items():
            with self.subTest(version=version):
                self.wine.write_seams({"WindowsVersion": version})
                log = self.refusal("Operating System Not Supported", OS_TEXT, "OK", EXIT_REQUIREMENTS_NOT_MET)
                self.assertIn(f"Refused: {name} is not supported", log)
        for version in ("2.5.0", "2.6.1", "2.10.0", "2.11.0"):
            with self.subTest(version=version):
                self.wine.write_seams({"WindowsVersion": version})
                self.assertEqual(self.wine.run_setup(self.SETUP, "/silent").returncode, EXIT_SUCCESS)

    def test_service_of_an_installed_product_is_stopped(self):
        # Not installed: the service is not run.
        self.assertEqual(self.wine.run_setup(self.SETUP, "/silent").returncode, EXIT_SUCCESS)
        # (The installed programs register themselves at the end of the run.)
        first_run = self.wine.product_calls()
        self.assertEqual([call for call in first_run if call[3].endswith("/Stop")], [])
        self.assertIn("No installed product: the background service is not stopped", self.wine.log_text())

        folder = "C:\\Program Files\\Orvane\\Aurora Hall\\"
        os.makedirs(self.wine.unix_path(folder), exist_ok=True)   # the silent run above made it
        shutil.copy(os.path.join(self.dist, "Kestrel Deck", "OvService.exe"), self.wine.unix_path(folder))
        self.wine.reg_add("HKLM\\Software\\Orvane\\Aurora Core\\Installations\\Aurora Hall", "Path", folder)
        self.assertEqual(self.wine.run_setup(self.SETUP, "/silent").returncode, EXIT_SUCCESS)
        calls = self.wine.product_calls()[len(first_run):]
        stops = [call for call in calls if call[3].endswith("/Stop")]
        self.assertEqual(len(stops), 1, calls)
        self.assertEqual(stops[0], calls[0], "the service is stopped before anything else runs")
        self.assertEqual(stops[0][1], folder + "OvService.exe")


if __name__ == "__main__":
    unittest.main()
