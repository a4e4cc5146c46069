"""End-to-end harness: a fresh copy of the template Wine prefix per test, the sample
distribution copied into it, and helpers to run the installer and the Windows-side test helper."""

import glob
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

BUILD = os.environ.get("OV_BUILD") or os.path.join(os.path.dirname(__file__), "..", "..", "build")
BUILD = os.path.abspath(BUILD)
WINE_ROOT = os.path.join(BUILD, "wine")
TEMPLATE = os.path.join(WINE_ROOT, "template")
HELPER = os.path.join(BUILD, "Tests", "Helper", "OvTestHelper.exe")
SAMPLE_DIST = os.path.join(BUILD, "sample-dist")
SHOTS = os.path.join(BUILD, "e2e-screenshots")

LOG_NAME = "Orvane Install Wizard.log"

PRODUCT_CALLS_NAME = "Orvane Product Calls.log"

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def read_wine_env(path=os.path.join(SOURCE, "scripts", "wine.env")):
    """The Wine variables of scripts/wine.env (KEY=VALUE lines), shared with the shell scripts."""
    env = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line and not line.startswith("#"):
                key, _, value = line.partition("=")
                env[key] = value
    return env


def _code(text):
    """The C++ text without its whole-line comments."""
    return "\n".join(line for line in text.splitlines() if not line.lstrip().startswith("//"))


def read_exit_codes(path=os.path.join(SOURCE, "Install", "InstallExitCode.h")):
    """Every `kName = number` of the installer's exit codes, by name."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    return {name: int(value, 0)
            for name, value in re.findall(r"\b(k\w+)\s*=\s*(-?(?:0x[0-9a-fA-F]+|\d+))", _code(text))}


_ESCAPES = {"r": "\r", "n": "\n", "t": "\t", "\\": "\\", '"': '"', "'": "'", "0": "\0"}


def _unescape(literal):
    return re.sub(r"\\(.)", lambda m: _ESCAPES.get(m.group(1), m.group(1)), literal)


def read_texts(path=os.path.join(SOURCE, "Install", "InstallTexts.h")):
    """The installer's fixed texts by name: each `kName[] = L"..." L"...";`, escapes resolved."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    texts = {}
    for name, literals in re.findall(r'\b(k\w+)\s*\[\]\s*=\s*((?:\s*L"(?:[^"\\]|\\.)*")+)\s*;', _code(text)):
        texts[name] = "".join(_unescape(part) for part in re.findall(r'L"((?:[^"\\]|\\.)*)"', literals))
    return texts


def _constant_name(name):
    """kExitAnotherInstance -> EXIT_ANOTHER_INSTANCE"""
    return re.sub(r"(?<!^)(?=[A-Z])", "_", name[1:]).upper()


WINE_ENV = read_wine_env()
EXIT_CODES = read_exit_codes()
TEXTS = read_texts()
# Each exit code also as a module constant: kExitSuccess is EXIT_SUCCESS.
globals().update({_constant_name(name): value for name, value in EXIT_CODES.items()})


class Result:
    def __init__(self, returncode, stdout, stderr):
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr


class Process:
    """A Windows program started in the background; its output goes to temp files."""

    def __init__(self, popen, out, err):
        self._popen = popen
        self._out = out
        self._err = err

    def wait(self, timeout=60):
        try:
            code = self._popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"program still running after {timeout} s")
        with open(self._out.name, encoding="utf-8", errors="replace") as f:
            out = f.read()
        os.unlink(self._out.name)
        os.unlink(self._err.name)
        return Result(code, out, "")

    def running(self):
        return self._popen.poll() is None


class HelperRunProcess(Process):
    """A program run by the test helper's "run": its whole 32-bit exit code (the Unix exit
    status of `wine` keeps only the low 8 bits) is read from the helper's "exit <code>" line."""

    def wait(self, timeout=60):
        result = super().wait(timeout)
        return Result(exit_code_from(result), result.stdout, "")


def exit_code_from(result):
    for line in result.stdout.splitlines():
        if line.startswith("exit "):
            return int(line.split()[1])
    raise AssertionError(f"the helper did not report an exit code: {result.stdout!r}")


class AccObject:
    """One accessible object as the helper prints it: depth, role, name, value, states, location."""

    def __init__(self, line):
        fields = line.split("\t")
        assert len(fields) == 6, line
        self.depth = int(fields[0])
        self.role, self.name, self.value = fields[1], fields[2], fields[3]
        self.states = [s for s in fields[4].split(",") if s]
        self.x, self.y, self.width, self.height = (int(n) for n in fields[5].split(","))

    def __repr__(self):
        return f"<{self.role} {self.name!r} {','.join(self.states)} {self.x},{self.y},{self.width},{self.height}>"


class WinePrefix:
    """A private Wine machine for one test."""

    def __init__(self, name, own_display=False):
        self.path = os.path.join(WINE_ROOT, "e2e", name)
        self._own_display = own_display
        self._xvfb = None
        self.env = dict(os.environ)
        self.env.update(
            WINEPREFIX=self.path,
            HOME=os.path.join(WINE_ROOT, "home"),
            **WINE_ENV,
        )
        self._background = []

    def __enter__(self):
        if self._own_display:
            self._start_display()
        self._kill_server()
        shutil.rmtree(self.path, ignore_errors=True)
        os.makedirs(os.path.dirname(self.path), exist_ok=True)
        subprocess.run(["cp", "-a", TEMPLATE, self.path], check=True)
        # A persistent server and Wine's own helper processes, with no pipes of ours.
        quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.env)
        subprocess.run(["wineserver", "-p"], **quiet)
        subprocess.run(["wine", "cmd", "/c", "exit"], **quiet)
        return self

    def __exit__(self, *exc):
        self._kill_server()
        for process in self._background:
            try:
                process._popen.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process._popen.kill()
        shutil.rmtree(self.path, ignore_errors=True)
        if self._xvfb:
            self._xvfb.terminate()
            self._xvfb.wait(timeout=10)
        return False

    def _start_display(self):
        """An X display of this test's own, so that focus and key presses meet no other test's windows."""
        read, write = os.pipe()
        self._xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                                       "-nolisten", "tcp"], pass_fds=(write,), stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        assert number.strip(), "Xvfb did not start"
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def _kill_server(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    # Files

    def unix_path(self, windows_path):
        """C:\\a\\b -> <prefix>/drive_c/a/b"""
        assert windows_path[1:3] == ":\\", windows_path
        rest = windows_path[3:].replace("\\", "/")
        return os.path.join(self.path, "drive_" + windows_path[0].lower(), rest)

    def copy_distribution(self, windows_folder="C:\\dist"):
        target = self.unix_path(windows_folder)
        shutil.copytree(SAMPLE_DIST, target)
        return target

    def temp_file_text(self, name):
        patterns = [os.path.join(self.path, "drive_c", "users", "*", sub, name)
                    for sub in ("Temp", os.path.join("AppData", "Local", "Temp"))]
        for pattern in patterns:
            for path in glob.glob(pattern):
                with open(path, encoding="utf-8") as f:
                    return f.read()
        return ""

    def product_calls(self):
        """The calls recorded by the product's stand-in programs: (time, program, folder, command
        line, note) tuples."""
        calls = []
        for line in self.temp_file_text(PRODUCT_CALLS_NAME).splitlines():
            fields = line.split("\t")
            calls.append(tuple(fields + [""] * (5 - len(fields))))
        return calls

    def write_seams(self, values, windows_path="C:\\ov-test-seams.ini"):
        """Writes the test seams file and makes every program started afterwards read it."""
        with open(self.unix_path(windows_path), "w", encoding="ascii", newline="\r\n") as f:
            f.write("[Seams]\n")
            for name, value in values.items():
                f.write(f"{name}={value}\n")
        self.env["OV_TEST_SEAMS"] = windows_path

    def log_text(self):
        patterns = [os.path.join(self.path, "drive_c", "users", "*", sub, LOG_NAME)
                    for sub in ("Temp", os.path.join("AppData", "Local", "Temp"))]
        for pattern in patterns:
            for path in glob.glob(pattern):
                with open(path, encoding="utf-8") as f:
                    return f.read()
        return ""

    # Programs

    def _command(self, program, args):
        return ["wine", program] + list(args)

    def run(self, program, *args, timeout=60):
        with tempfile.NamedTemporaryFile(delete=False) as out, tempfile.NamedTemporaryFile(delete=False) as err:
            pass
        with open(out.name, "wb") as o, open(err.name, "wb") as e:
            try:
                code = subprocess.run(self._command(program, args), stdin=subprocess.DEVNULL, stdout=o, stderr=e,
                                      env=self.env, timeout=timeout).returncode
            except subprocess.TimeoutExpired:
                raise AssertionError(f"{program} still running after {timeout} s")
        with open(out.name, encoding="utf-8", errors="replace") as f:
            stdout = f.read()
        with open(err.name, encoding="utf-8", errors="replace") as f:
            stderr = f.read()
        os.unlink(out.name)
        os.unlink(err.name)
        return Result(code, stdout, stderr)

    def spawn(self, program, *args):
        out = tempfile.NamedTemporaryFile(delete=False)
        err = tempfile.NamedTemporaryFile(delete=False)
        popen = subprocess.Popen(self._command(program, args), stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                 env=self.env)
        process = Process(popen, out, err)
        self._background.append(process)
        return process

    def run_setup(self, setup, *args, timeout=90):
        """Runs the installer through the test helper; returncode is its whole exit code."""
        result = self.run(HELPER, "run", setup, *args, timeout=timeout)
        return Result(exit_code_from(result), result.stdout, result.stderr)

    def spawn_setup(self, setup, *args):
        out = tempfile.NamedTemporaryFile(delete=False)
        err = tempfile.NamedTemporaryFile(delete=False)
        popen = subprocess.Popen(self._command(HELPER, ("run", setup) + args), stdin=subprocess.DEVNULL, stdout=out,
                                 stderr=err, env=self.env)
        process = HelperRunProcess(popen, out, err)
        self._background.append(process)
        return process

    def helper(self, *args, timeout=60):
        return self.run(HELPER, *args, timeout=timeout)

    def hold_mutex(self, name, seconds=60):
        """Starts the helper holding a named mutex and waits until it holds it."""
        process = self.spawn(HELPER, "hold-mutex", name, str(seconds))
        deadline = time.time() + 30
        while time.time() < deadline:
            with open(process._out.name, encoding="utf-8", errors="replace") as f:
                if f.read().startswith("held"):
                    return process
            time.sleep(0.1)
        raise AssertionError("the helper did not take the mutex")

    def hold_file(self, windows_path, seconds=60, share_read=False):
        """Starts the helper holding the file open without sharing (share_read: sharing reading
        only, so that the file can be loaded but not deleted) and waits until it holds it."""
        process = self.spawn(HELPER, "hold-file", windows_path, str(seconds), *(["read"] if share_read else []))
        deadline = time.time() + 30
        while time.time() < deadline:
            with open(process._out.name, encoding="utf-8", errors="replace") as f:
                text = f.read()
            if text.startswith("held"):
                return process
            if text.startswith("failed"):
                raise AssertionError(f"the helper could not open {windows_path}: {text.strip()}")
            time.sleep(0.1)
        raise AssertionError("the helper did not open the file")

    def window_texts(self, title, timeout_ms=30000):
        """The window's title and its controls' texts, or None when no such window appeared."""
        result = self.helper("window-texts", "--title", title, "--timeout", str(timeout_ms))
        if result.returncode != 0:
            return None
        texts = []
        for line in result.stdout.splitlines():
            fields = line.split("\t")
            texts.append(fields[-1].replace("\\r", "\r").replace("\\n", "\n").replace("\\t", "\t"))
        return texts

    def press(self, title, button):
        result = self.helper("press", "--title", title, "--button", button)
        assert result.returncode == 0, result.stdout

    def wait_closed(self, title, timeout_ms=20000):
        return self.helper("wait-close", "--title", title, "--timeout", str(timeout_ms)).returncode == 0

    def screenshot(self, name):
        """Saves the screen as <build>/e2e-screenshots/<name>.png (for a person to look at)."""
        os.makedirs(SHOTS, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, name + ".png")],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    # Windowless controls, through the accessibility interface (the helper reads them in its own
    # process). A window is named by its title.

    def acc_tree(self, title, timeout_ms=20000):
        """The window's accessible objects, depth first, as AccObject records."""
        result = self.helper("acc-tree", "--title", title, "--timeout", str(timeout_ms))
        assert result.returncode == 0, result.stdout
        return [AccObject(line) for line in result.stdout.splitlines() if line]

    def acc_get(self, title, name, role=None):
        """The object with that name (and role), or None."""
        result = self.helper("acc-get", "--title", title, "--name", name, *(["--role", role] if role else []))
        return AccObject(result.stdout.splitlines()[0]) if result.returncode == 0 else None

    def acc_wait(self, title, name, role=None, timeout_ms=20000):
        """Waits until an object with that name (and role) exists; the object or None."""
        result = self.helper("acc-wait", "--title", title, "--name", name, "--timeout", str(timeout_ms),
                             *(["--role", role] if role else []))
        return AccObject(result.stdout.splitlines()[0]) if result.returncode == 0 else None

    def acc_press(self, title, name, role=None):
        """Runs the object's default action (press, toggle, check, follow link)."""
        result = self.helper("acc-do", "--title", title, "--name", name, *(["--role", role] if role else []))
        assert result.returncode == 0, result.stdout

    def acc_focus(self, title):
        """The focused object of the window, or None."""
        result = self.helper("acc-focus", "--title", title)
        return AccObject(result.stdout.splitlines()[0]) if result.returncode == 0 else None

    # Real input (xdotool) and window pictures

    def x_window(self, title, timeout=20):
        """The X window id of the Windows window with that title."""
        result = subprocess.run(["timeout", str(timeout), "xdotool", "search", "--sync", "--name", f"^{title}$"],
                                capture_output=True, text=True, env=self.env)
        ids = result.stdout.split()
        assert ids, f"no X window named {title!r}"
        return ids[0]

    def key(self, title, *keys):
        """Key presses (xdotool names: Tab, shift+Tab, Return, Escape) to the window."""
        window = self.x_window(title)
        subprocess.run(["xdotool", "windowactivate", "--sync", window], capture_output=True, env=self.env)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True, env=self.env)
        subprocess.run(["xdotool", "key", "--delay", "100", *keys], check=True, env=self.env)

    def click(self, x, y):
        """A left click at screen coordinates (as the accessible locations give them)."""
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True, env=self.env)

    def click_object(self, obj):
        self.click(obj.x + obj.width // 2, obj.y + obj.height // 2)

    def screenshot_window(self, title, name):
        """Saves the window alone as <build>/e2e-screenshots/<name>.png; the file's path."""
        os.makedirs(SHOTS, exist_ok=True)
        path = os.path.join(SHOTS, name + ".png")
        subprocess.run(["import", "-window", self.x_window(title), path],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.env)
        return path

    # Registry

    def reg(self, *args):
        return self.run("reg", *args)

    def reg_add(self, key, value=None, data=None, kind="REG_SZ"):
        args = ["add", key, "/f"]
        if value is not None:
            args += ["/v", value, "/t", kind, "/d", data]
        assert self.reg(*args).returncode == 0

    def reg_key_exists(self, key):
        return self.reg("query", key).returncode == 0

    def reg_value(self, key, value):
        result = self.reg("query", key, "/v", value)
        if result.returncode != 0:
            return None
        for line in result.stdout.splitlines():
            # Value names may hold blanks: the name ends where the type begins.
            match = re.match(r"\s*(.*?)\s+(REG_[A-Z_]+)(?:\s+(.*))?$", line)
            if match and match.group(1).lower() == value.lower():
                return match.group(3) or ""
        return None


class PrefixTestCase(unittest.TestCase):
    """A test with its own prefix (self.wine) holding the sample distribution in C:\\dist."""

    SETUP = "C:\\dist\\Setup.exe"
    # Tests that press keys or depend on the focus run on an X display of their own.
    OWN_DISPLAY = False

    def setUp(self):
        self.wine = WinePrefix(self.id().split(".")[-1], own_display=self.OWN_DISPLAY)
        self.wine.__enter__()
        self.addCleanup(self.wine.__exit__, None, None, None)
        self.dist = self.wine.copy_distribution()

    def assertInOrder(self, text, pieces):
        position = 0
        for piece in pieces:
            found = text.find(piece, position)
            self.assertNotEqual(found, -1, f"{piece!r} not found after position {position} in:\n{text}")
            position = found + len(piece)
