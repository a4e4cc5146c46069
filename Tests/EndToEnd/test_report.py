"""The report control in the toolkit demo's report page, driven with real mouse and key input under
Xvfb and read through its outline of rows: group and row check boxes, Space, the expand buttons and
filling on demand, the focus-leaving event, the wheel, the bar and middle-button scrolling; and
pictures of the list at 100 % and 150 %."""

import os
import shutil
import subprocess
import time
import unittest

from harness import BUILD, HELPER, PrefixTestCase

DEMO = os.path.join(BUILD, "Tests", "Toolkit", "OvToolkitDemo.exe")
TITLE = "Report Demo"
SKINS = "C:\\dist\\Kestrel Deck\\Skins\\"
ROW = "outline item"
MUSIC = ["MP3 audio (.mp3)", "WAV audio (.wav)", "FLAC audio (.flac)", "Ogg audio (.ogg)"]


class ReportControl(PrefixTestCase):
    OWN_DISPLAY = True

    def start(self, dpi=None):
        self.scale = 1.0
        if dpi:
            self.scale = dpi / 96
            self.wine.reg_add("HKCU\\Control Panel\\Desktop", "LogPixels", str(dpi), "REG_DWORD")
            self.wine.reg_add("HKLM\\System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts",
                              "LogPixels", str(dpi), "REG_DWORD")
        shutil.copy(DEMO, os.path.join(self.dist, "Kestrel Deck"))
        self.demo = self.wine.spawn("C:\\dist\\Kestrel Deck\\OvToolkitDemo.exe", TITLE, SKINS + "Standard View",
                                    "/report")
        self.assertIsNotNone(self.wine.acc_wait(TITLE, "Pictures", ROW), "the list did not show")
        self.addCleanup(self.finish)

    def finish(self):
        if getattr(self, "result", None) is None:
            if self.demo.running():
                self.wine.key(TITLE, "Escape")
            self.result = self.demo.wait(timeout=30)
        return self.result

    def xdo(self, *args):
        subprocess.run(["xdotool", *args], check=True, env=self.wine.env)

    def row(self, name):
        return self.wine.acc_get(TITLE, name, ROW)

    def states(self, name):
        row = self.row(name)
        return row.states if row else None

    def wait_states(self, name, predicate, timeout=5):
        deadline = time.time() + timeout
        while True:
            states = self.states(name)
            if predicate(states) or time.time() > deadline:
                return states
            time.sleep(0.1)

    def units(self, value):
        return int(round(value * self.scale))

    def click_box(self, name):
        """A click on the row's check box: after its level's indent and the expand button's space."""
        row = self.row(name)
        x = row.x + self.units(int(row.value) * 16 + 16 + 8)
        self.xdo("mousemove", "--sync", str(x), str(row.y + row.height // 2), "click", "1")
        time.sleep(0.6)   # the next click is a new one, not a double click

    def click_button(self, name):
        row = self.row(name)
        x = row.x + self.units(int(row.value) * 16 + 8)
        self.xdo("mousemove", "--sync", str(x), str(row.y + row.height // 2), "click", "1")
        time.sleep(0.6)

    def bar(self):
        return self.wine.acc_get(TITLE, "Vertical", "scroll bar")

    def wait_value(self, predicate, timeout=5):
        deadline = time.time() + timeout
        while True:
            value = int(self.bar().value)
            if predicate(value) or time.time() > deadline:
                return value
            time.sleep(0.1)

    def shot(self, name):
        path = self.wine.screenshot_window(TITLE, name)
        self.assertGreater(os.path.getsize(path), 0)
        return path

    def test_boxes_space_and_expand_buttons_with_the_mouse_and_keys(self):
        self.start()
        # Music starts mixed (WAV is unticked); the outline gives names, levels and states.
        self.assertIn("mixed", self.states("Music"))
        self.assertIn("expanded", self.states("Music"))
        self.assertEqual(self.row("Music").value, "0")
        self.assertEqual(self.row("WAV audio (.wav)").value, "1")
        self.assertNotIn("checked", self.states("WAV audio (.wav)"))
        self.assertIn("selected", self.states("Pictures"))
        self.shot("report-100-normal")
        # A click on the group's box ticks all its rows.
        self.click_box("Music")
        self.assertIn("checked", self.wait_states("Music", lambda s: "checked" in s))
        for name in MUSIC:
            self.assertIn("checked", self.states(name), name)
        # One click on a row's box toggles it once; its group turns grayed.
        self.click_box("MP3 audio (.mp3)")
        self.assertIn("mixed", self.wait_states("Music", lambda s: "mixed" in s))
        self.assertNotIn("checked", self.states("MP3 audio (.mp3)"))
        self.assertIn("selected", self.states("MP3 audio (.mp3)"))
        self.shot("report-100-mixed")
        # Space toggles the first selected row.
        self.wine.key(TITLE, "space")
        self.assertIn("checked", self.wait_states("MP3 audio (.mp3)", lambda s: "checked" in s))
        self.assertIn("checked", self.wait_states("Music", lambda s: "checked" in s))
        # The expand button collapses and expands the group; its rows leave the outline.
        self.click_button("Pictures")
        self.assertIn("collapsed", self.wait_states("Pictures", lambda s: "collapsed" in s))
        self.assertIsNone(self.row("PNG image (.png)"))
        self.click_button("Pictures")
        self.assertIn("expanded", self.wait_states("Pictures", lambda s: "expanded" in s))
        self.assertIsNotNone(self.row("PNG image (.png)"))
        # The keys: End, then Right fills and expands "More formats"; a row that stays empty loses
        # its button.
        self.wine.key(TITLE, "End", "Up")
        self.assertIn("selected", self.wait_states("More formats", lambda s: "selected" in s))
        self.wine.key(TITLE, "Right")
        self.assertIn("expanded", self.wait_states("More formats", lambda s: "expanded" in s))
        self.assertIsNotNone(self.row("WebM video (.webm)"))
        self.assertIn("checked", self.states("More formats"))
        self.wine.key(TITLE, "End")
        self.assertIn("collapsed", self.wait_states("Nothing here", lambda s: "selected" in s))
        self.wine.key(TITLE, "Right")
        states = self.wait_states("Nothing here", lambda s: "collapsed" not in s)
        self.assertNotIn("collapsed", states)
        self.assertNotIn("expanded", states)
        # Typing a letter selects the next row that begins with it.
        self.wine.key(TITLE, "Home", "m")
        self.assertIn("selected", self.wait_states("Music", lambda s: "selected" in s))
        self.shot("report-100-keys")
        # Tab leaves the list: event 1002.
        self.wine.key(TITLE, "Tab")
        time.sleep(0.3)
        result = self.finish()
        out = result.stdout
        self.assertEqual(out.count("check MP3 audio (.mp3) 0"), 1, out)
        self.assertEqual(out.count("check MP3 audio (.mp3) 1"), 1, out)
        self.assertIn("check WAV audio (.wav) 1", out)
        self.assertIn("expanded Pictures 0", out)
        self.assertIn("filled More formats", out)
        self.assertIn("focus left", out)

    def test_keys_raise_focus_and_state_events_of_the_rows(self):
        self.start()
        listener = self.wine.spawn(HELPER, "acc-events", "--title", TITLE, "--seconds", "6")
        deadline = time.time() + 10
        while not open(listener._out.name, encoding="utf-8").read().startswith("listening"):
            self.assertLess(time.time(), deadline, "the listener did not start")
            time.sleep(0.1)
        self.wine.key(TITLE, "Down", "Down", "space")
        events = listener.wait(timeout=30).stdout.splitlines()
        self.assertIn("focus\tPNG image (.png)", events)
        self.assertIn("focus\tJPEG image (.jpg)", events)
        self.assertIn("state\tJPEG image (.jpg)", events)
        self.assertIn("state\tPictures", events)   # the group turned grayed
        self.assertIn("mixed", self.states("Pictures"))

    def test_wheel_bar_and_middle_button_move_the_view(self):
        self.start()
        bar = self.bar()
        self.assertNotIn("invisible", bar.states)
        self.assertEqual(bar.value, "0")
        lst = self.wine.acc_get(TITLE, "File types", "outline")
        x, y = lst.x + lst.width // 3, lst.y + lst.height // 2
        # The wheel over the rows.
        self.xdo("mousemove", "--sync", str(x), str(y), "click", "5")
        wheeled = self.wait_value(lambda v: v > 0)
        self.assertGreater(wheeled, 0)
        # The bar's down arrow.
        self.xdo("mousemove", "--sync", str(bar.x + bar.width // 2), str(bar.y + bar.height - 6), "click", "1")
        arrowed = self.wait_value(lambda v: v > wheeled)
        self.assertGreater(arrowed, wheeled)
        # The wheel back to the top; the first row is shown again, the last is off screen.
        self.xdo("mousemove", "--sync", str(x), str(y), "click", "--repeat", "10", "--delay", "30", "4")
        self.assertEqual(self.wait_value(lambda v: v == 0), 0)
        self.assertNotIn("offscreen", self.states("Pictures"))
        self.assertIn("offscreen", self.states("Nothing here"))
        # Middle-button scrolling follows the pointer until a click ends it.
        self.xdo("mousemove", "--sync", str(x), str(y), "click", "2")
        self.xdo("mousemove", "--sync", str(x), str(y + self.units(60)))
        moving = self.wait_value(lambda v: v > 40)
        self.assertGreater(moving, 40)
        self.shot("report-100-middle-scrolling")
        self.xdo("click", "1")
        time.sleep(0.3)
        stopped = int(self.bar().value)
        time.sleep(0.3)
        self.assertEqual(int(self.bar().value), stopped)
        self.shot("report-100-scrolled")

    def test_pictures_at_150_percent(self):
        self.start(dpi=144)
        bar = self.bar()
        self.assertEqual(bar.width, 24)
        music = self.row("Music")
        self.assertGreaterEqual(music.height, 24)
        self.shot("report-150-normal")
        self.click_box("WAV audio (.wav)")
        self.assertIn("checked", self.wait_states("Music", lambda s: "checked" in s))
        self.click_box("FLAC audio (.flac)")
        self.assertIn("mixed", self.wait_states("Music", lambda s: "mixed" in s))
        self.click_button("Pictures")
        self.assertIn("collapsed", self.wait_states("Pictures", lambda s: "collapsed" in s))
        self.xdo("mousemove", "--sync", str(music.x + self.units(120)), str(self.row("Video").y + 4))
        time.sleep(0.3)
        self.shot("report-150-changed")


if __name__ == "__main__":
    unittest.main()
