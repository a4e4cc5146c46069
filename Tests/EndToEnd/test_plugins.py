"""The plug-ins, shell integration, driver and service stage end to end: a silent install of the
sample distribution installs every package of its support folder (files in place, uninstall list,
"Plugins\\System" marks), registers the shell integration through the companion program and, for
a product without the driver feature, removes the driver; with the feature the driver is
installed once, and /NoDriver removes it and forgets its mark."""

import os
import re
import shutil

from harness import BUILD, EXIT_RESTART_REQUIRED, EXIT_SUCCESS, PrefixTestCase

SETTINGS = "HKCU\\Software\\Orvane\\Aurora Hall\\"
FINALIZE_KEY = SETTINGS + "Installer\\Finalize"
INSTALL = "C:\\Program Files\\Orvane\\Aurora Hall\\"
PACKAGES = ["Aurora Help Extras", "Aurora Night", "Aurora Sample Plug-in", "Aurora Visual Presets",
            "Aurora Welcome Sound"]
DRIVER_MARK = "WDM Driver Installed Version"


class PluginStageTest(PrefixTestCase):

    def install(self, *args):
        result = self.wine.run_setup(self.SETUP, "/Silent", *args, timeout=240)
        log = self.wine.log_text()
        self.assertEqual(result.returncode, EXIT_SUCCESS, log[-3000:])
        return log

    def calls(self, text):
        """The companion program's calls whose command line holds text."""
        return [call for call in self.wine.product_calls()
                if call[1].lower().endswith("packageinstaller.exe") and text in call[3]]

    def set_product(self, name, value):
        """Sets a [Product] value of the distribution's product description."""
        path = os.path.join(self.dist, "Kestrel Deck", "ProductInfo.ini")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        text, n = re.subn(r"(?m)^%s=.*$" % name, "%s=%s" % (name, value), text)
        self.assertEqual(n, 1)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def test_a_full_install_installs_every_package_of_the_distribution(self):
        # Shell integration on by the product's default (else it follows an earlier registration).
        with open(os.path.join(self.dist, "Kestrel Deck", "ProductInfo.ini"), "a", encoding="utf-8") as f:
            f.write("\n[DefaultSettings]\nENABLESHELLINTEGRATION=1\n")
        self.install()
        for name in PACKAGES:
            self.assertEqual(self.wine.reg_value(SETTINGS + "Plugins\\System", name), "installed", name)
        # The sample plug-in: copied into the plug-ins folder, its record stored backwards.
        self.assertTrue(os.path.exists(self.wine.unix_path(INSTALL + "Plugins\\OvSamplePlugin.dll")))
        uninstall = SETTINGS + "Plugins\\Uninstall\\Aurora Sample Plug-in"
        self.assertEqual(self.wine.reg_value(uninstall, "0"),
                         "VSoftware\\Orvane\\Aurora Hall\\Plugins\\Aurora Sample Plug-in")
        self.assertEqual(self.wine.reg_value(uninstall, "1"), "F" + INSTALL + "Plugins\\OvSamplePlugin.dll")
        self.assertEqual(len(self.calls("/RegDLL Shell Extensions")), 1)
        # The sample product has no driver feature: the driver is removed, never installed.
        self.assertEqual(len(self.calls("/RemoveWDMDriver")), 1)
        self.assertEqual(self.calls("/InstallWDMDriver"), [])

    def test_the_driver_is_installed_once_and_removed_with_no_driver(self):
        self.set_product("Features", "173,176,182,191")
        self.install()
        inf = "/InstallWDMDriver " + INSTALL + "Drivers\\OrvaneWDMDriver.inf"
        self.assertEqual(len(self.calls(inf)), 1)
        self.assertEqual(self.wine.reg_value(SETTINGS + "Properties", DRIVER_MARK), "0x1")
        self.install()
        self.assertEqual(len(self.calls("/InstallWDMDriver")), 1)
        self.install("/NoDriver")
        self.assertEqual(len(self.calls("/RemoveWDMDriver")), 1)
        self.assertIsNone(self.wine.reg_value(SETTINGS + "Properties", DRIVER_MARK))

    def test_the_server_edition_only_installs_its_service(self):
        # The server edition: a main program named with "Brisk" and its service control program.
        self.set_product("MainFile", "Brisk Server.exe")
        shutil.copyfile(os.path.join(BUILD, "Product", "BriskControl.exe"),
                        os.path.join(self.dist, "Kestrel Deck", "BriskControl.exe"))
        self.install()
        service = [call for call in self.wine.product_calls() if call[1].lower().endswith("briskcontrol.exe")]
        self.assertEqual(len(service), 1, service)
        self.assertIn("/Install", service[0][3])
        self.assertEqual(self.calls("Shell Extensions"), [])
        self.assertEqual(self.calls("WDMDriver"), [])
        self.assertFalse(self.wine.reg_key_exists(SETTINGS + "Plugins\\System"))

    def test_a_failed_package_is_marked_and_staged_for_the_companion_program(self):
        with open(os.path.join(self.dist, "Support", "Broken Pack.kdp"), "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<KDPF version="2.0"><Package><Action>NONE</Action>'
                    '<Name>Broken Pack</Name><URL>broken.dat</URL></Package><Actions><FileEntry>'
                    '<File>no such program.exe</File><Action><Command>RUN</Command><Param></Param></Action>'
                    '</FileEntry></Actions></KDPF>\n')
        result = self.wine.run_setup(self.SETUP, "/Silent", timeout=240)
        log = self.wine.log_text()
        # The staged package waits for the completion at the next logon.
        self.assertEqual(result.returncode, EXIT_RESTART_REQUIRED, log[-3000:])
        self.assertEqual(self.wine.reg_value(SETTINGS + "Plugins\\System", "Broken Pack"), "installed")
        for name in PACKAGES:
            self.assertEqual(self.wine.reg_value(SETTINGS + "Plugins\\System", name), "installed", name)
        staged = INSTALL + "Setup\\Broken Pack.kdp"
        self.assertEqual(self.wine.reg_value(FINALIZE_KEY, "Install File (0)"), staged + "|")
        self.assertTrue(os.path.exists(self.wine.unix_path(staged)))
        # At the next logon the companion program takes the staged description.
        self.assertEqual(self.wine.run("wineboot", "--restart", timeout=120).returncode, 0)
        self.wine.helper("logon", timeout=180)
        notes = [call[4] for call in self.wine.product_calls() if call[1].endswith("PackageInstaller.exe")]
        self.assertTrue(any('package "%s" staged for installation' % staged in note for note in notes), notes)


if __name__ == "__main__":
    import unittest
    unittest.main()
