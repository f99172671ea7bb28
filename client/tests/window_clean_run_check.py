#!/usr/bin/env python3
"""The program starts, draws a page, takes the whole glyph set and quits clean: Tessaline is
started on a score under a virtual X screen; once the page shows, it is waited for until it says
that it draws with the whole glyph set, a few more frames are drawn (the first glyph set is freed
in one of them) and the page is read again; then it is asked to quit as the desktop asks (SIGTERM)
and must end by itself with status 0 and without a report of a sanitizer, a failed assertion or an
abort on its standard error; its window must carry the program's icon by then. Meant above all for a Debug build with the sanitizers, where those
checks are on.

Its cache folder starts empty, as on a first start: the start rasterises its first glyph atlas
and keeps it in that folder.

Usage: window_clean_run_check.py TESSALINE_BINARY SCORE_PDF
Run without a display it starts itself again under xvfb-run."""
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frame_screen_check import fresh_score, page_origin, under_xvfb, wait_for_page  # noqa: E402

WHOLE_SET_LINE = "[theme] drawing with the whole glyph set"
# What the sanitizers, the toolkit's assertions and the C library write when they stop a program.
REPORT_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "Assertion", "SUMMARY: ",
                "terminate called", "Aborted")


class Output:
    """Collects a stream's lines on a thread of its own, so that the program never blocks on a full pipe."""

    def __init__(self, stream):
        self.lines = []
        self.seen = threading.Event()
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for raw in stream:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            self.lines.append(line)
            if WHOLE_SET_LINE in line:
                self.seen.set()


def window_icon_size(pid):
    """The width and height the desktop reads at the start of the icon of the window of `pid`."""
    found = subprocess.run(["xdotool", "search", "--pid", str(pid)], capture_output=True, text=True).stdout.split()
    for window in found:
        shown = subprocess.run(["xprop", "-id", window, "-len", "8", "_NET_WM_ICON"], capture_output=True,
                               text=True).stdout
        # xprop shows an icon as "Icon (W x H):", or as its first numbers where it does not know it.
        pictured = re.search(r"Icon \((\d+) x (\d+)\)", shown)
        values = shown.partition("=")[2].replace(",", " ").split()
        if pictured:
            return int(pictured.group(1)), int(pictured.group(2))
        if len(values) >= 2 and all(v.isdigit() for v in values[:2]):
            return int(values[0]), int(values[1])
    return None


def main():
    under_xvfb()
    if not shutil.which("xdotool"):
        print("xdotool is missing")
        return 77
    binary, score = sys.argv[1], sys.argv[2]
    first_atlas = f"{os.path.basename(binary)}-first-frame-*.atlas"
    # A sanitizer build starts and draws several times slower than a release build.
    slow = float(os.environ.get("TESSALINE_WINDOW_TEST_SLOWDOWN", "1"))
    with tempfile.TemporaryDirectory() as tmp:
        pdf, env = fresh_score(tmp, score)
        env["XDG_RUNTIME_DIR"] = tmp
        cache = os.path.join(tmp, "cache")
        env["XDG_CACHE_HOME"] = cache
        app = subprocess.Popen([binary, pdf], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        out, err = Output(app.stdout), Output(app.stderr)
        problems = []
        try:
            shot = wait_for_page(tmp, seconds=30 * slow)
            if not shot or page_origin(shot) is None:
                problems.append("no page on the screen")
            elif not out.seen.wait(timeout=120 * slow):
                problems.append("the program never said it draws with the whole glyph set")
            else:
                # Frames after the swap: the pointer moving over the window asks for them.
                for x in range(100, 700, 60):
                    subprocess.run(["xdotool", "mousemove", str(x), "300"], check=False)
                    time.sleep(0.05 * slow)
                shot = wait_for_page(tmp, seconds=30 * slow)
                if not shot or page_origin(shot) is None:
                    problems.append("no page on the screen after the swap")
                # The icon, set once the first frame is up, is the program's own 512 x 512 picture.
                icon = window_icon_size(app.pid)
                if icon != (512, 512):
                    problems.append(f"the window's icon is {icon}, not the program's 512 x 512 picture")
                # (a first atlas rasterised is written once the first screen is up, before the
                # whole set's build, which is done by now)
                if not glob.glob(os.path.join(cache, "tessaline", "fonts", first_atlas)):
                    problems.append("the start kept no first-frame atlas in its cache")
        finally:
            if app.poll() is None:
                app.send_signal(signal.SIGTERM)
            try:
                status = app.wait(timeout=60 * slow)
            except subprocess.TimeoutExpired:
                app.kill()
                status = app.wait()
                problems.append("the program did not quit within a minute of SIGTERM")
            out.thread.join(timeout=10)
            err.thread.join(timeout=10)
    if status != 0:
        problems.append(f"the program ended with status {status}")
    reported = [line for line in err.lines + out.lines if any(mark in line for mark in REPORT_MARKS)]
    if reported:
        problems.append("reports on its output:\n  " + "\n  ".join(reported[:40]))
    if problems:
        print("standard error of the program:")
        for line in err.lines[-80:]:
            print("  " + line)
        for p in problems:
            print("[FAIL]", p)
        return 1
    print("[ ok ] the page was drawn past the glyph set's swap and the program quit clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
