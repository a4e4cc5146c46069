"""The basic controls in the toolkit demo's gallery (every control in every state), driven from
outside the process: the accessible tree with roles, names, values and states, the default
actions, real mouse and key input (clicks through a plain text, auto-repeat, radio keys, hover
and press), a failing link's beep and message, the folder dialog, and pictures of the popup at
100 % and 150 %."""

import os
import re
import shutil
import subprocess
import time
import unittest

from harness import BUILD, SOURCE, PrefixTestCase, read_texts

DEMO = os.path.join(BUILD, "Tests", "Toolkit", "OvToolkitDemo.exe")
PICTURE = os.path.join(SOURCE, "Tests", "Data", "Pictures", "red-blue.jpg")
TITLE = "Controls Gallery"
TEXTS = read_texts(os.path.join(SOURCE, "Toolkit", "OvToolkitTexts.h"))
SKIN = "C:\\dist\\Kestrel Deck\\Skins\\Standard View"


def pixel(shot, x, y):
    out = subprocess.run(["convert", shot, "-format", f"%[fx:int(255*p{{{x},{y}}}.r+0.5)],"
                          f"%[fx:int(255*p{{{x},{y}}}.g+0.5)],%[fx:int(255*p{{{x},{y}}}.b+0.5)]", "info:"],
                         capture_output=True, text=True).stdout
    return tuple(int(v) for v in out.split(","))


def near(a, b, tolerance=4):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


class Gallery(PrefixTestCase):
    OWN_DISPLAY = True
    DPI = None

    def setUp(self):
        super().setUp()
        folder = os.path.join(self.dist, "Kestrel Deck")
        shutil.copy(DEMO, folder)
        shutil.copy(PICTURE, os.path.join(folder, "Gallery.jpg"))
        if self.DPI:
            self.wine.reg_add("HKCU\\Control Panel\\Desktop", "LogPixels", str(self.DPI), "REG_DWORD")
        self.demo = self.wine.spawn("C:\\dist\\Kestrel Deck\\OvToolkitDemo.exe", TITLE, SKIN, "/gallery")
        self.assertIsNotNone(self.wine.acc_wait(TITLE, "OK", "push button"), "the gallery did not show")
        self.window = self.wine.acc_tree(TITLE)[0]

    def finish(self):
        if self.demo.running():
            self.wine.key(TITLE, "Escape")
        return self.demo.wait(timeout=30)

    def objects(self):
        return {o.name: o for o in self.wine.acc_tree(TITLE)}

    def wait_for_state(self, name, state, present=True, timeout=5):
        deadline = time.time() + timeout
        while time.time() < deadline:
            obj = self.wine.acc_get(TITLE, name)
            if obj and (state in obj.states) == present:
                return obj
            time.sleep(0.2)
        self.fail(f"{name!r} did not {'get' if present else 'lose'} the state {state!r}: {obj}")

    def events(self, result):
        return [line for line in result.stdout.splitlines() if line.split(" ")[0] in
                ("clicked", "double", "check", "radio", "repeat", "path", "browsed")]


class GalleryAccessibility(Gallery):

    def test_every_control_is_in_the_tree_with_role_name_value_and_state(self):
        tree = self.wine.acc_tree(TITLE)
        by_name = {o.name: o for o in tree}
        expected = [
            # name, role, value, states that must be there, states that must not
            ("Button", "push button", "", ["focusable", "focused"], ["unavailable"]),
            ("Button (hover)", "push button", "", ["hot tracked"], []),
            ("Button (pressed)", "push button", "", ["pressed"], []),
            ("Button (disabled)", "push button", "", ["unavailable"], ["focusable"]),
            ("Unchecked", "check button", "unchecked", ["focusable"], ["checked", "mixed"]),
            ("Checked", "check button", "checked", ["checked"], ["mixed"]),
            ("Mixed", "check button", "mixed", ["mixed"], ["checked"]),
            ("Mixed (disabled)", "check button", "mixed", ["mixed", "unavailable"], []),
            ("First choice", "radio button", "", ["checked", "focusable"], []),
            ("Second choice", "radio button", "", ["focusable"], ["checked"]),
            ("On (disabled)", "radio button", "", ["checked", "unavailable"], []),
            ("A description below the first choice", "static text", "", ["read-only"], []),
            ("Clicks go through this plain text", "static text", "", ["read-only"], []),
            ("Clickable text", "push button", "", [], ["read-only"]),
            ("A link that opens nothing", "link", "ov-no-such-scheme://nowhere", ["linked"], ["visited"]),
            ("Link (disabled)", "link", "http://Link (disabled)", ["unavailable"], []),
            ("Panel static with a rule", "static text", "", [], []),
            ("No Such Picture.png", "graphic", "", [], []),
            ("Path", "text", "C:\\", ["focusable"], []),
            ("Browse", "push button", "", ["focusable"], []),
        ]
        for name, role, value, states, absent in expected:
            with self.subTest(name=name):
                self.assertIn(name, by_name)
                obj = by_name[name]
                self.assertEqual(obj.role, role)
                self.assertEqual(obj.value, value)
                for state in states:
                    self.assertIn(state, obj.states)
                for state in absent:
                    self.assertNotIn(state, obj.states)
                # Every control lies inside the window.
                self.assertTrue(self.window.x <= obj.x and obj.x + obj.width <= self.window.x + self.window.width)
        bars = [o.value for o in tree if o.role == "progress bar"]
        self.assertEqual(bars, ["0%", "50%", "100%", "0%"])
        self.assertIn("grouping", [o.role for o in tree])   # the folder chooser holds its field and button
        self.assertEqual(self.finish().returncode, 2)

    def test_default_actions_work_from_outside(self):
        for name in ("Unchecked", "Mixed", "Second choice", "Button", "Clickable text", "Repeat"):
            self.wine.acc_press(TITLE, name)
        self.wait_for_state("Unchecked", "checked")
        self.wait_for_state("Mixed", "checked")
        self.assertIn("checked", self.wine.acc_get(TITLE, "Second choice").states)
        self.assertNotIn("checked", self.wine.acc_get(TITLE, "First choice").states)
        self.wine.acc_press(TITLE, "OK")
        result = self.demo.wait(timeout=30)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(self.events(result), ["check Unchecked 1", "check Mixed 1", "radio 1", "clicked Button",
                                               "clicked Clickable text", "clicked Repeat"])


class GalleryInput(Gallery):

    def test_clicks_on_a_plain_static_reach_the_button_beneath(self):
        objects = self.objects()
        text, button = objects["Clicks go through this plain text"], objects["Under the text"]
        # The text lies over the button.
        self.assertTrue(button.x <= text.x and text.x + text.width <= button.x + button.width)
        self.wine.click_object(text)
        time.sleep(0.8)
        self.wine.click(objects["Clickable text"].x + 5, objects["Clickable text"].y + objects["Clickable text"].height // 2)
        time.sleep(0.8)
        result = self.finish()
        self.assertEqual(self.events(result), ["clicked Under the text", "clicked Clickable text"])

    def test_held_repeat_button_repeats_without_a_click_and_a_short_press_clicks(self):
        repeat = self.objects()["Repeat"]
        env = self.wine.env
        subprocess.run(["xdotool", "mousemove", "--sync", str(repeat.x + 10), str(repeat.y + 10), "mousedown", "1"],
                       check=True, env=env)
        time.sleep(1.2)
        subprocess.run(["xdotool", "mouseup", "1"], check=True, env=env)
        time.sleep(0.8)
        self.wine.click_object(repeat)
        time.sleep(0.5)
        events = self.events(self.finish())
        repeats = [e for e in events if e.startswith("repeat")]
        self.assertGreaterEqual(len(repeats), 4, events)   # 400 ms, then every 100 ms, and one on release
        self.assertEqual(repeats[-1], "repeat 0")
        self.assertEqual(events[len(repeats):], ["clicked Repeat"])

    def test_radio_keys_and_check_box_clicks(self):
        objects = self.objects()
        radio = objects["Second choice"]
        self.wine.click(radio.x + 6, radio.y + radio.height // 2)
        time.sleep(0.6)
        self.wine.key(TITLE, "Down", "Down", "Up")
        time.sleep(0.6)
        box = objects["Unchecked"]
        self.wine.click(box.x + 6, box.y + box.height // 2)
        time.sleep(0.8)
        self.wine.click(box.x + 6, box.y + box.height // 2)
        time.sleep(0.5)
        self.assertEqual(self.events(self.finish()),
                         ["radio 1", "radio 2", "radio 0", "radio 2", "check Unchecked 1", "check Unchecked 0"])

    def test_a_failing_link_beeps_and_says_it_cannot_open_it(self):
        link = self.objects()["A link that opens nothing"]
        self.wine.click(link.x + 5, link.y + link.height // 2)
        texts = self.wine.window_texts(TEXTS["kToolkitTitleInformation"])
        self.assertIsNotNone(texts, "no message")
        self.assertIn(TEXTS["kToolkitTextCantOpenLink"] + "ov-no-such-scheme://nowhere", texts)
        self.wine.press(TEXTS["kToolkitTitleInformation"], "OK")
        self.assertTrue(self.wine.wait_closed(TEXTS["kToolkitTitleInformation"]))
        self.assertNotIn("visited", self.wine.acc_get(TITLE, "A link that opens nothing").states)
        self.finish()
        log = self.wine.log_text()
        self.assertIn('Can\'t open "ov-no-such-scheme://nowhere": beep and message', log)
        self.assertIn("Can't open link:", log)

    def test_browse_runs_the_folder_dialog_and_takes_its_answer(self):
        self.wine.acc_press(TITLE, "Browse")
        title = TEXTS["kToolkitTitleSelectPath"]
        self.wine.x_window(title)
        self.wine.key(title, "Escape")   # cancelled: nothing changes
        self.assertTrue(self.wine.wait_closed(title))
        self.assertEqual(self.wine.acc_get(TITLE, "Path").value, "C:\\")
        self.wine.acc_press(TITLE, "Browse")
        self.wine.x_window(title)
        self.wine.key(title, "Return")   # the selected folder, C:\
        self.assertTrue(self.wine.wait_closed(title))
        events = self.events(self.finish())
        self.assertIn("browsed C:\\", events)
        log = self.wine.log_text()
        self.assertIn('"Select Path" from "C:\\"', log)
        self.assertIn("Cancelled", log)


class GalleryLooksBase(Gallery):
    """Hover, pressed and disabled looks, held and by real input, in pictures of the window.
    (Each scale has a test of its own name: a test's prefix is named after its method.)"""

    SCALE = 1.0

    def face(self, name, obj):
        """The colour of a button's face left of its caption, from a picture of the screen."""
        shot = os.path.join(os.path.dirname(self.wine.screenshot_window(TITLE, name)), name + "-screen.png")
        subprocess.run(["import", "-window", "root", shot], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=self.wine.env)
        return pixel(shot, obj.x + round(5 * self.SCALE), obj.y + obj.height // 2)

    def move(self, obj):
        subprocess.run(["xdotool", "mousemove", "--sync", str(obj.x + obj.width // 2), str(obj.y + obj.height - 4)],
                       check=True, env=self.wine.env)

    def states_show(self):
        objects = self.objects()
        name = "gallery-%d" % round(self.SCALE * 100)
        # The button row: as high as the skin's button at this scale.
        self.assertAlmostEqual(objects["Button"].height, round(23 * self.SCALE), delta=2)
        self.assertAlmostEqual(objects["Button"].width / self.window.width, objects["Repeat"].width / self.window.width,
                               delta=0.01)
        shot = os.path.join(os.path.dirname(self.wine.screenshot_window(TITLE, name)), name + "-screen.png")
        subprocess.run(["import", "-window", "root", shot], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=self.wine.env)
        looks = {n: pixel(shot, objects[n].x + round(5 * self.SCALE), objects[n].y + objects[n].height // 2)
                 for n in ("Repeat", "Button (hover)", "Button (pressed)", "Button (disabled)", "Button")}
        # Normal, hover, pressed and disabled look different; the focused button shows the hover look.
        self.assertEqual(len(set(looks[n] for n in ("Repeat", "Button (hover)", "Button (pressed)",
                                                   "Button (disabled)"))), 4, looks)
        self.assertTrue(near(looks["Button"], looks["Button (hover)"]), looks)
        self.assertFalse(near(looks["Button"], looks["Repeat"], 2), looks)
        # Real hover on a live button, and its end when the pointer leaves.
        button = objects["Under the text"]
        before = self.face(name + "-before", button)
        self.move(button)
        self.wait_for_state("Under the text", "hot tracked")
        time.sleep(0.5)   # the transition ends
        hovered = self.face(name + "-hover", button)
        self.assertFalse(near(hovered, before, 1), (hovered, before))
        subprocess.run(["xdotool", "mousemove", "--sync", "1", "1"], check=True, env=self.wine.env)
        self.wait_for_state("Under the text", "hot tracked", present=False)
        time.sleep(0.5)
        self.assertTrue(near(self.face(name + "-after", button), before, 1))
        # A real press.
        self.move(button)
        subprocess.run(["xdotool", "mousedown", "1"], check=True, env=self.wine.env)
        self.wait_for_state("Under the text", "pressed")
        time.sleep(0.5)
        pressed = self.face(name + "-pressed", button)
        self.assertTrue(near(pressed, looks["Button (pressed)"]), (pressed, looks))   # the pressed face is flat
        subprocess.run(["xdotool", "mouseup", "1"], check=True, env=self.wine.env)
        self.wait_for_state("Under the text", "pressed", present=False)
        result = self.finish()
        self.assertIn("clicked Under the text", result.stdout)


class GalleryLooks(GalleryLooksBase):

    def test_states_show_at_100(self):
        self.states_show()


class GalleryLooksAt150(GalleryLooksBase):
    DPI = 144
    SCALE = 1.5

    def test_states_show_at_150(self):
        self.states_show()


if __name__ == "__main__":
    unittest.main()
