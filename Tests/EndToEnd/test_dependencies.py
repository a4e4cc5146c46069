"""The dependency step of the copy page end to end: the DirectX components' setup program taken
from a support folder or downloaded from the product's web address 15 (a server of the test's own
on 127.0.0.1) and run, a download with the wrong hash thrown away, Cancel during a slow download,
which of the two dependencies run on which system and with which options, and the bundled media
with its start-up playlist. Wine ships its own d3dx9_43.dll: each test removes it first."""

import hashlib
import http.server
import os
import re
import shutil
import threading
import time

from harness import BUILD, EXIT_CANCELLED, EXIT_SUCCESS, TEXTS, PrefixTestCase
from test_wizard import EXPRESS, SETUP_TYPE, TITLE, WizardTestCase

INSTALL = "C:\\Program Files\\Orvane\\Aurora Hall\\"
LIBRARY = "C:\\windows\\system32\\d3dx9_43.dll"
SETUP_PROGRAM = os.path.join(BUILD, "Product", "d3dx943.exe")
BUILT_LIBRARY = os.path.join(BUILD, "Product", "d3dx9_43.dll")
PROPERTIES_KEY = "HKCU\\Software\\Orvane\\Aurora Hall\\Properties"
DEPENDENCIES = TEXTS["kTitleInstallingDependencies"]


class SetupProgramServer:
    """Serves one body as /d3dx943.exe on 127.0.0.1, optionally in slow chunks; counts requests."""

    def __init__(self, body, chunk=None, delay=0.0):
        server = self
        self.requests = 0

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                server.requests += 1
                if self.path != "/d3dx943.exe":
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                step = chunk or len(body)
                try:
                    for at in range(0, len(body), step):
                        self.wfile.write(body[at:at + step])
                        self.wfile.flush()
                        if delay:
                            time.sleep(delay)
                except (BrokenPipeError, ConnectionResetError):
                    pass

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class DependencyCase:
    """What the dependency tests share: the prefix without Wine's library, a server of their own."""

    def prepare(self):
        self.remove_library()
        self.server = None

    def remove_library(self):
        path = self.wine.unix_path(LIBRARY)
        if os.path.exists(path):
            os.remove(path)

    def serve(self, body, **options):
        self.server = SetupProgramServer(body, **options)
        self.addCleanup(self.server.stop)
        self.describe_link("http://127.0.0.1:%d/d3dx943.exe" % self.server.port)

    def describe_link(self, url):
        path = os.path.join(self.dist, "Kestrel Deck", "ProductInfo.ini")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        text, n = re.subn(r"(?m)^15=.*$", "15=" + url, text)
        self.assertEqual(n, 1)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def setup_program_calls(self):
        return [call for call in self.wine.product_calls() if call[1].lower().endswith("d3dx943.exe")]

    def downloaded(self):
        return self.wine.unix_path("C:\\dist\\Support\\d3dx943.exe")


class DependenciesTest(DependencyCase, PrefixTestCase):

    def setUp(self):
        super().setUp()
        self.prepare()

    def install(self, *args):
        before = len(self.wine.log_text())
        result = self.wine.run_setup(self.SETUP, "/Silent", *args, timeout=180)
        log = self.wine.log_text()[before:]
        self.assertEqual(result.returncode, EXIT_SUCCESS, log[-3000:])
        return log

    def test_missing_setup_program_is_downloaded_checked_and_run_before_the_program_files(self):
        self.serve(read_bytes(SETUP_PROGRAM))
        log = self.install()

        self.assertEqual(self.server.requests, 1)
        # The program was kept where it was downloaded to, ran once and put the library in place.
        self.assertEqual(read_bytes(self.downloaded()), read_bytes(SETUP_PROGRAM))
        calls = self.setup_program_calls()
        self.assertEqual(len(calls), 1, calls)
        self.assertEqual(calls[0][4], "installed " + LIBRARY)
        self.assertEqual(read_bytes(self.wine.unix_path(LIBRARY)), read_bytes(BUILT_LIBRARY))
        self.assertIn("d3dx943.exe: SHA-256 %s checked" % hashlib.sha256(read_bytes(SETUP_PROGRAM)).hexdigest(), log)
        self.assertInOrder(log, ["CInstallDirectX::Install: %s is missing" % LIBRARY,
                                 "CSetupFileDownload::DownloadSetupFile: http://127.0.0.1:%d/d3dx943.exe -> "
                                 "C:\\dist\\Support\\d3dx943.exe" % self.server.port,
                                 "CDependencyInstaller: C:\\dist\\Support\\d3dx943.exe ran: exit code 0",
                                 "CInstallBundledMedia::Install: C:\\dist\\Media\\ -> %sMedia" % INSTALL,
                                 "CInstallRun::Run"])
        # The bundled media, with its playlist as the start-up media.
        for name in ("Playlist.mpl", "Welcome Chime.wav"):
            self.assertEqual(read_bytes(self.wine.unix_path(INSTALL + "Media\\" + name)),
                             read_bytes(os.path.join(self.dist, "Media", name)), name)
        self.assertEqual(self.wine.reg_value(PROPERTIES_KEY, "Install - Startup Media"),
                         INSTALL + "Media\\Playlist.mpl")

    def test_setup_program_in_a_support_folder_runs_without_a_download(self):
        self.serve(b"not to be fetched")
        shutil.copyfile(SETUP_PROGRAM, os.path.join(self.dist, "Shared Support", "d3dx943.exe"))
        log = self.install()
        self.assertEqual(self.server.requests, 0)
        self.assertEqual([c[4] for c in self.setup_program_calls()], ["installed " + LIBRARY])
        self.assertIn("d3dx943.exe: found in the distribution, C:\\dist\\Shared Support\\d3dx943.exe", log)

    def test_download_with_the_wrong_hash_is_deleted_and_the_installation_goes_on(self):
        body = bytearray(read_bytes(SETUP_PROGRAM))
        body[len(body) // 2] ^= 0xFF
        self.serve(bytes(body))
        log = self.install()
        self.assertEqual(self.server.requests, 1)
        self.assertFalse(os.path.exists(self.downloaded()))
        self.assertEqual(self.setup_program_calls(), [])
        self.assertFalse(os.path.exists(self.wine.unix_path(LIBRARY)))
        self.assertIn(hashlib.sha256(bytes(body)).hexdigest(), log)
        self.assertIn("CDependencyInstaller: d3dx943.exe: download failed", log)
        self.assertIn("CInstallDirectX::Install: The DirectX components were not installed; the installation goes on",
                      log)
        self.assertTrue(os.path.isfile(self.wine.unix_path(INSTALL + "Aurora Hall.exe")))

    def test_which_dependencies_run_on_which_system_and_with_which_options(self):
        shutil.copyfile(SETUP_PROGRAM, os.path.join(self.dist, "Shared Support", "d3dx943.exe"))
        description = os.path.join(self.dist, "Kestrel Deck", "ProductInfo.ini")
        with open(description, encoding="utf-8") as f:
            original = f.read()
        cases = [
            # name, seams, features, options, DirectX program runs, media copied, log line
            ("Windows 2000", {"WindowsVersion": "2.5.0"}, None, (), False, True,
             "CInstallDirectX::Install: Not for this version of Windows (1005)"),
            ("Windows XP", {"WindowsVersion": "2.5.1"}, None, (), True, True,
             "CInstallDirectX::Install: %s is missing" % LIBRARY),
            ("no feature 182", {}, "173,176", (), False, True,
             "DirectX components: not needed (no feature 182)"),
            ("/NoDependencies", {}, None, ("/NoDependencies",), False, False,
             "Dependencies: not asked for (/NoDependencies)"),
        ]
        for name, seams, features, options, runs, media, line in cases:
            with self.subTest(name):
                self.remove_library()
                shutil.rmtree(self.wine.unix_path(INSTALL + "Media"), ignore_errors=True)
                calls_before = len(self.setup_program_calls())
                text = original if features is None else re.sub(r"(?m)^Features=.*$", "Features=" + features,
                                                                original)
                with open(description, "w", encoding="utf-8") as f:
                    f.write(text)
                self.wine.write_seams(seams)
                log = self.install(*options)
                self.assertIn(line, log)
                self.assertEqual(len(self.setup_program_calls()) - calls_before, 1 if runs else 0)
                self.assertEqual(os.path.exists(self.wine.unix_path(INSTALL + "Media\\Playlist.mpl")), media)
                # The page went on to the install run in every case.
                self.assertInOrder(log, ["CCopyAndInstallPpg::Stage: Stage 0", "CCopyAndInstallPpg::Stage: Stage 1",
                                         "CInstallRun::Run"])


class CancelDuringDownloadTest(DependencyCase, WizardTestCase):

    def setUp(self):
        super().setUp()
        self.prepare()

    def test_cancel_during_a_slow_download_ends_cancelled_without_a_partial_file(self):
        # About 2 MiB in 16 KiB steps every 0.1 s: long enough to be cancelled.
        self.serve(read_bytes(SETUP_PROGRAM) + bytes(2 << 20), chunk=16 << 10, delay=0.1)
        self.start()
        self.next()
        self.wait_page(SETUP_TYPE, EXPRESS)
        self.next()
        self.wait_page(DEPENDENCIES, timeout=60)
        deadline = time.time() + 30
        while time.time() < deadline:
            cancel = self.wine.acc_get(TITLE, "Cancel", "push button")
            if cancel is not None and "unavailable" not in cancel.states:
                break
            time.sleep(0.2)
        else:
            self.fail("Cancel was not offered during the download")
        self.wine.screenshot_window(TITLE, "dependencies-download")
        self.press("Cancel")
        log = self.finish(EXIT_CANCELLED)
        self.assertEqual(self.server.requests, 1)
        self.assertFalse(os.path.exists(self.downloaded()))
        self.assertIn("CDependencyInstaller: Dependency stopped: the installation is cancelled", log)
        self.assertNotIn("CInstallRun::Run", log)
        self.assertEqual(self.setup_program_calls(), [])
