#!/usr/bin/env python3
"""The window shows the open score's page: Tessaline is started on a score under a virtual X
screen, the screen is read back, and the page's area is compared with MuPDF's `mutool draw` of
the same page at the same scale (one pixel per point at zoom 1).

Usage: frame_screen_check.py TESSALINE_BINARY SCORE_PDF
Run without a display it starts itself again under xvfb-run."""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    parts = []
    i = 0
    while len(parts) < 4:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b"#":
            while data[i:i + 1] != b"\n":
                i += 1
            continue
        j = i
        while not data[j:j + 1].isspace():
            j += 1
        parts.append(data[i:j])
        i = j
    assert parts[0] == b"P6", parts[0]
    w, h = int(parts[1]), int(parts[2])
    return w, h, data[i + 1:i + 1 + w * h * 3]


def grey(img, x, y):
    w, _, px = img
    o = (y * w + x) * 3
    return (px[o] * 30 + px[o + 1] * 59 + px[o + 2] * 11) // 100


def to_ppm(src, dst):
    subprocess.run(["convert", src, dst], check=True)


def screenshot(tmp):
    png = os.path.join(tmp, "shot.png")
    subprocess.run(["import", "-window", "root", png], check=True)
    to_ppm(png, os.path.join(tmp, "shot.ppm"))
    return read_ppm(os.path.join(tmp, "shot.ppm"))


def wait_for_page(tmp, seconds=30):
    """Reads the screen until the page's ink shows and two readings a second apart agree, so that
    nothing is still being drawn; the last reading (or None)."""
    deadline = time.monotonic() + seconds
    shot = None
    while time.monotonic() < deadline:
        time.sleep(1)
        previous, shot = shot, screenshot(tmp)
        inked = sum(1 for x in range(0, shot[0], 2) for y in range(0, 120, 2) if grey(shot, x, y) < 80) > 50
        if inked and previous is not None and previous[2] == shot[2]:
            return shot
    return shot


def page_origin(shot):
    """The page's top-left corner: where the longest white run of a row half-way down the window
    begins (floating keys beside the page have white glyphs of their own), then the first white
    row of that column; None without a page."""
    sw, sh, _ = shot
    row = min(300, sh - 1)
    left, best, start = None, 0, None
    for x in range(sw + 1):
        white = x < sw and grey(shot, x, row) >= 250
        if white and start is None:
            start = x
        elif not white and start is not None:
            if x - start > best:
                left, best = start, x - start
            start = None
    if left is None:
        return None
    top = next((y for y in range(sh) if grey(shot, left + 4, y) >= 250), 0)
    return left, top


def fresh_score(tmp, score):
    """A home and a settings folder of their own and a copy of the score in `tmp`: the score's
    path and the environment to start the program with."""
    home = os.path.join(tmp, "home")
    hist = os.path.join(tmp, "settings")
    os.makedirs(home)
    os.makedirs(hist)
    pdf = os.path.join(tmp, "score.pdf")
    shutil.copy(score, pdf)
    return pdf, dict(os.environ, HOME=home, ZORV_HISTORY_DIR=hist)


def under_xvfb():
    """Starts this script again under a virtual X screen when there is no display; returns only
    when there is one (or exits 77 when xvfb-run is missing)."""
    if not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            print("xvfb-run is missing")
            sys.exit(77)
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24 -noreset", sys.executable] + sys.argv)


def main():
    under_xvfb()
    binary, score = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        pdf, env = fresh_score(tmp, score)
        app = subprocess.Popen([binary, pdf], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            shot = wait_for_page(tmp)
        finally:
            app.terminate()
            app.wait(timeout=20)
        ref_png = os.path.join(tmp, "ref.png")
        subprocess.run(["mutool", "draw", "-q", "-r", "72", "-o", ref_png, pdf, "1"], check=True)
        to_ppm(ref_png, os.path.join(tmp, "ref.ppm"))
        ref = read_ppm(os.path.join(tmp, "ref.ppm"))

    origin = page_origin(shot) if shot else None
    if origin is None:
        print("[FAIL] no page on the screen")
        return 1
    left, top = origin
    sw, sh, _ = shot
    w = min(ref[0], sw - left)
    # The window ends where the virtual screen's black begins below it.
    bottom = next((y for y in range(top, sh) if grey(shot, left + 4, y) == 0), sh)
    h = min(ref[1], bottom - top, 560)
    total = 0
    ink_ref = ink_shot = 0
    for y in range(h):
        for x in range(w):
            a = grey(shot, left + x, top + y)
            b = grey(ref, x, y)
            total += abs(a - b)
            ink_shot += a < 128
            ink_ref += b < 128
    mean = total / (w * h)
    print(f"page at ({left}, {top}), {w} x {h} compared; mean grey difference {mean:.2f}; "
          f"ink pixels {ink_shot} on screen, {ink_ref} in mutool's")
    ok = ink_ref > 500 and mean < 6.0 and 0.75 * ink_ref <= ink_shot <= 1.25 * ink_ref
    print("[ ok ]" if ok else "[FAIL]", "the window shows the page as mutool draws it")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
