"""The toolkit demo popup: its windowless controls read, pressed and driven with real keys and
mouse clicks from outside the process, and a picture of the window."""

import os
import shutil
import subprocess
import unittest

from harness import BUILD, PrefixTestCase

DEMO = os.path.join(BUILD, "Tests", "Toolkit", "OvToolkitDemo.exe")
TITLE = "Toolkit Demo"


class ToolkitDemo(PrefixTestCase):
    OWN_DISPLAY = True
    def setUp(self):
        super().setUp()
        # The demo runs beside the tools and image libraries of the distribution.
        folder = os.path.join(self.dist, "Kestrel Deck")
        shutil.copy(DEMO, folder)
        self.demo = self.wine.spawn("C:\\dist\\Kestrel Deck\\OvToolkitDemo.exe", TITLE)
        self.assertIsNotNone(self.wine.acc_wait(TITLE, "OK", "push button"), "the demo did not show its buttons")

    def finish(self):
        if self.demo.running():
            self.wine.key(TITLE, "Escape")
        return self.demo.wait(timeout=30)

    def test_tree_lists_the_windowless_controls_with_roles_states_and_locations(self):
        tree = self.wine.acc_tree(TITLE)
        root = tree[0]
        self.assertEqual((root.depth, root.name), (0, TITLE))
        names = [(o.depth, o.name) for o in tree[1:]]
        self.assertEqual(names, [(1, "Window toolkit demo"), (1, names[1][1]), (1, "Details"), (2, "Inner"),
                                 (1, "OK"), (1, "Apply"), (1, "Cancel")])
        by_name = {o.name: o for o in tree}
        self.assertEqual(by_name["OK"].states, ["focused", "focusable"])
        self.assertEqual(by_name["Apply"].states, ["focusable"])
        self.assertEqual(by_name["Apply"].role, by_name["OK"].role)
        # Buttons lie in a row inside the window, left to right.
        self.assertLess(by_name["OK"].x, by_name["Apply"].x)
        self.assertEqual(by_name["OK"].y, by_name["Cancel"].y)
        for o in tree[1:]:
            self.assertGreaterEqual(o.x, root.x)
            self.assertLessEqual(o.x + o.width, root.x + root.width)
        # The nested control lies inside its panel.
        panel, inner = by_name["Details"], by_name["Inner"]
        self.assertTrue(panel.x < inner.x and inner.x + inner.width < panel.x + panel.width)
        self.assertEqual(self.finish().returncode, 2)

    def test_tab_moves_the_focus_and_the_window_reports_it(self):
        self.wine.key(TITLE, "Tab")
        self.assertEqual(self.wine.acc_focus(TITLE).name, "Apply")
        self.wine.key(TITLE, "Tab", "Tab")
        self.assertEqual(self.wine.acc_focus(TITLE).name, "Inner")   # wraps to the first stop, inside the panel
        self.wine.key(TITLE, "shift+Tab")
        self.assertEqual(self.wine.acc_focus(TITLE).name, "Cancel")
        self.assertEqual(self.wine.acc_get(TITLE, "OK").states, ["focusable"])
        # Enter on a focused button clicks it (the button wants Enter; the popup's OK does not run).
        self.wine.key(TITLE, "Return")
        result = self.finish()
        self.assertEqual(result.returncode, 2)
        self.assertIn("clicked Cancel", result.stdout)

    def test_press_by_accessibility_and_by_mouse(self):
        self.wine.acc_press(TITLE, "Apply", "push button")
        self.wine.acc_press(TITLE, "Inner")
        shot = self.wine.screenshot_window(TITLE, "toolkit-demo")
        self.assertTrue(os.path.getsize(shot) > 0)
        ok = self.wine.acc_get(TITLE, "OK")
        self.wine.click_object(ok)
        result = self.finish()
        self.assertEqual(result.returncode, 1)
        self.assertEqual([line for line in result.stdout.splitlines() if line.startswith("clicked")],
                         ["clicked Apply", "clicked Inner", "clicked OK"])

    def test_escape_cancels(self):
        self.wine.key(TITLE, "Escape")
        result = self.demo.wait(timeout=30)
        self.assertEqual(result.returncode, 2)
        self.assertIn("result 2", result.stdout)


if __name__ == "__main__":
    unittest.main()


class SkinnedToolkitDemo(PrefixTestCase):
    """The demo with the distribution's default skin: the popup background is its "DialogBack"."""
    OWN_DISPLAY = True

    def test_the_background_is_the_skins_dialog_back(self):
        shutil.copy(DEMO, os.path.join(self.dist, "Kestrel Deck"))
        demo = self.wine.spawn("C:\\dist\\Kestrel Deck\\OvToolkitDemo.exe", TITLE,
                               "C:\\dist\\Kestrel Deck\\Skins\\Standard View")
        self.assertIsNotNone(self.wine.acc_wait(TITLE, "OK", "push button"), "the demo did not show its buttons")
        shot = self.wine.screenshot_window(TITLE, "toolkit-demo-skinned")
        # Bottom left, below the panel and left of the buttons, lies bare background: the skin's
        # light, slightly blue gradient, not standard colour 4 (#F4F4F4).
        height = int(subprocess.run(["identify", "-format", "%h", shot], capture_output=True, text=True).stdout)
        x, y = 12, height - 8
        pixel = subprocess.run(["convert", shot, "-format", f"%[fx:int(255*p{{{x},{y}}}.r+0.5)],"
                                f"%[fx:int(255*p{{{x},{y}}}.g+0.5)],%[fx:int(255*p{{{x},{y}}}.b+0.5)]", "info:"],
                               capture_output=True, text=True).stdout
        red, green, blue = (int(v) for v in pixel.split(","))
        self.assertNotEqual((red, green, blue), (244, 244, 244))
        self.assertGreaterEqual(min(red, green, blue), 0xE8, pixel)
        self.assertGreater(blue, red, pixel)
        self.wine.key(TITLE, "Escape")
        result = demo.wait(timeout=30)
        self.assertIn("skin loaded", result.stdout)
        self.assertEqual(result.returncode, 2)
