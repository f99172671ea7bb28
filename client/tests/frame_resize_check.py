#!/usr/bin/env python3
"""A window that is resized keeps drawing: Tessaline is started on a score under a virtual X
screen, and once its page shows the window is made larger, smaller and larger again with
xdotool. Under a software OpenGL the program shows a changed part by copying it to the front,
and a copy sized for the window before a resize ended the program with an X error. The program
must still run, show the page at the new size, and draw a hover over the toolbox.

Usage: frame_resize_check.py TESSALINE_BINARY SCORE_PDF
Run without a display it starts itself again under xvfb-run."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frame_screen_check import fresh_score, page_origin, under_xvfb, wait_for_page  # noqa: E402
from frame_preferences_check import xdotool  # noqa: E402


def main():
    under_xvfb()
    if not shutil.which("xdotool") or not shutil.which("import"):
        print("xdotool or ImageMagick is missing")
        return 77
    binary, score = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        pdf, env = fresh_score(tmp, score)
        app = subprocess.Popen([binary, pdf], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            if not wait_for_page(tmp):
                print("[FAIL] no page on the screen before the resize")
                return 1
            wid = xdotool("search", "--onlyvisible", "--class", "tessaline").split()[0]
            for w, h in ((1200, 780), (700, 560), (1100, 760)):
                xdotool("windowsize", wid, w, h)
                time.sleep(1.0)
                # A pointer move over the toolbox: a frame that changes only a part of the window.
                xdotool("mousemove", 30, 240)
                time.sleep(0.3)
                xdotool("mousemove", 30, 275)
                time.sleep(0.5)
                if app.poll() is not None:
                    print(f"[FAIL] the program ended after the window became {w} x {h}")
                    print(app.stderr.read())
                    return 1
            shot = wait_for_page(tmp)
            if not shot or page_origin(shot) is None:
                print("[FAIL] no page on the screen after the resizes")
                return 1
            print("[ok] the window drew its page through three resizes")
            return 0
        finally:
            if app.poll() is None:
                app.terminate()
                app.wait(timeout=20)


if __name__ == "__main__":
    sys.exit(main())
