#!/usr/bin/env python3
"""The preferences window in the real window: Tessaline is started on a score under a virtual X
screen, Control+comma opens the preferences, a click on the "Page Turner Pedal" tab shows the
pedal's page, "Learn Pedal" listens, and the Q key pressed then is bound: the settings file, as
Python's json module reads it, ends the pedal's mapping with [{"Char": "q"}, "NextPage"].

The window is 660 by 500 points, centred on the program's window; the tab and the button are
found from its corner.

Usage: frame_preferences_check.py TESSALINE_BINARY SCORE_PDF
Run without a display it starts itself again under xvfb-run."""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frame_screen_check import click_and_wait, fresh_score, settle, under_xvfb, wait_for_change, wait_for_page  # noqa: E402


def xdotool(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], check=True, capture_output=True, text=True).stdout


def window_centre():
    wid = xdotool("search", "--name", "Tessaline").split()[0]
    geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", wid).split())
    return int(geometry["X"]) + int(geometry["WIDTH"]) // 2, int(geometry["Y"]) + int(geometry["HEIGHT"]) // 2


def pedal_bindings(tmp):
    for path in glob.glob(os.path.join(tmp, "**", "history.json"), recursive=True):
        try:
            with open(path) as f:
                return json.load(f)["pedal"]["key_bindings"]
        except (OSError, ValueError, KeyError, TypeError):
            return None  # not written yet, or not with a pedal yet
    return None


def main():
    under_xvfb()
    if not shutil.which("xdotool"):
        print("xdotool is missing")
        return 77
    binary, score = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        pdf, env = fresh_score(tmp, score)
        app = subprocess.Popen([binary, pdf], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            if not wait_for_page(tmp):
                print("[FAIL] no page on the screen")
                return 1
            cx, cy = window_centre()
            left, top = cx - 330, cy - 250
            area = (left, top, 660, 500)
            xdotool("mousemove", cx, cy)
            before = settle(area)
            xdotool("key", "ctrl+comma")
            if not wait_for_change(area, before)[1]:
                print("[FAIL] Control+comma does not open the preferences")
                return 1
            # The fifth tab, "Page Turner Pedal", then its "Learn Pedal" button; each click is
            # waited for until what it shows is drawn.
            if not click_and_wait(area, left + 90, top + 83 + 4 * 38):
                print("[FAIL] the pedal's tab does not show its page")
                return 1
            if not click_and_wait(area, left + 236, top + 393):
                print("[FAIL] Learn Pedal does not start listening")
                return 1
            xdotool("key", "q")
            # The settings file is written once the key is bound.
            deadline = time.monotonic() + 20
            bindings = pedal_bindings(tmp)
            while (not bindings or bindings[-1] != [{"Char": "q"}, "NextPage"]) and time.monotonic() < deadline:
                time.sleep(0.2)
                bindings = pedal_bindings(tmp)
            if not bindings or bindings[-1] != [{"Char": "q"}, "NextPage"]:
                print(f"[FAIL] the learned key is not in the settings: {bindings}")
                return 1
            print("[ok] Q learned:", json.dumps(bindings[-1]))
            return 0
        finally:
            app.terminate()
            app.wait(timeout=10)


if __name__ == "__main__":
    sys.exit(main())
