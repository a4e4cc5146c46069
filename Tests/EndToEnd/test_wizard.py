"""The install wizard driven from outside through its accessible objects and real keys: the pages
each mode shows or passes over, the welcome page's countdown, the setup types, every refusal of
the destination page with its exact message, the cancel policy, the keyboard, and a picture of
each page at 100 % and 150 %. Each case runs in a fresh prefix."""

import os
import subprocess
import time
import unittest

from harness import (EXIT_CANCELLED, EXIT_DISK_FULL, EXIT_FATAL_ERROR, EXIT_SUCCESS, TEXTS, PrefixTestCase)

TITLE = "Aurora Hall - Install Wizard"
POPUP_CLASS = "Orvane Popup Class"
INSTALLER_KEY = "HKCU\\Software\\Orvane\\Aurora Hall\\Installer"
DEFAULT_FOLDER = "C:\\Program Files\\Orvane\\Aurora Hall\\"
UNINSTALL_KEY = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"

WELCOME = TEXTS["kTextWelcomeSubtitle"]
SETUP_TYPE = TEXTS["kTextSetupTypeSubtitle"]
DESTINATION = TEXTS["kTextDestinationSubtitle"]
# The copy page's header once the install run has started (it stays so until the page ends).
COPY = TEXTS["kTitleCopyingFiles"]
# The copy page's headers as its stages go: dependencies, the install run, the plug-in step.
COPY_PAGE = (TEXTS["kTitleInstallingDependencies"], COPY, TEXTS["kTitleInstallingPlugins"])
ASSOCIATIONS = TEXTS["kTextAssociationsSubtitle"]
SHORTCUTS = TEXTS["kTextShortcutsSubtitle"]
FINISH = TEXTS["kTitleInstallComplete"]
EXPRESS, CUSTOM = TEXTS["kTextExpress"], TEXTS["kTextCustom"]
NORMAL, PORTABLE = TEXTS["kTextNormalInstall"], TEXTS["kTextPortableInstall"]
AUTO_INSTALL_BOX = TEXTS["kTextAutoInstallNextTime"]
INVALID = TEXTS["kTitleInvalidDestination"]
NEW_FOLDER = TEXTS["kTextEnterNewFolder"]


def refusal(sentence, name="Aurora Hall"):
    return TEXTS[sentence].replace("%s", name) + NEW_FOLDER


class WizardTestCase(PrefixTestCase):
    OWN_DISPLAY = True

    # The product description and the stored settings

    def describe(self, **values):
        """Sets [section] name=value lines of the distribution's product description (key: Section_Name)."""
        path = os.path.join(self.dist, "Kestrel Deck", "ProductInfo.ini")
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
        for key, value in values.items():
            section, name = key.split("_", 1)
            current = None
            for i, line in enumerate(lines):
                if line.startswith("["):
                    current = line.strip("[]")
                elif current == section and line.split("=", 1)[0] == name:
                    lines[i] = f"{name}={value}"
                    break
            else:
                raise AssertionError(f"no [{section}] {name} in the description")
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")

    def add_other_installation(self, folder):
        key = UNINSTALL_KEY + "\\Aurora Hall Beta"
        self.wine.reg_add(key, "Publisher", "Orvane, Inc.")
        self.wine.reg_add(key, "InstallLocation", folder)

    # The running wizard

    def start(self, *args):
        self.setup = self.wine.spawn_setup(self.SETUP, *args)
        self.assertIsNotNone(self.wine.acc_wait(TITLE, TEXTS["kButtonAccept"], "push button", timeout_ms=50000),
                             "the welcome page did not appear")

    def visible(self, title=TITLE):
        """The visible accessible objects of the wizard (nothing under a hidden page)."""
        return [o for o in self.wine.acc_tree(title) if "invisible" not in o.states]

    def page(self, title=TITLE):
        pages = [o for o in self.visible(title) if o.role == "property page"]
        self.assertEqual(len(pages), 1, pages)
        return pages[0].name

    def wait_page(self, subtitle, control=None, timeout=30, title=TITLE):
        """Waits until the page with that header (one of them, for a tuple) and showing that
        control is current."""
        headers = subtitle if isinstance(subtitle, tuple) else (subtitle,)
        deadline = time.time() + timeout
        while time.time() < deadline:
            objects = self.visible(title)
            names = [o.name for o in objects]
            if any(o.role == "property page" and o.name in headers for o in objects) and (control is None or control in names):
                return objects
            time.sleep(0.2)
        tail = "\n".join(self.wine.log_text().splitlines()[-8:])
        self.fail(f"the page {subtitle!r} did not appear; showing {self.page(title)!r}; the log ends:\n{tail}")

    def press(self, name, role="push button"):
        self.wine.acc_press(TITLE, name, role)

    def next(self):
        self.press(TEXTS["kButtonAccept"] if self.page() == WELCOME else "Next >")

    def answer(self, title, button, text=None):
        texts = self.wine.window_texts(title)
        self.assertIsNotNone(texts, f"no {title!r} box appeared")
        if text is not None:
            self.assertIn(text, texts)
        self.wine.press(title, button)
        self.assertTrue(self.wine.wait_closed(title))
        return texts

    def close_box(self):
        """The close command of the window (close box, system menu, Alt+F4)."""
        self.assertEqual(self.wine.helper("post", "--title", TITLE, "--message", "0x112", "--wparam", "0xF060").returncode, 0)

    def stored_auto_install(self):
        """The stored "Run Auto Install" value (its name has blanks, which reg_value does not read)."""
        for line in self.wine.reg("query", INSTALLER_KEY, "/v", "Run Auto Install").stdout.splitlines():
            if line.strip().startswith("Run Auto Install"):
                return line.split()[-1]
        return None

    def window_title(self):
        result = self.wine.helper("window-texts", "--class", POPUP_CLASS, "--timeout", "5000")
        return result.stdout.splitlines()[0].split("\t")[-1] if result.returncode == 0 else None

    def through_express_end(self):
        """After the copy page of an Express run without a previous installation: the
        file-associations page; the finish page, whose outcome is to run the program, is passed
        over."""
        self.wait_page(ASSOCIATIONS, timeout=90)
        self.next()

    def finish(self, code=EXIT_SUCCESS):
        self.assertEqual(self.setup.wait(timeout=90).returncode, code)
        return self.wine.log_text()

    def walk_to_destination(self, custom_type=NORMAL):
        self.next()
        self.wait_page(SETUP_TYPE, EXPRESS)
        self.press(CUSTOM, "radio button")
        self.next()
        self.wait_page(SETUP_TYPE, NORMAL)
        self.press(custom_type, "radio button")
        self.next()
        return self.wait_page(DESTINATION)

    def path_field(self):
        return [o for o in self.visible() if o.role == "text" and o.name == "Path"][0]

    def type_path(self, path):
        """Replaces the chooser's text with path, typed with real keys."""
        field = self.path_field()
        self.wine.click_object(field)
        self.wine.key(TITLE, "End")
        env = self.wine.env
        subprocess.run(["xdotool", "key", "--delay", "20", "--repeat", str(len(field.value) + 2), "BackSpace"],
                       check=True, env=env)
        if path:
            subprocess.run(["xdotool", "type", "--delay", "40", path], check=True, env=env)
        deadline = time.time() + 10
        while self.path_field().value != path and time.time() < deadline:
            time.sleep(0.2)
        self.assertEqual(self.path_field().value, path)


class UnattendedRuns(WizardTestCase):
    OWN_DISPLAY = False

    def test_silent_run_shows_the_welcome_page_briefly_and_the_copy_page(self):
        result = self.wine.run_setup(self.SETUP, "/silent", timeout=120)
        self.assertEqual(result.returncode, EXIT_SUCCESS)
        log = self.wine.log_text()
        self.assertInOrder(log, [
            "CInstallWizard::RunModal: 8 pages: CLicensePpg, CSetupTypePpg, CSetupTypeCustomPpg, CSelectPathPpg, "
            "CCopyAndInstallPpg, CFileAssociationPpg, CShortcutsPpg, CFinishPpg",
            "Page 0 (CLicensePpg): shown",
            "DetectPreviousInstallation",
            "Silent run: the wizard moves on",
            "Page 1 (CSetupTypePpg): passed over",
            "Page 2 (CSetupTypeCustomPpg): passed over",
            f'Default destination "{DEFAULT_FOLDER}"',
            f'Destination "{DEFAULT_FOLDER}": accepted',
            "Page 3 (CSelectPathPpg): passed over",
            "Page 4 (CCopyAndInstallPpg): shown",
            "Page 5 (CFileAssociationPpg): passed over",
            "Page 6 (CShortcutsPpg): passed over",
            "Page 7 (CFinishPpg): passed over",
            "Exit code 0 (success): the wizard ran to its end",
        ])
        self.assertEqual(log.count("): shown"), 2)
        self.assertNotIn("MessageBox", log)
        self.assertTrue(os.path.isdir(self.wine.unix_path(DEFAULT_FOLDER)))

    def test_seven_pages_without_the_associations_feature(self):
        self.describe(Product_Features="173")
        self.assertEqual(self.wine.run_setup(self.SETUP, "/silent", timeout=120).returncode, EXIT_SUCCESS)
        log = self.wine.log_text()
        self.assertIn("7 pages: CLicensePpg, CSetupTypePpg, CSetupTypeCustomPpg, CSelectPathPpg, CCopyAndInstallPpg, "
                      "CShortcutsPpg, CFinishPpg", log)
        self.assertInOrder(log, ["Page 5 (CShortcutsPpg): passed over", "Page 6 (CFinishPpg): passed over"])

    def test_silent_run_whose_destination_is_refused_ends_with_its_exit_code(self):
        cases = [
            ("root", {"Product_InstallToPath": "C:\\"}, {}, INVALID, refusal("kTextRootOfDrive"), EXIT_FATAL_ERROR),
            ("space", {"Product_InstallToPath": ""}, {"FreeDiskSpaceMB": 19}, TEXTS["kTitleInsufficientDiskSpace"],
             None, EXIT_DISK_FULL),
        ]
        for name, description, seams, title, text, code in cases:
            with self.subTest(name):
                self.describe(**description)
                self.wine.write_seams(dict(seams, MessageBoxTimeoutMs=1500))
                started = time.time()
                result = self.wine.run_setup(self.SETUP, "/silent", timeout=120)
                self.assertEqual(result.returncode, code)
                self.assertLess(time.time() - started, 60)
                log = self.wine.log_text().split("==== ")[-1]
                self.assertInOrder(log, [
                    "CSelectPathPpg::Apply",
                    f'MessageBox: "{title}"' + (f": {text.splitlines()[0]}" if text else ""),
                    f'"{title}" answered: OK (no answer in time, the time-out answered)',
                    "CInstallWizard::FailUnattended",
                    f"Exit code {code}",
                ])
                self.assertNotIn("CCopyAndInstallPpg): shown", log)

    def test_upgrade_run_moves_on_in_express(self):
        setup = self.wine.spawn_setup(self.SETUP, "/upgrade")
        # Express without a previous installation: the pages pass over up to the copy page; the
        # file-associations page is still shown, the finish page (nothing to restart) is not.
        self.assertIsNotNone(self.wine.acc_wait(TITLE, ASSOCIATIONS, "property page", timeout_ms=50000))
        self.wine.acc_press(TITLE, "Next >", "push button")
        self.assertEqual(setup.wait(timeout=60).returncode, EXIT_SUCCESS)
        log = self.wine.log_text()
        self.assertInOrder(log, ["Upgrade run: the wizard moves on", "Page 1 (CSetupTypePpg): passed over",
                                 "Page 2 (CSetupTypeCustomPpg): passed over", "Page 3 (CSelectPathPpg): passed over",
                                 "Page 4 (CCopyAndInstallPpg): shown", "Page 5 (CFileAssociationPpg): shown",
                                 "Page 6 (CShortcutsPpg): passed over", "Page 7 (CFinishPpg): passed over"])


class Pages(WizardTestCase):

    def test_express_with_a_refused_default_shows_the_destination_and_every_later_page(self):
        self.describe(Product_InstallToPath="C:\\Windows\\Aurora Hall\\")
        self.start()
        self.next()
        self.wait_page(SETUP_TYPE, EXPRESS)
        self.next()
        self.answer(INVALID, "OK", refusal("kTextInWindowsFolder"))
        self.wait_page(DESTINATION)
        self.type_path("C:\\Apps\\Aurora\\")
        self.next()
        for subtitle in (ASSOCIATIONS, SHORTCUTS):
            self.wait_page(subtitle)
            self.next()
        self.wait_page(FINISH)
        self.press("Finish")
        log = self.finish()
        self.assertInOrder(log, ["CSelectPathPpg: the defaults could not be committed; Express ends and the page is shown",
                                 "Page 3 (CSelectPathPpg): shown", 'Destination "C:\\Apps\\Aurora\\": accepted',
                                 "Page 4 (CCopyAndInstallPpg): shown", "Page 5 (CFileAssociationPpg): shown",
                                 "Page 6 (CShortcutsPpg): shown", "Page 7 (CFinishPpg): shown"])
        self.assertTrue(os.path.isdir(self.wine.unix_path("C:\\Apps\\Aurora\\")))

    def test_back_from_the_destination_skips_the_custom_page_it_skipped(self):
        self.describe(Product_Features="176")
        self.start()
        self.next()
        self.wait_page(SETUP_TYPE, EXPRESS)
        self.press(CUSTOM, "radio button")
        self.next()
        self.wait_page(DESTINATION)
        self.press("< Back")
        self.wait_page(SETUP_TYPE, EXPRESS)
        self.press("Cancel")
        log = self.finish(EXIT_CANCELLED)
        self.assertInOrder(log, ["Page 2 (CSetupTypeCustomPpg): passed over", "Page 3 (CSelectPathPpg): shown",
                                 "Page 2 (CSetupTypeCustomPpg): passed over", "Page 1 (CSetupTypePpg): shown"])

    def test_custom_portable_back_express_resets_portable(self):
        self.start()
        objects = self.walk_to_destination(PORTABLE)
        self.assertEqual(self.path_field().value, "", "a portable install starts without a folder")
        self.press("< Back")
        self.wait_page(SETUP_TYPE, NORMAL)
        self.press("< Back")
        self.wait_page(SETUP_TYPE, EXPRESS)
        self.press(EXPRESS, "radio button")
        self.next()
        self.through_express_end()
        log = self.finish()
        self.assertInOrder(log, ["CSetupTypeCustomPpg::OnNext: Portable install",
                                 "CSetupTypePpg::OnNext: Setup type Express",
                                 "Page 2 (CSetupTypeCustomPpg): passed over",
                                 f'Destination "{DEFAULT_FOLDER}": accepted',
                                 "Page 3 (CSelectPathPpg): passed over"])

    def test_every_refusal_of_the_destination_page(self):
        self.add_other_installation("C:\\Apps\\Old\\")
        self.wine.write_seams({"FreeDiskSpaceMB": 19})
        self.start()
        self.walk_to_destination()
        cases = [
            ("", INVALID, refusal("kTextEmptyFolder")),
            ("C:\\", INVALID, refusal("kTextRootOfDrive")),
            ("C:\\WINDOWS\\Programs\\", INVALID, refusal("kTextInWindowsFolder")),
            ("C:\\Apps\\", INVALID, refusal("kTextPreExistingProgram")),
            ("C:\\Apps\\Old\\", INVALID, refusal("kTextPreExistingProgram")),
            ("C:\\dist\\Setup.exe\\Aurora\\", TEXTS["kTitleError"],
             TEXTS["kTextFailedToCreateDirectory"].replace("%s", "Aurora Hall")),
            ("C:\\Apps\\New\\", TEXTS["kTitleInsufficientDiskSpace"],
             TEXTS["kTextNotEnoughSpace"].replace("%s", "Aurora Hall") +
             TEXTS["kTextRequiresFreeSpace"].replace("%s", "Aurora Hall") + TEXTS["kTextSelectDifferentDrive"]),
        ]
        for path, title, text in cases:
            with self.subTest(path):
                self.type_path(path)
                self.next()
                self.answer(title, "OK", text)
                self.wait_page(DESTINATION)
        self.wine.screenshot_window(TITLE, "wizard-destination-refused")
        # 25 MB free is enough.
        self.wine.write_seams({"FreeDiskSpaceMB": 25})
        self.next()
        self.wait_page(ASSOCIATIONS)
        self.press("Cancel")
        log = self.finish(EXIT_CANCELLED)
        self.assertIn('Destination "C:\\Apps\\New\\": accepted', log)
        self.assertTrue(os.path.isdir(self.wine.unix_path("C:\\Apps\\New\\")))


class CountdownAndCancel(WizardTestCase):

    def test_auto_install_counts_down_in_the_title_and_continues_in_express(self):
        self.wine.reg_add(INSTALLER_KEY, "Run Auto Install", "1", "REG_DWORD")
        self.wine.write_seams({"AutoInstallDelayMs": 6000})
        self.start()
        seen = []
        deadline = time.time() + 20
        while time.time() < deadline and len(seen) < 3:
            title = self.window_title()
            if title and "Auto Install" in title and title not in seen:
                seen.append(title)
            time.sleep(0.2)
        self.assertEqual(seen, [TEXTS["kTextAutoInstallTitle"].replace("%s", "Aurora Hall").replace("%d", str(n))
                                for n in (30, 29, 28)])
        self.through_express_end()
        log = self.finish()
        self.assertInOrder(log, ["Run Auto Install is on: Express in 6000 ms unless accepted",
                                 "No answer: the installation continues in Express",
                                 "Page 1 (CSetupTypePpg): passed over", "Page 3 (CSelectPathPpg): passed over",
                                 "Page 4 (CCopyAndInstallPpg): shown", "Page 6 (CShortcutsPpg): passed over"])

    def test_accept_during_the_countdown_stops_it(self):
        self.wine.reg_add(INSTALLER_KEY, "Run Auto Install", "1", "REG_DWORD")
        self.start()
        deadline = time.time() + 10
        while time.time() < deadline and "29 seconds" not in (self.window_title() or ""):
            time.sleep(0.2)
        # The title counts down: the window is found by its class.
        self.assertEqual(self.wine.helper("acc-do", "--class", POPUP_CLASS, "--name", TEXTS["kButtonAccept"]).returncode, 0)
        self.wait_page(SETUP_TYPE, EXPRESS)
        self.assertTrue(self.wine.acc_get(TITLE, AUTO_INSTALL_BOX).states.count("checked"))
        time.sleep(2.5)
        self.assertEqual(self.window_title(), TITLE)
        # Unchecking the box stores 0: the next run shows no countdown.
        self.press(AUTO_INSTALL_BOX, "check button")
        self.press(CUSTOM, "radio button")
        self.next()
        self.wait_page(SETUP_TYPE, NORMAL)
        self.press("Cancel")
        log = self.finish(EXIT_CANCELLED)
        self.assertIn("Accepted with the countdown at", log)
        self.assertNotIn("No answer: the installation continues in Express", log)
        self.assertEqual(self.stored_auto_install(), "0x0")

    def test_close_box_asks_before_the_copy_page(self):
        self.start()
        question = TEXTS["kTextConfirmCancellation"].replace("%s", "Aurora Hall")
        self.close_box()
        self.answer(TEXTS["kTitleConfirmCancellation"], "No", question)
        self.assertEqual(self.page(), WELCOME)
        self.assertTrue(self.setup.running())
        self.close_box()
        self.answer(TEXTS["kTitleConfirmCancellation"], "Yes", question)
        log = self.finish(EXIT_CANCELLED)
        self.assertInOrder(log, ["Confirm Cancellation answered 7: the wizard goes on",
                                 "Confirm Cancellation answered 6: the wizard is cancelled",
                                 "Exit code 1602 (cancelled by the user): the wizard was cancelled"])

    def test_enter_escape_and_close_do_nothing_from_the_copy_page_on(self):
        self.wine.write_seams({"CopyPageHoldMs": 40000})
        self.start()
        self.next()
        self.wait_page(SETUP_TYPE, EXPRESS)
        self.next()
        objects = self.wait_page(COPY_PAGE)
        buttons = {o.name: o for o in objects if o.role == "push button"}
        for name in ("< Back", "Next >", "Cancel"):
            self.assertIn("unavailable", buttons[name].states, name)
        focused = self.wine.acc_focus(TITLE)
        self.assertTrue(focused is None or focused.role != "push button", focused)
        self.wine.key(TITLE, "Return", "Escape", "KP_Enter")
        time.sleep(1)
        self.assertIn(self.page(), COPY_PAGE)
        self.assertTrue(self.setup.running())
        self.close_box()
        self.answer(TEXTS["kTitleCancelUnavailable"], "OK",
                    TEXTS["kTextCancelUnavailable"].replace("%s", "Aurora Hall") + TEXTS["kTextUninstallLater"])
        self.assertTrue(self.setup.running())
        self.through_express_end()
        log = self.finish()
        self.assertIn("Escape ignored: the installation is under way", log)
        self.assertIn("Cancel refused: the installation is under way", log)


class Keyboard(WizardTestCase):

    def focus(self):
        focused = self.wine.acc_focus(TITLE)
        return focused.name if focused else None

    def tab_cycle(self):
        """The focus names met by pressing Tab until the focus comes back."""
        first = self.focus()
        names = [first]
        for _ in range(12):
            self.wine.key(TITLE, "Tab")
            name = self.focus()
            if name == first:
                return names
            names.append(name)
        self.fail(f"Tab never came back to {first!r}: {names}")

    def test_tab_order_arrows_and_enter(self):
        self.start()
        # Accept has the focus; the read-only licence text is a tab stop but does not take Enter.
        self.assertEqual(self.tab_cycle(), [TEXTS["kButtonAccept"], "Cancel", TEXTS["kTextReadLicense"]])
        self.wine.key(TITLE, "Tab", "Tab", "Down", "Down")
        self.assertEqual(self.focus(), TEXTS["kTextReadLicense"])
        self.wine.key(TITLE, "Return")
        self.wait_page(SETUP_TYPE, EXPRESS)
        self.assertEqual(self.tab_cycle(), [EXPRESS, CUSTOM, AUTO_INSTALL_BOX, "< Back", "Next >", "Cancel"])
        self.assertEqual(self.focus(), EXPRESS)
        self.wine.key(TITLE, "Down")
        self.assertEqual(self.focus(), CUSTOM)
        self.assertIn("checked", self.wine.acc_get(TITLE, CUSTOM, "radio button").states)
        self.assertNotIn("checked", self.wine.acc_get(TITLE, EXPRESS, "radio button").states)
        self.wine.key(TITLE, "Tab", "Tab", "Tab")
        self.assertEqual(self.focus(), "Next >")
        self.wine.key(TITLE, "Return")
        self.wait_page(SETUP_TYPE, NORMAL)
        self.assertEqual(self.tab_cycle(), [NORMAL, PORTABLE, "< Back", "Next >", "Cancel"])
        self.wine.key(TITLE, "Down", "Up")
        self.assertIn("checked", self.wine.acc_get(TITLE, NORMAL, "radio button").states)
        self.wine.key(TITLE, "shift+Tab", "shift+Tab")
        self.assertEqual(self.focus(), "Next >")
        self.wine.key(TITLE, "space")
        self.wait_page(DESTINATION)
        self.assertEqual(self.tab_cycle(), ["Path", "Browse", "< Back", "Next >", "Cancel"])
        # Enter in the path field (which does not take it) is Next.
        self.assertEqual(self.focus(), "Path")
        self.wine.key(TITLE, "Return")
        self.wait_page(ASSOCIATIONS, timeout=40)
        # The page starts on its list; from the copy page on Enter is no Next: Tab to the bar's button.
        self.assertEqual(self.focus(), ASSOCIATIONS)
        self.tab_to("Next >")
        self.wine.key(TITLE, "Return")
        self.wait_page(SHORTCUTS)
        # The shortcuts and finish pages start on a check box, which takes Enter itself: Tab to the
        # bar's button first.
        self.tab_to("Next >")
        self.wine.key(TITLE, "Return")
        self.wait_page(FINISH)
        self.tab_to("Finish")
        self.wine.key(TITLE, "Return")
        log = self.finish()
        self.assertInOrder(log, ["Setup type Custom", "Normal install", f'Destination "{DEFAULT_FOLDER}": accepted'])

    def tab_to(self, name):
        for _ in range(8):
            if self.focus() == name:
                return
            self.wine.key(TITLE, "Tab")
        self.assertEqual(self.focus(), name)

    def test_escape_cancels_without_a_question(self):
        self.start()
        self.next()
        self.wait_page(SETUP_TYPE, EXPRESS)
        self.wine.key(TITLE, "Escape")
        log = self.finish(EXIT_CANCELLED)
        self.assertNotIn("Confirm Cancellation", log)
        self.assertIn("OvWizardPopupWnd::EndWizard: Result 2 on page 1", log)


class Screenshots(WizardTestCase):
    """A picture of every page, at 100 % and at 150 % (144 dpi), for a person to look at."""

    def walk(self, suffix):
        self.wine.write_seams({"CopyPageHoldMs": 20000})
        self.start()
        shots = []
        def shot(name):
            time.sleep(0.4)
            shots.append(self.wine.screenshot_window(TITLE, f"wizard-{name}-{suffix}"))
        shot("welcome")
        self.next()
        self.wait_page(SETUP_TYPE, EXPRESS)
        self.press(CUSTOM, "radio button")
        shot("setup-type")
        self.next()
        self.wait_page(SETUP_TYPE, NORMAL)
        shot("custom-setup-type")
        self.next()
        self.wait_page(DESTINATION)
        shot("destination")
        self.next()
        self.wait_page(COPY_PAGE)
        shot("copy")
        for name, subtitle in (("associations", ASSOCIATIONS), ("shortcuts", SHORTCUTS), ("finish", FINISH)):
            self.wait_page(subtitle)
            shot(name)
            self.press("Finish" if subtitle == FINISH else "Next >")
        self.finish()
        for path in shots:
            self.assertGreater(os.path.getsize(path), 1000, path)
        return shots

    def test_pages_at_100_percent(self):
        self.walk("100")

    def test_pages_at_150_percent(self):
        self.wine.reg_add("HKCU\\Control Panel\\Desktop", "LogPixels", "144", "REG_DWORD")
        self.wine.reg_add("HKLM\\System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts",
                          "LogPixels", "144", "REG_DWORD")
        self.walk("150")


if __name__ == "__main__":
    unittest.main()
