"""The edit control and its suggestion list in the toolkit demo's edit page (OvToolkitDemo.exe
--edit), driven with real mouse and keys under Xvfb: a long licence scrolled with the wheel,
the scroll bar and the keys, selected with Shift+arrows and a mouse drag and copied in both
clipboard formats (read back by the test helper), and an entry box whose suggestions come from
two quick categories and a slow one."""

import os
import re
import shutil
import subprocess
import time
import unittest

from harness import BUILD, HELPER, PrefixTestCase

DEMO = os.path.join(BUILD, "Tests", "Toolkit", "OvToolkitDemo.exe")
TITLE = "Edit Demo"
RUSSIAN = "\u041b\u0438\u0446\u0435\u043d\u0437\u0438\u044f \u0440\u0430\u0437\u0440\u0435\u0448\u0430\u0435\u0442"


def unescape(text):
    return re.sub(r"\\([rnt])", lambda m: {"r": "\r", "n": "\n", "t": "\t"}[m.group(1)], text)


class EditDemo(PrefixTestCase):
    OWN_DISPLAY = True

    def setUp(self):
        super().setUp()
        shutil.copy(DEMO, os.path.join(self.dist, "Kestrel Deck"))
        self.demo = self.wine.spawn("C:\\dist\\Kestrel Deck\\OvToolkitDemo.exe", "--edit", TITLE)
        self.licence = self.wine.acc_wait(TITLE, "Licence")
        self.assertIsNotNone(self.licence, "the demo did not show its licence box")
        self.addCleanup(self.close)

    def close(self):
        # The first Escape may only close a suggestion list.
        for _ in range(3):
            if not self.demo.running():
                break
            self.wine.key(TITLE, "Escape")
            self.wait_for(lambda: not self.demo.running(), timeout=5)
        self.demo.wait(timeout=30)

    # What the demo has written so far.
    def output(self):
        with open(self.demo._out.name, encoding="utf-8", errors="replace") as f:
            return f.read()

    def scroll(self):
        positions = re.findall(r"^scroll (\d+)$", self.output(), re.M)
        return int(positions[-1]) if positions else 0

    def wait_for(self, condition, timeout=10):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if condition():
                return True
            time.sleep(0.1)
        return condition()

    def xdo(self, *args):
        subprocess.run(["xdotool", *args], check=True, env=self.wine.env)

    def clipboard(self):
        result = self.wine.helper("clipboard")
        self.assertEqual(result.returncode, 0, result.stdout)
        formats = {}
        for line in result.stdout.splitlines():
            kind, _, text = line.partition("\t")
            formats[kind] = unescape(text)
        return formats

    def fragment(self, block):
        """The fragment of an "HTML Format" block, located by its byte offsets."""
        data = block.encode("utf-8")
        self.assertTrue(data.startswith(b"Version:0.9\r\n"), block[:40])
        fields = {name: int(data.split(name.encode() + b":")[1][:8]) for name in
                  ("StartHTML", "EndHTML", "StartFragment", "EndFragment")}
        self.assertEqual(data[fields["StartHTML"] - 6:fields["StartHTML"]], b"<html>")
        self.assertEqual(data[fields["EndHTML"]:fields["EndHTML"] + 7], b"</html>")
        self.assertEqual(data[fields["EndFragment"]:fields["EndFragment"] + 19], b"<!--EndFragment -->")
        return data[fields["StartFragment"]:fields["EndFragment"]].decode("utf-8").strip("\r\n")

    def test_the_wheel_the_scroll_bar_and_the_keys_scroll_the_licence(self):
        box = self.licence
        self.xdo("mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2))
        self.xdo("click", "--repeat", "2", "--delay", "150", "5")
        self.assertTrue(self.wait_for(lambda: self.scroll() > 0), self.output())
        wheeled = self.scroll()
        self.xdo("click", "--repeat", "2", "--delay", "150", "4")
        self.assertTrue(self.wait_for(lambda: self.scroll() == 0), self.output())
        # A click on the bar's track below the handle pages down, twice as far for two clicks; its
        # lower arrow steps a line.
        bar_x = box.x + box.width - 8
        self.wine.click(bar_x, box.y + box.height - 40)
        self.assertTrue(self.wait_for(lambda: self.scroll() > wheeled), self.output())
        page = self.scroll()
        self.wine.click(bar_x, box.y + box.height - 40)
        self.assertTrue(self.wait_for(lambda: self.scroll() == 2 * page), self.output())
        self.wine.click(bar_x, box.y + box.height - 5)
        self.assertTrue(self.wait_for(lambda: self.scroll() == 2 * page + wheeled // 6), self.output())
        # Keys: the box has the focus after the click.
        self.wine.key(TITLE, "ctrl+Home")
        self.assertTrue(self.wait_for(lambda: self.scroll() == 0), self.output())
        # Page Down keeps one line of the last page in view; Down adds that line.
        self.wine.key(TITLE, "Page_Down", "Down")
        self.assertTrue(self.wait_for(lambda: self.scroll() == page), self.output())
        self.wine.key(TITLE, "ctrl+End")
        self.assertTrue(self.wait_for(lambda: self.scroll() > 10 * page), self.output())
        end = self.scroll()
        self.wine.key(TITLE, "Page_Down")   # already at the end
        time.sleep(1)
        self.assertEqual(self.scroll(), end)
        self.wine.screenshot_window(TITLE, "edit-demo-scrolled")

    def test_shift_arrows_select_and_ctrl_c_copies_plain_text_and_html(self):
        self.wine.click_object(self.licence)
        self.wine.key(TITLE, "ctrl+Home", *["shift+Right"] * 10, "ctrl+c")
        self.assertTrue(self.wait_for(lambda: self.clipboard().get("text") == "END USER L"), self.clipboard())
        self.assertEqual(self.fragment(self.clipboard()["html"]), "<b>END USER L</b>")
        # The whole text, non-Latin lines included, in both formats.
        self.wine.key(TITLE, "ctrl+a", "ctrl+c")
        self.assertTrue(self.wait_for(lambda: RUSSIAN in self.clipboard().get("text", "")))
        formats = self.clipboard()
        self.assertIn("Please read this agreement carefully. See the licence page.\r\n\r\n1. Section 1\r\n", formats["text"])
        fragment = self.fragment(formats["html"])
        self.assertTrue(fragment.startswith("<b>END USER LICENCE AGREEMENT</b><br /><i>Please read"), fragment[:80])
        self.assertIn('<a href="https://example.invalid/licence">the licence page</a>', fragment)
        self.assertIn(RUSSIAN, fragment)
        self.assertIn("writing &amp; sent to the address of the party &lt;by post&gt;.", fragment)
        self.assertTrue(fragment.endswith("<br /><br />"), fragment[-40:])

    def test_selection_and_caret_moves_raise_their_events(self):
        self.wine.click_object(self.licence)
        listener = self.wine.spawn(HELPER, "acc-events", "--title", TITLE, "--seconds", "6", "--text", "1")
        self.assertTrue(self.wait_for(lambda: open(listener._out.name, encoding="utf-8").read().startswith("listening")))
        self.wine.key(TITLE, "ctrl+Home", "shift+Right", "shift+Right")
        events = listener.wait(timeout=30).stdout.splitlines()
        self.assertGreaterEqual(events.count("selection\tLicence"), 2, events)
        self.assertGreaterEqual(events.count("caret"), 2, events)

    def test_a_mouse_drag_selects(self):
        box = self.licence
        left, top = box.x + 2, box.y + 10
        self.xdo("mousemove", "--sync", str(left), str(top), "mousedown", "1")
        self.xdo("mousemove", "--sync", str(left + 150), str(top + 40))
        self.xdo("mousemove", "--sync", str(left + 160), str(top + 45), "mouseup", "1")
        self.wine.key(TITLE, "ctrl+c")
        self.assertTrue(self.wait_for(lambda: len(self.clipboard().get("text", "")) > 20), self.clipboard())
        text = self.clipboard()["text"]
        # From the start of the first line down across a line end.
        self.assertTrue(text.startswith("END USER"), text)
        self.assertIn("\r\n", text)

    def type_into_entry(self, *keys):
        entry = self.wine.acc_get(TITLE, "Entry")
        self.wine.click_object(entry)
        if keys:
            self.wine.key(TITLE, *keys)

    def suggestion_rows(self):
        result = self.wine.helper("acc-tree", "--title", "Suggestions", "--timeout", "500")
        for line in result.stdout.splitlines():
            fields = line.split("\t")
            if len(fields) == 6 and fields[1] == "list":
                return unescape(fields[3]).split("\n")
        return []

    def test_typing_shows_suggestions_of_two_categories_and_the_arrows_and_enter_take_one(self):
        self.type_into_entry("a", "p")
        self.assertTrue(self.wait_for(lambda: "Places" in self.suggestion_rows()), self.suggestion_rows())
        rows = self.suggestion_rows()
        self.assertEqual(rows[:7], ["Fruits", "Apple", "Apricot", "Grape", "Places", "Apeldoorn", "Naples"])
        self.wine.key(TITLE, "Down", "Down")
        self.assertTrue(self.wait_for(lambda: "> Apricot" in self.suggestion_rows()), self.suggestion_rows())
        self.wine.key(TITLE, "Return")
        self.assertTrue(self.wait_for(lambda: "taken 1 Apricot" in self.output()), self.output())
        self.assertEqual(self.wine.acc_get(TITLE, "Entry").value, "Apricot")
        self.assertTrue(self.demo.running(), "Enter went to the list, not to the popup's OK")

    def test_a_slow_category_does_not_freeze_typing(self):
        self.type_into_entry()
        started = time.time()
        self.wine.key(TITLE, "b", "e", "r")
        self.assertTrue(self.wait_for(lambda: "text ber" in self.output(), timeout=10), self.output())
        typed = time.time() - started
        # While the archive searches, the quick categories show their results.
        self.assertTrue(self.wait_for(lambda: "Bergen" in self.suggestion_rows()), self.suggestion_rows())
        rows = self.suggestion_rows()
        self.assertEqual(rows[-1], "Searching...", rows)
        self.assertIn("Blackberry", rows)
        # Its own results come three seconds after the last key.
        self.assertTrue(self.wait_for(lambda: "archived ber" in self.suggestion_rows(), timeout=15), self.suggestion_rows())
        # Every archive search takes three seconds: three keys typed sooner never waited for one.
        self.assertLess(typed, 2.5, "typing waited for the slow category")
        self.assertEqual(self.wine.acc_get(TITLE, "Entry").value, "ber")


if __name__ == "__main__":
    unittest.main()
