#!/usr/bin/env python3
"""A stroke drawn in the real window is kept: Tessaline is started on a score under a virtual X
screen, the pen is taken with its key and a line is drawn with the pointer over an empty band of
the page; the line shows, goes with Control+Z and comes back with Control+Shift+Z, the program
is killed once the 30-second autosave has written the line, and started again it shows the line
once more.

Usage: frame_stroke_check.py TESSALINE_BINARY SCORE_PDF
Run without a display it starts itself again under xvfb-run."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frame_screen_check import fresh_score, grey, page_origin, under_xvfb, wait_for_page  # noqa: E402


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def dark_in_band(shot, left, right, y0, y1):
    return sum(1 for y in range(y0, y1) for x in range(left, right) if grey(shot, x, y) < 128)


def main():
    under_xvfb()
    if not shutil.which("xdotool"):
        print("xdotool is missing")
        return 77
    binary, score = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        pdf, env = fresh_score(tmp, score)
        sidecar = os.path.join(tmp, "score.zorv")

        def start():
            return subprocess.Popen([binary, pdf], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        app = start()
        try:
            shot = wait_for_page(tmp)
            origin = page_origin(shot) if shot else None
            if origin is None:
                print("[FAIL] no page on the screen")
                return 1
            left, top = origin
            # A band of the page with no ink in it, 40 pixels high, well inside the page.
            y = next((y for y in range(top + 200, min(shot[1] - 60, top + 700), 10)
                      if dark_in_band(shot, left + 60, left + 420, y, y + 40) == 0), None)
            if y is None:
                print("[FAIL] no empty band on the page to draw in")
                return 1
            x0, x1, ym = left + 80, left + 400, y + 20
            before = dark_in_band(shot, left + 60, left + 420, y, y + 40)
            xdotool("mousemove", x0, ym)
            time.sleep(0.3)
            xdotool("key", "p")
            time.sleep(0.3)
            xdotool("mousedown", "1")
            for i in range(1, 17):
                xdotool("mousemove", x0 + (x1 - x0) * i // 16, ym)
                time.sleep(0.05)
            xdotool("mouseup", "1")
            # The pen's ring follows the pointer over the page: it rests away from the band.
            xdotool("mousemove", x0, ym + 80)
            time.sleep(1.0)
            drawn = wait_for_page(tmp, 10)
            after = dark_in_band(drawn, left + 60, left + 420, y, y + 40)
            print(f"band at y {y}: {before} dark pixels before, {after} after drawing")
            if after < 150:
                print("[FAIL] the drawn line does not show")
                return 1
            # Control+Z takes the line away, Control+Shift+Z brings it back.
            xdotool("key", "ctrl+z")
            undone = dark_in_band(wait_for_page(tmp, 10), left + 60, left + 420, y, y + 40)
            xdotool("key", "ctrl+shift+z")
            redone = dark_in_band(wait_for_page(tmp, 10), left + 60, left + 420, y, y + 40)
            print(f"undone: {undone} dark pixels, redone: {redone}")
            if undone > before + 10 or redone < 0.8 * after:
                print("[FAIL] undo and redo do not take the line away and back")
                return 1
            # The autosave runs every 30 seconds and writes the sidecar whole (a temporary file,
            # then a rename), so a sidecar written after the redo holds the line: the process is
            # killed once there is one, with no chance to save on its way out.
            redone_at = time.time()
            deadline = redone_at + 45
            while time.time() < deadline and not (os.path.exists(sidecar) and
                                                  os.path.getmtime(sidecar) > redone_at):
                time.sleep(0.2)
            app.send_signal(signal.SIGKILL)
            app.wait(timeout=20)
        finally:
            if app.poll() is None:
                app.kill()
                app.wait(timeout=20)
        if not os.path.exists(sidecar) or os.path.getsize(sidecar) == 0:
            print("[FAIL] score.zorv was not written by the autosave")
            return 1
        app = start()
        try:
            again = wait_for_page(tmp)
        finally:
            app.terminate()
            app.wait(timeout=20)
        kept = dark_in_band(again, left + 60, left + 420, y, y + 40) if again else 0
        print(f"after starting again: {kept} dark pixels in the band")
        ok = kept >= 0.8 * after
        print("[ ok ]" if ok else "[FAIL]", "the stroke is kept through the autosave and a kill")
        return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
