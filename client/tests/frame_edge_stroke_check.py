#!/usr/bin/env python3
"""A stroke dragged past the page's edge stays on the page: Tessaline is started on a score
under a virtual X screen, the pen is taken with its key and a line is drawn with the pointer from
an empty band of the page out over the board beside it, 160 pixels past the page's right edge.
The line runs up to the page's edge and no further, while it is drawn and after the button is let
go: the pen is handed places along the edge once the pointer has left the page.

Usage: frame_edge_stroke_check.py TESSALINE_BINARY SCORE_PDF
Run without a display it starts itself again under xvfb-run."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frame_screen_check import grey, page_origin, running_on_fresh_score, wait_for_page, window_check_arguments  # noqa: E402

PAST = 160  # how far past the page's right edge the line is drawn, in pixels


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def right_edge(shot, left, y):
    """The first pixel right of the page's white run on row y that starts at `left`."""
    x = left
    while x < shot[0] and grey(shot, x, y) >= 250:
        x += 1
    return x


def changed(before, after, x0, x1, y0, y1):
    """The pixels of the area that changed by more than a little between two readings."""
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if abs(grey(before, x, y) - grey(after, x, y)) > 40)


def main():
    args = window_check_arguments()
    if args is None:
        return 77
    with running_on_fresh_score(*args) as (tmp, _app):
        shot = wait_for_page(tmp)
        if shot is None:
            print("[FAIL] no page on the screen")
            return 1
        # Zoomed out three steps, so that the board shows beside the page.
        xdotool("mousemove", shot[0] // 3, shot[1] // 2)
        for _ in range(3):
            xdotool("key", "ctrl+minus")
            time.sleep(0.3)
        time.sleep(0.5)
        shot = wait_for_page(tmp, 10)
        origin = page_origin(shot) if shot else None
        if origin is None:
            print("[FAIL] no page on the screen")
            return 1
        left, top = origin
        right = right_edge(shot, left, top + 5)
        if right + PAST + 20 >= shot[0]:
            print(f"[FAIL] no room beside the page (its right edge at x {right})")
            return 1
        # A band of the page with no ink in it near its right edge, and the board beside it.
        y = next((y for y in range(top + 200, min(shot[1] - 60, top + 600), 10)
                  if sum(1 for yy in range(y, y + 40) for x in range(right - 220, right - 10)
                         if grey(shot, x, yy) < 128) == 0), None)
        if y is None:
            print("[FAIL] no empty band on the page to draw in")
            return 1
        x0, x1, ym = right - 200, right + PAST, y + 20
        xdotool("mousemove", x0, ym)
        time.sleep(0.3)
        xdotool("key", "p")
        time.sleep(0.3)
        before = wait_for_page(tmp, 10)
        xdotool("mousedown", "1")
        for i in range(1, 25):
            xdotool("mousemove", x0 + (x1 - x0) * i // 24, ym)
            time.sleep(0.05)
        time.sleep(0.5)
        drawing = wait_for_page(tmp, 10)
        xdotool("mouseup", "1")
        # The pen's ring follows the pointer: it rests away from the band.
        xdotool("mousemove", x0, ym + 120)
        time.sleep(1.0)
        kept = wait_for_page(tmp, 10)
        # The board past the page's edge, from a few pixels out (the line's round end) to near
        # where the drag ended; the last stretch of the page before its edge.
        far = (right + 12, right + PAST - 20, y, y + 40)
        near = (right - 190, right - 20, y, y + 40)
        edge = (right - 16, right - 2, y, y + 40)
        counts = {name: (changed(before, shot_, *near), changed(before, shot_, *edge), changed(before, shot_, *far))
                  for name, shot_ in (("while drawn", drawing), ("kept", kept))}
        for name, (n, e, f) in counts.items():
            print(f"{name}: {n} pixels of the line over the page, {e} at its edge, {f} over the board past it")
        ok = all(n >= 150 and e >= 14 and f == 0 for n, e, f in counts.values())
        print("[ ok ]" if ok else "[FAIL]", "the line runs to the page's edge and stops there, kept or not")
        return 0 if ok else 1

if __name__ == "__main__":
    sys.exit(main())
