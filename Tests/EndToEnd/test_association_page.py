"""The file associations page end to end, read and pressed through its accessible objects: the
groups and rows it shows, the state it opens with (the registry's, then the default set on a first
choice), what leaving it stores and what the companion program then makes of it (`start` of a
file opens the product's launcher with it; another program's type is kept in backups and given
back when it is unticked), the passed-over page, and pictures at 100 % and 150 %."""

import os
import time
import unittest

from harness import TEXTS
from test_wizard import (ASSOCIATIONS, CUSTOM, DESTINATION, FINISH, NORMAL, SETUP_TYPE, SHORTCUTS, TITLE,
                         WizardTestCase)

PROPERTIES = "HKCU\\Software\\Orvane\\Aurora Hall\\Properties"
SELECTION = "File Associations - Selected Media Types"
SET = "File Associations - Set"
KEY = "AuroraHall.23"
LAUNCHER = "C:\\windows\\system32\\Aurora Hall Launcher.exe"
MEDIA = "C:\\media\\"
MPEG, WAVE, FLAC = "MPEG Audio (mp3,mp2,mpa)", "Wave Audio (wav)", "FLAC Audio (flac)"
# The product's own playlist type, associated by the install run's registry templates.
PLAYLIST = "Aurora Hall Playlist (mpl)"
GROUPS = [TEXTS[name] for name in ("kTextGroupAudio", "kTextGroupImage", "kTextGroupVideo", "kTextGroupData",
                                   "kTextGroupPlaylists", "kTextGroupOther")]


class AssociationPageCase(WizardTestCase):
    """The page's helpers."""

    def stored(self, name):
        """A value of the product's "Properties" (names with blanks), or None."""
        for line in self.wine.reg("query", PROPERTIES, "/v", name).stdout.splitlines():
            line = line.strip()
            if line.startswith(name):
                rest = line[len(name):].split(None, 1)
                return rest[1] if len(rest) > 1 else ""
        return None

    def default_value(self, key):
        for line in self.wine.reg("query", key, "/ve").stdout.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                return parts[2] if len(parts) == 3 else ""
        return None

    def to_associations(self, *args):
        """Starts the wizard and goes, in Custom and a normal install, to the associations page."""
        self.start(*args)
        self.next()
        self.wait_page(SETUP_TYPE, CUSTOM)
        self.press(CUSTOM, "radio button")
        self.next()
        self.wait_page(SETUP_TYPE, NORMAL)
        self.next()
        # An update passes the destination page over.
        deadline = time.time() + 60
        while self.current_page() not in (DESTINATION, ASSOCIATIONS) and time.time() < deadline:
            time.sleep(0.3)
        if self.current_page() == DESTINATION:
            self.next()
        self.wait_page(ASSOCIATIONS, TEXTS["kButtonSelectDefault"], timeout=120)

    def current_page(self):
        pages = [o.name for o in self.visible() if o.role == "property page"]
        return pages[0] if len(pages) == 1 else None

    def rows(self):
        """The list's rows: name -> states (group and description rows alike)."""
        return {o.name: o.states for o in self.wine.acc_tree(TITLE) if o.role == "outline item"}

    def checked(self):
        return sorted(name for name, states in self.rows().items() if "checked" in states)

    def toggle(self, name):
        self.wine.acc_press(TITLE, name, "outline item")

    def through_finish(self):
        self.press("Next >")
        self.wait_page(SHORTCUTS)
        self.press("Next >")
        self.wait_page(FINISH)
        self.press("Finish")
        return self.finish()

    def launcher_plays(self, path, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            for call in self.wine.product_calls():
                if call[1].lower() == LAUNCHER.lower() and "/Play" in call[3] and path in call[3]:
                    return call
            time.sleep(0.5)
        return None



class AssociationPageTest(AssociationPageCase):

    def test_custom_install_ticks_two_types_that_then_open_in_the_product(self):
        self.describe(Product_Features="173,176,18,19")
        # Another program owns ".wav" before the installation.
        self.wine.reg_add("HKCR\\.wav", "", "OtherPlayer.wav")
        self.wine.reg_add("HKCR\\.wav", "PerceivedType", "audio")

        self.to_associations()
        rows = self.rows()
        # Groups in order, only those with handled descriptions: Data's types are not handled,
        # Other has none.
        groups = [o.name for o in self.wine.acc_tree(TITLE) if o.role == "outline item" and o.name in GROUPS]
        self.assertEqual(groups, GROUPS[:3] + [GROUPS[4]])
        self.assertNotIn("Aurora Hall Package (kdp)", rows)
        # A first choice: the default set (".wav" belongs to another program, but is a default type).
        self.assertIn("checked", rows[MPEG])
        self.assertIn("checked", rows[WAVE])
        self.assertNotIn("checked", rows["Opus Audio (opus)"])
        self.assertIn("mixed", rows[GROUPS[0]])
        self.assertNotIn("checked", rows["JPEG Image (jpg,jpeg)"])

        self.press(TEXTS["kButtonUnselectAll"])
        self.assertEqual(self.checked(), [])
        self.press(TEXTS["kButtonSelectAll"])
        self.assertIn("checked", self.rows()[GROUPS[1]])
        self.press(TEXTS["kButtonUnselectAll"])
        self.toggle(MPEG)
        self.toggle(WAVE)
        self.assertEqual(self.checked(), [MPEG, WAVE])
        self.assertIn("mixed", self.rows()[GROUPS[0]])
        self.wine.screenshot_window(TITLE, "associations-two-ticked")

        log = self.through_finish()
        self.assertEqual(self.stored(SELECTION), "mp3;mp2;mpa;wav")
        self.assertEqual(self.stored(SET), "0x1")
        self.assertIn('CFileAssociationPpg::Apply: Selection "mp3;mp2;mpa;wav" stored; the companion program applied it',
                      log)
        self.assertEqual(self.default_value("HKCR\\.wav"), KEY + ".File")
        self.assertEqual(self.wine.reg_value("HKCR\\.wav", KEY + ".Default.BAK"), "OtherPlayer.wav")
        self.assertEqual(self.wine.reg_value("HKCR\\.wav", KEY + ".PerceivedType.BAK"), "audio")

        os.makedirs(self.wine.unix_path(MEDIA), exist_ok=True)
        for name in ("song.mp3", "sound.wav"):
            with open(self.wine.unix_path(MEDIA + name), "wb") as f:
                f.write(b"\0" * 64)
            self.assertEqual(self.wine.run("cmd", "/c", "start", MEDIA + name).returncode, 0)
            self.assertIsNotNone(self.launcher_plays(MEDIA + name), name)

        # A second install opens with the registry state; unticking ".wav" gives it back.
        self.to_associations()
        self.assertEqual(self.checked(), [PLAYLIST, MPEG, WAVE])
        self.assertIn("mixed", self.rows()[GROUPS[0]])
        self.toggle(WAVE)
        self.through_finish()
        self.assertEqual(self.stored(SELECTION), "mp3;mp2;mpa;mpl")
        self.assertEqual(self.default_value("HKCR\\.wav"), "OtherPlayer.wav")
        self.assertEqual(self.wine.reg_value("HKCR\\.wav", "PerceivedType"), "audio")
        self.assertIsNone(self.wine.reg_value("HKCR\\.wav", KEY + ".Default.BAK"))
        self.assertEqual(self.default_value("HKCR\\.mp3"), KEY + ".File")

    def test_a_stored_selection_opens_with_the_registry_state(self):
        # Stored "mp3;wav", but only ".wav" is the product's now.
        self.wine.reg_add(PROPERTIES, SELECTION, "mp3;wav")
        self.wine.reg_add("HKCR\\.wav", "", KEY + ".File")
        # A second description with ".mp3": ticked together, the extension is stored once.
        catalogue = os.path.join(self.dist, "Data", "Default Resources", "FileAssociations.xml")
        with open(catalogue, encoding="utf-8") as f:
            text = f.read()
        with open(catalogue, "w", encoding="utf-8") as f:
            f.write(text.replace("<Audio>MPEG Audio (mp3,mp2,mpa);", "<Audio>MPEG Audio (mp3,mp2,mpa);MP3 Song (mp3);"))

        self.to_associations()
        self.assertEqual(self.checked(), [PLAYLIST, WAVE])
        # Without features 18 and 19 there are no image and video groups.
        self.assertEqual([name for name in self.rows() if name in GROUPS], [GROUPS[0], GROUPS[4]])
        self.toggle("MP3 Song (mp3)")
        self.toggle(MPEG)
        # A real click on a description row toggles it once; a click on a group row's text does not.
        opus = self.wine.acc_get(TITLE, "Opus Audio (opus)", "outline item")
        self.wine.click_object(opus)
        self.assertIn("checked", self.rows()["Opus Audio (opus)"])
        self.wine.click_object(opus)
        self.assertNotIn("checked", self.rows()["Opus Audio (opus)"])
        audio = self.wine.acc_get(TITLE, GROUPS[0], "outline item")
        self.wine.click(audio.x + audio.width // 2, audio.y + audio.height // 2)
        self.assertIn("mixed", self.rows()[GROUPS[0]])
        self.through_finish()
        self.assertEqual(self.stored(SELECTION), "mp3;mp2;mpa;wav;mpl")
        self.assertEqual(self.default_value("HKCR\\.mp3"), KEY + ".File")

    def test_no_associations_opens_with_the_registry_state_only(self):
        self.wine.reg_add("HKCR\\.flac", "", KEY + ".File")
        self.to_associations("/NoAssociations")
        self.assertEqual(self.checked(), [PLAYLIST, FLAC])
        self.through_finish()
        self.assertEqual(self.stored(SELECTION), "flac;mpl")

    def test_a_passed_over_page_with_an_empty_selection_stores_empty_text_and_runs_the_companion(self):
        self.wine.reg_add(PROPERTIES, SELECTION, "")
        self.wine.reg_add("HKCR\\.wav", "", "OtherPlayer.wav")
        result = self.wine.run_setup(self.SETUP, "/Silent", timeout=180)
        log = self.wine.log_text()
        self.assertEqual(result.returncode, 0, log[-3000:])
        self.assertIn("(CFileAssociationPpg): passed over", log)
        self.assertEqual(self.stored(SELECTION), "")
        self.assertIsNone(self.stored(SET))
        calls = [c for c in self.wine.product_calls() if c[1].endswith("PackageInstaller.exe") and "/RegFileAssociations" in c[3]]
        self.assertTrue(calls)
        self.assertEqual(self.default_value("HKCR\\.wav"), "OtherPlayer.wav")


class AssociationPageScreenshots(AssociationPageCase):
    """The page at 100 % and 150 % (144 dpi), with every group, for a person to look at."""

    def walk(self, suffix):
        self.to_associations()
        time.sleep(0.5)
        path = self.wine.screenshot_window(TITLE, f"associations-page-{suffix}")
        self.assertGreater(os.path.getsize(path), 1000)
        self.through_finish()

    def setUp(self):
        super().setUp()
        self.describe(Product_Features="173,176,18,19")

    def test_page_at_100_percent(self):
        self.walk("100")

    def test_page_at_150_percent(self):
        self.wine.reg_add("HKCU\\Control Panel\\Desktop", "LogPixels", "144", "REG_DWORD")
        self.wine.reg_add("HKLM\\System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts",
                          "LogPixels", "144", "REG_DWORD")
        self.walk("150")


if __name__ == "__main__":
    unittest.main()
