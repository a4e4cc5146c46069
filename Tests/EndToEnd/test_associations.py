"""File associations end to end: the install run's registry settings (the product's classes,
its document type, MIME types, protocol and registered application) and the default set applied by
the passed-over page of a silent run, then the companion program's "/RegFileAssociations" with a
stored selection, after which `start` of a media file opens the product's launcher with that file;
another program's values are kept in backups and come back when the type is no longer chosen."""

import os
import time

from harness import EXIT_SUCCESS, PrefixTestCase

INSTALL = "C:\\Program Files\\Orvane\\Aurora Hall\\"
LAUNCHER = "C:\\windows\\system32\\Aurora Hall Launcher.exe"   # a system file of the distribution
PROPERTIES = "HKCU\\Software\\Orvane\\Aurora Hall\\Properties"
SELECTION = "File Associations - Selected Media Types"
KEY = "AuroraHall.23"
MEDIA = "C:\\media\\"


class AssociationsTest(PrefixTestCase):

    def _default(self, key):
        """The default value of a registry key, or None."""
        for line in self.wine.reg("query", key, "/ve").stdout.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                return parts[2] if len(parts) == 3 else ""
        return None

    def make_media(self, *names):
        os.makedirs(self.wine.unix_path(MEDIA), exist_ok=True)
        for name in names:
            with open(self.wine.unix_path(MEDIA + name), "wb") as f:
                f.write(b"\0" * 64)

    def launcher_plays(self, path, timeout=30):
        """Waits until the launcher was started with "/Play" and the file; the calls log line."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            for call in self.wine.product_calls():
                if call[1].lower() == LAUNCHER.lower() and "/Play" in call[3] and path in call[3]:
                    return call
            time.sleep(0.5)
        return None

    def start(self, path):
        result = self.wine.run("cmd", "/c", "start", path, timeout=60)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def companion(self):
        result = self.wine.helper("run", INSTALL + "PackageInstaller.exe", "/RegFileAssociations", timeout=60)
        self.assertIn("exit 0", result.stdout)

    def install(self):
        result = self.wine.run_setup(self.SETUP, "/Silent", timeout=180)
        log = self.wine.log_text()
        self.assertEqual(result.returncode, EXIT_SUCCESS, log[-3000:])
        return log

    def test_registry_settings_then_chosen_types_open_in_the_product(self):
        # Another program owns ".wav" before the installation.
        self.wine.reg_add("HKCR\\.wav", "", "OtherPlayer.wav")
        self.wine.reg_add("HKCR\\.wav", "PerceivedType", "audio")
        self.wine.reg_add("HKCR\\.wav", "Content Type", "audio/x-other-wav")

        log = self.install()
        # The install run's registry settings: the product's classes and commands, its document
        # type, MIME types and protocol, and the registered media application; the shell told once.
        self.assertEqual(self._default("HKCR\\.kdp"), KEY + ".Pack")
        self.assertEqual(self._default("HKCR\\%s.File\\shell\\open\\command" % KEY), '"%s" /Play "%%L"' % LAUNCHER)
        self.assertEqual(self._default("HKCR\\.kda"), KEY + ".Mime")
        self.assertEqual(self.wine.reg_value("HKCR\\Mime\\Database\\Content Type\\application/x-aurora-hall-link",
                                             "Extension"), ".kda")
        self.assertEqual(self._default("HKCR\\aurorahall"), "URL: aurorahall Protocol")
        self.assertEqual(self._default("HKCR\\aurorahall\\shell\\open\\command"), '"%s" /Protocol "%%L"' % LAUNCHER)
        self.assertEqual(self.wine.reg_value("HKLM\\Software\\RegisteredApplications", "Aurora Hall"),
                         "Software\\Clients\\Media\\Aurora Hall\\Capabilities")
        self.assertEqual(self.wine.reg_value("HKLM\\Software\\Clients\\Media\\Aurora Hall\\Capabilities\\"
                                             "FileAssociations", ".mp3"), KEY + ".File")
        self.assertEqual(log.count("CAssociationWriter::Close: The shell was told that associations changed"), 1)
        self.assertNotIn("association writer and the product's registry templates: not built yet", log)
        # The passed-over associations page of the silent run applied the default set through the
        # companion program: ".wav" is the product's, the other program's values in backups.
        self.assertIn('CFileAssociationPpg::Apply: Selection "mp3;wma;wav;', log)
        self.assertEqual(self._default("HKCR\\.wav"), KEY + ".File")
        self.assertEqual(self.wine.reg_value("HKCR\\.wav", KEY + ".Default.BAK"), "OtherPlayer.wav")

        # The stored choice, applied by the companion program.
        self.wine.reg_add(PROPERTIES, SELECTION, "mp3;wav")
        self.companion()
        self.assertEqual(self._default("HKCR\\.mp3"), KEY + ".File")
        self.assertEqual(self._default("HKCR\\.wav"), KEY + ".File")
        self.assertEqual(self.wine.reg_value("HKCR\\.wav", KEY + ".Default.BAK"), "OtherPlayer.wav")
        self.assertEqual(self.wine.reg_value("HKCR\\.wav", KEY + ".PerceivedType.BAK"), "audio")
        self.assertEqual(self.wine.reg_value("HKCR\\.wav", KEY + ".ContentType.BAK"), "audio/x-other-wav")
        notes = [call[4] for call in self.wine.product_calls() if call[1].endswith("PackageInstaller.exe")]
        self.assertIn('file associations: SetValueWithBackup: HKEY_CLASSES_ROOT\\.wav, (default): '
                      '"OtherPlayer.wav" saved as backup "%s.Default.BAK"' % KEY, notes)
        self.assertIn('file associations: SetValueWithBackup: HKEY_CLASSES_ROOT\\.mp3, (default) = "%s.File"' % KEY,
                      notes)
        # The second run finds both its own: nothing is backed up again; the other defaults go.
        self.assertEqual(notes.count('file associations: SetValueWithBackup: HKEY_CLASSES_ROOT\\.wav, (default): '
                                     '"OtherPlayer.wav" saved as backup "%s.Default.BAK"' % KEY), 1)
        self.assertTrue(any(n.startswith("file associations: done: 2 associated, 10 given back") for n in notes), notes)

        # Opening the files from a command prompt starts the product's launcher with each of them.
        self.make_media("song.mp3", "sound.wav")
        for name in ("song.mp3", "sound.wav"):
            self.start(MEDIA + name)
            self.assertIsNotNone(self.launcher_plays(MEDIA + name), (name, self.wine.product_calls()))

        # ".wav" no longer chosen: the other program's values come back, the backups go.
        self.wine.reg_add(PROPERTIES, SELECTION, "mp3")
        self.companion()
        self.assertEqual(self._default("HKCR\\.wav"), "OtherPlayer.wav")
        self.assertEqual(self.wine.reg_value("HKCR\\.wav", "PerceivedType"), "audio")
        self.assertEqual(self.wine.reg_value("HKCR\\.wav", "Content Type"), "audio/x-other-wav")
        self.assertIsNone(self.wine.reg_value("HKCR\\.wav", KEY + ".Default.BAK"))
        self.assertEqual(self._default("HKCR\\.mp3"), KEY + ".File")
