"""Scroll bars, the column header, middle-button scrolling and a tooltip in the toolkit demo's bars
page, driven with real mouse input under Xvfb and read through the accessibility interface; and
pictures of the page in its states at 100 % and 150 % and with a skin that lacks the elements."""

import os
import shutil
import subprocess
import time
import unittest

from harness import BUILD, AccObject, PrefixTestCase

DEMO = os.path.join(BUILD, "Tests", "Toolkit", "OvToolkitDemo.exe")
TITLE = "Toolkit Bars"
SKINS = "C:\\dist\\Kestrel Deck\\Skins\\"
CUT_TEXT = ("A text too long for its place: the tooltip shows it whole, from the first word to the very "
            "last one.")
TOOLTIP_CLASS = "Orvane Tooltip Class"


class ToolkitBars(PrefixTestCase):
    OWN_DISPLAY = True

    def start(self, skin="Standard View", dpi=None):
        if dpi:
            # The screen's DPI as the system reads it at a program's start.
            self.wine.reg_add("HKCU\\Control Panel\\Desktop", "LogPixels", str(dpi), "REG_DWORD")
            self.wine.reg_add("HKLM\\System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts",
                              "LogPixels", str(dpi), "REG_DWORD")
        shutil.copy(DEMO, os.path.join(self.dist, "Kestrel Deck"))
        self.demo = self.wine.spawn("C:\\dist\\Kestrel Deck\\OvToolkitDemo.exe", TITLE,
                                    SKINS + skin if skin else "-", "/bars")
        self.assertIsNotNone(self.wine.acc_wait(TITLE, "Tracks vertical", "scroll bar"), "the page did not show")
        self.addCleanup(self.finish)

    def finish(self):
        if getattr(self, "result", None) is None:
            if self.demo.running():
                self.wine.key(TITLE, "Escape")
            self.result = self.demo.wait(timeout=30)
        return self.result

    def xdo(self, *args):
        subprocess.run(["xdotool", *args], check=True, env=self.wine.env)

    def bar(self, name="Tracks vertical"):
        return self.wine.acc_get(TITLE, name, "scroll bar")

    def value(self, name="Tracks vertical"):
        return int(self.bar(name).value)

    def wait_value(self, predicate, name="Tracks vertical", timeout=5):
        deadline = time.time() + timeout
        while True:
            value = self.value(name)
            if predicate(value) or time.time() > deadline:
                return value
            time.sleep(0.1)

    def tooltip(self):
        """The accessible root (name, states) of the tooltip window while it is shown, else None."""
        result = self.wine.helper("acc-tree", "--class", TOOLTIP_CLASS, "--timeout", "500")
        if result.returncode != 0:
            return None
        lines = [line for line in result.stdout.splitlines() if line]
        return AccObject(lines[0]) if lines else None

    def shot(self, name):
        path = self.wine.screenshot_window(TITLE, name)
        self.assertGreater(os.path.getsize(path), 0)
        return path

    def test_arrows_track_thumb_and_wheel_move_the_bar(self):
        self.start()
        bar = self.bar()
        self.assertEqual(bar.value, "0")
        self.assertEqual(bar.width, 16)
        x = bar.x + bar.width // 2
        self.shot("bars-100-normal")
        # The down arrow: one line (one row) a click.
        self.xdo("mousemove", "--sync", str(x), str(bar.y + bar.height - 8), "click", "1")
        line = self.wait_value(lambda v: v > 0)
        self.assertGreater(line, 10)
        self.xdo("click", "1")
        self.assertEqual(self.wait_value(lambda v: v == 2 * line), 2 * line)
        self.shot("bars-100-arrow-hover")
        # The up arrow.
        self.xdo("mousemove", "--sync", str(x), str(bar.y + 8), "click", "1")
        self.assertEqual(self.wait_value(lambda v: v == line), line)
        # The track just above the down arrow: a page at once, never past the pointer.
        self.xdo("mousemove", "--sync", str(x), str(bar.y + bar.height - 20), "click", "1")
        paged = self.wait_value(lambda v: v > line)
        self.assertGreater(paged, 3 * line)
        # The thumb dragged to the end; its picture while pressed.
        self.xdo("mousemove", "--sync", str(x), str(bar.y + 8), "click", "--repeat", "40", "--delay", "10", "1")
        self.assertEqual(self.wait_value(lambda v: v == 0), 0)
        self.xdo("mousemove", "--sync", str(x), str(bar.y + 16 + 6))
        self.shot("bars-100-thumb-hover")
        self.xdo("mousedown", "1")
        self.xdo("mousemove", "--sync", str(x), str(bar.y + bar.height // 2))
        middle = self.wait_value(lambda v: v > 0)
        time.sleep(0.2)
        self.shot("bars-100-thumb-pressed")
        self.xdo("mousemove", "--sync", str(x), str(bar.y + bar.height + 200))
        self.xdo("mouseup", "1")
        end = self.wait_value(lambda v: v > middle)
        self.assertGreater(end, middle)
        self.assertGreater(middle, 0)
        # The wheel over the list: three lines a notch, back again.
        tracks = self.wine.acc_get(TITLE, "Tracks", "list")
        self.xdo("mousemove", "--sync", str(tracks.x + 100), str(tracks.y + tracks.height // 2), "click", "4")
        self.assertEqual(self.wait_value(lambda v: v < end), end - 3 * line)
        # The short list's bar is always shown, but has nothing to scroll.
        short = self.bar("Short list vertical")
        self.assertIn("unavailable", short.states)
        self.assertEqual(short.value, "0")
        self.xdo("mousemove", "--sync", str(short.x + 8), str(short.y + short.height - 8), "click", "1")
        time.sleep(0.3)
        self.assertEqual(self.value("Short list vertical"), 0)
        # The horizontal bar of the wide list.
        horizontal = self.bar("Tracks horizontal")
        self.assertNotIn("invisible", horizontal.states)
        self.assertEqual(horizontal.height, 16)
        self.xdo("mousemove", "--sync", str(horizontal.x + horizontal.width - 8), str(horizontal.y + 8), "click", "1")
        self.assertGreater(self.wait_value(lambda v: v > 0, "Tracks horizontal"), 0)
        self.shot("bars-100-scrolled")

    def test_column_headers_are_clicked_by_mouse_and_by_their_default_action(self):
        self.start()
        size = self.wine.acc_get(TITLE, "Size", "column header")
        self.assertIsNotNone(size)
        self.assertEqual(self.wine.acc_get(TITLE, "Name", "column header").value, "Ascending")
        self.xdo("mousemove", "--sync", str(size.x + size.width // 2), str(size.y + size.height // 2))
        self.shot("bars-100-header-hover")
        self.xdo("click", "1")
        deadline = time.time() + 5
        while self.wine.acc_get(TITLE, "Size", "column header").value != "Ascending" and time.time() < deadline:
            time.sleep(0.1)
        self.assertEqual(self.wine.acc_get(TITLE, "Size", "column header").value, "Ascending")
        self.assertEqual(self.wine.acc_get(TITLE, "Name", "column header").value, "")
        self.wine.acc_press(TITLE, "Size", "column header")
        deadline = time.time() + 5
        while self.wine.acc_get(TITLE, "Size", "column header").value != "Descending" and time.time() < deadline:
            time.sleep(0.1)
        self.assertEqual(self.wine.acc_get(TITLE, "Size", "column header").value, "Descending")
        # Dragging the divider right of "Name" widens it.
        name = self.wine.acc_get(TITLE, "Name", "column header")
        edge = name.x + name.width
        self.xdo("mousemove", "--sync", str(edge), str(name.y + 8), "mousedown", "1")
        self.xdo("mousemove", "--sync", str(edge + 60), str(name.y + 8), "mouseup", "1")
        deadline = time.time() + 5
        while self.wine.acc_get(TITLE, "Name", "column header").width == name.width and time.time() < deadline:
            time.sleep(0.1)
        self.assertEqual(self.wine.acc_get(TITLE, "Name", "column header").width, name.width + 60)
        result = self.finish()
        self.assertIn("sorted Tracks 1", result.stdout)
        self.assertEqual(result.stdout.count("sorted Tracks 1"), 2)

    def test_a_cut_text_shows_its_whole_text_in_a_tooltip_after_the_delay(self):
        self.start()
        cut = self.wine.acc_get(TITLE, CUT_TEXT)
        self.assertIsNotNone(cut)
        self.xdo("mousemove", "--sync", str(cut.x + 20), str(cut.y + cut.height // 2))
        moved = time.time()
        self.xdo("mousemove", "--sync", str(cut.x + 22), str(cut.y + cut.height // 2))
        shown = None
        while time.time() - moved < 10:
            tip = self.tooltip()
            if tip and "invisible" not in tip.states and tip.name:
                shown = tip
                break
            time.sleep(0.05)
        self.assertIsNotNone(shown, "no tooltip")
        self.assertGreaterEqual(time.time() - moved, 0.6)
        self.assertEqual(shown.name, CUT_TEXT)
        self.assertEqual(shown.role, "tool tip")
        # The window's own text is the whole text too.
        self.assertIn(CUT_TEXT, self.wine.helper("window-texts", "--class", TOOLTIP_CLASS).stdout)
        # Below the pointer, inside the screen, wide enough for more than the cut line.
        self.assertGreater(shown.y, cut.y)
        self.assertGreater(shown.width, cut.width)
        os.makedirs(os.path.join(BUILD, "e2e-screenshots"), exist_ok=True)
        subprocess.run(["import", "-window", "root", "-crop",
                        f"{shown.width + 200}x{shown.height + 120}+{max(0, cut.x - 20)}+{max(0, cut.y - 60)}",
                        os.path.join(BUILD, "e2e-screenshots", "bars-100-tooltip.png")], env=self.wine.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Leaving the text hides it at the next check.
        self.xdo("mousemove", "--sync", str(cut.x + cut.width + 300), str(cut.y - 200))
        deadline = time.time() + 3
        while time.time() < deadline:
            tip = self.tooltip()
            if tip is None or "invisible" in tip.states:
                break
            time.sleep(0.05)
        tip = self.tooltip()
        self.assertTrue(tip is None or "invisible" in tip.states, tip)

    def test_middle_button_scrolling_follows_the_pointer_until_a_click_ends_it(self):
        self.start()
        tracks = self.wine.acc_get(TITLE, "Tracks", "list")
        x, y = tracks.x + 150, tracks.y + tracks.height // 2
        self.xdo("mousemove", "--sync", str(x), str(y), "click", "2")
        self.xdo("mousemove", "--sync", str(x), str(y + 60))
        moving = self.wait_value(lambda v: v > 100)
        self.assertGreater(moving, 100)
        self.shot("bars-100-middle-scrolling")
        self.xdo("click", "1")   # ends the mode and does nothing else
        time.sleep(0.3)
        stopped = self.value()
        time.sleep(0.3)
        self.assertEqual(self.value(), stopped)
        result = self.finish()
        self.assertIn("middle scrolling Tracks", result.stdout)
        self.assertIn(f"middle scrolling ended at {stopped}", result.stdout)

    def test_pictures_at_150_percent(self):
        self.start(dpi=144)
        bar = self.bar()
        self.assertEqual(bar.width, 24)
        self.assertEqual(self.bar("Tracks horizontal").height, 24)
        self.shot("bars-150-normal")
        x = bar.x + bar.width // 2
        self.xdo("mousemove", "--sync", str(x), str(bar.y + 24 + 6))
        self.shot("bars-150-thumb-hover")
        self.xdo("mousedown", "1")
        self.xdo("mousemove", "--sync", str(x), str(bar.y + bar.height // 2))
        self.assertGreater(self.wait_value(lambda v: v > 0), 0)
        time.sleep(0.2)
        self.shot("bars-150-thumb-pressed")
        self.xdo("mouseup", "1")
        size = self.wine.acc_get(TITLE, "Size", "column header")
        self.xdo("mousemove", "--sync", str(size.x + size.width // 2), str(size.y + size.height // 2))
        self.shot("bars-150-header-hover")

    def test_a_skin_without_the_elements_falls_back_to_plain_bars(self):
        self.start(skin="Sparse")
        bar = self.bar()
        self.assertEqual(bar.width, 16)
        self.shot("bars-100-sparse")
        x = bar.x + bar.width // 2
        self.xdo("mousemove", "--sync", str(x), str(bar.y + bar.height - 8), "click", "1")
        self.assertGreater(self.wait_value(lambda v: v > 0), 0)
        self.xdo("mousemove", "--sync", str(x), str(bar.y + 16 + 6), "mousedown", "1")
        self.xdo("mousemove", "--sync", str(x), str(bar.y + bar.height // 2))
        self.assertGreater(self.wait_value(lambda v: v > 40), 40)
        time.sleep(0.2)
        self.shot("bars-100-sparse-pressed")
        self.xdo("mouseup", "1")


if __name__ == "__main__":
    unittest.main()
