"""A hardened start: DLLs planted beside Setup.exe under system libraries' names are never loaded,
with Wine told to prefer native DLLs as Windows searches them. (Wine's own user32 imports
version.dll, so any program that imports user32 loads a planted version.dll before its first
line runs; Setup.exe therefore imports only the kernel and loads the installer after restricting
the search.)"""

import os
import shutil
import unittest

from harness import BUILD, EXIT_FATAL_ERROR, EXIT_SUCCESS, HELPER, PrefixTestCase

PLANTED_DLL = os.path.join(BUILD, "Tests", "OvPlantedDll.dll")
PLANTED_NAMES = ["version", "uxtheme", "dwmapi", "cryptbase", "userenv", "propsys", "winmm", "secur32"]
LOADS = "C:\\planted-dll-loads.txt"


class HardeningTest(PrefixTestCase):

    def loads(self):
        path = self.wine.unix_path(LOADS)
        if not os.path.exists(path):
            return []
        with open(path, encoding="utf-8") as f:
            return [line for line in f.read().splitlines() if line]

    def test_planted_dlls_beside_the_installer_are_not_loaded(self):
        for name in PLANTED_NAMES:
            shutil.copy(PLANTED_DLL, os.path.join(self.dist, name + ".dll"))
        self.wine.env["WINEDLLOVERRIDES"] += ";" + ",".join(PLANTED_NAMES) + "=n,b"

        # Control: in this set-up a program without the hardening, started from the same folder,
        # does load a planted DLL by name, so the check below can fail.
        shutil.copy(HELPER, os.path.join(self.dist, "probe.exe"))
        probe = self.wine.run("C:\\dist\\probe.exe", "load-library", "version.dll")
        self.assertIn("loaded C:\\dist\\version.dll", probe.stdout)
        self.assertEqual(len(self.loads()), 1, self.loads())
        os.remove(self.wine.unix_path(LOADS))

        result = self.wine.run_setup(self.SETUP, "/silent", timeout=120)
        self.assertEqual(result.returncode, EXIT_SUCCESS)
        self.assertEqual(self.loads(), [])
        log = self.wine.log_text()
        self.assertIn("RunInstallWizard: DLL search restricted to the system folder", log)
        self.assertIn("CInstallApp::ExitCode: Exit code 0 (success)", log)

    def test_missing_wizard_library_shows_the_critical_error(self):
        os.remove(os.path.join(self.dist, "SetupWizard.dll"))
        setup = self.wine.spawn_setup(self.SETUP)
        texts = self.wine.window_texts("Critical Error")
        self.assertIsNotNone(texts, "no 'Critical Error' box appeared")
        self.assertIn("The following module has failed to load:\r\nC:\\dist\\Setup.exe\r\n\r\n"
                      "It has reported the following error:\r\n\r\n"
                      "Failed to load C:\\dist\\SetupWizard.dll (error 126)\r\n\r\n"
                      "Please reinstall the latest version of the program.", texts)
        self.wine.press("Critical Error", "OK")
        self.assertEqual(setup.wait(timeout=60).returncode, EXIT_FATAL_ERROR)


if __name__ == "__main__":
    unittest.main()
