#!/usr/bin/env python3
"""Each page of the preferences window in the real window, in the SonataGold and DarkRosewood
themes, against pictures of our own kept in preferences_screens/ beside this file: Tessaline is
started on a score under a virtual X screen with the theme in its settings, Control+comma opens
the window, each tab is clicked in turn and the window's rectangle is read from the screen and
compared with ImageMagick's compare (a pixel differs when a channel is more than 10 % off; at
most 0.5 % of the pixels may). PREFERENCES_SCREENS_WRITE=1 writes the pictures instead.

Usage: frame_preferences_pictures.py TESSALINE_BINARY SCORE_PDF
Run without a display it starts itself again under xvfb-run."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frame_screen_check import fresh_score, settle, under_xvfb, wait_for_change, wait_for_page  # noqa: E402
from frame_preferences_check import window_centre, xdotool  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
REFS = os.path.join(HERE, "preferences_screens")
TABS = ["General", "Display", "AutoPageTurn", "Tools", "Pedal", "Metronome", "Account"]
THEMES = ["SonataGold", "DarkRosewood"]


def differing_share(a, b):
    out = subprocess.run(["compare", "-metric", "AE", "-fuzz", "10%", a, b, "null:"], capture_output=True, text=True)
    differing = float(out.stderr.split()[0]) if out.stderr.strip() else 0.0
    size = subprocess.run(["identify", "-format", "%w %h", a], capture_output=True, text=True, check=True).stdout.split()
    return differing / (int(size[0]) * int(size[1]))


def pictures(binary, score, theme, out_dir):
    with tempfile.TemporaryDirectory() as tmp:
        pdf, env = fresh_score(tmp, score)
        with open(os.path.join(env["ZORV_HISTORY_DIR"], "history.json"), "w") as f:
            json.dump({"username": "", "items": [], "theme": theme, "instrument_onboarding_seen": True}, f)
        app = subprocess.Popen([binary, pdf], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            if not wait_for_page(tmp):
                return None
            cx, cy = window_centre()
            left, top = cx - 330, cy - 250
            area = (left, top, 660, 500)
            xdotool("mousemove", cx, cy)
            before = settle(area)
            xdotool("key", "ctrl+comma")
            wait_for_change(area, before)
            shots = []
            for i, tab in enumerate(TABS):
                def choose():
                    xdotool("mousemove", left + 90, top + 91 + i * 38)
                    xdotool("click", "1")
                    # Away from every control, so nothing is drawn hovered.
                    xdotool("mousemove", left + 90, top + 480)

                choose()
                path = os.path.join(out_dir, f"{theme}-{tab}.png")
                ref = os.path.join(REFS, os.path.basename(path))
                shoot = lambda: subprocess.run(  # noqa: E731
                    ["import", "-window", "root", "-crop", f"660x500+{left}+{top}", "+repage", path], check=True)
                if out_dir == REFS or not os.path.exists(ref):
                    # A picture to keep: taken once the page has been drawn and nothing moves.
                    time.sleep(0.8)
                    settle(area)
                    if tab == "Metronome":
                        # The page's head meter starts the camera; without the face models (none
                        # are shipped) its failure notice shows for 3 s over the page.
                        time.sleep(3.8)
                    shoot()
                else:
                    # The page is taken as soon as it matches its picture, within 20 s: a loaded
                    # machine draws it late, and on the Metronome page the camera's failure notice
                    # (the head meter starts the camera, and no face models are shipped) shows
                    # for 3 s over the page from whenever the camera thread gives up.
                    # A click whose press and release both fall between two frames of a busy
                    # window is not seen: the tab is clicked again while its page has not come
                    # (a click on the tab already chosen changes nothing).
                    deadline = time.monotonic() + 20
                    again = time.monotonic() + 4
                    shoot()
                    while differing_share(path, ref) > 0.005 and time.monotonic() < deadline:
                        if time.monotonic() >= again:
                            choose()
                            again = time.monotonic() + 4
                        time.sleep(0.2)
                        shoot()
                shots.append(path)
            return shots
        finally:
            app.terminate()
            app.wait(timeout=10)


def main():
    under_xvfb()
    for tool in ("xdotool", "import", "compare"):
        if not shutil.which(tool):
            print(f"{tool} is missing")
            return 77
    binary, score = sys.argv[1], sys.argv[2]
    write = os.environ.get("PREFERENCES_SCREENS_WRITE") == "1"
    failed = 0
    with tempfile.TemporaryDirectory() as out:
        for theme in THEMES:
            shots = pictures(binary, score, theme, REFS if write else out)
            if shots is None:
                print(f"[FAIL] {theme}: no page on the screen")
                return 1
            for shot in shots:
                name = os.path.basename(shot)
                if write:
                    print(f"[made] {name}")
                    continue
                share = differing_share(shot, os.path.join(REFS, name))
                ok = share <= 0.005
                failed += not ok
                print(f"[{'ok' if ok else 'FAIL'}] {name}: {share * 100:.3f} % of the pixels differ")
                if not ok:
                    kept = os.path.join(tempfile.gettempdir(), f"preferences_screens_{name}")
                    shutil.copy(shot, kept)
                    print(f"       this run's picture: {kept}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
