#!/usr/bin/env python3
"""The window shows the open score's page: Tessaline is started on a score under a virtual X
screen, the screen is read back, and the page's area is compared with MuPDF's `mutool draw` of
the same page at the same scale (one pixel per point at zoom 1), grey level by grey level and
channel by channel.

Usage: frame_screen_check.py TESSALINE_BINARY SCORE_PDF|--coloured [--zoom]
(--coloured: a page of coloured bars made here, whose red and blue must not trade places;
--zoom: then a step zoomed in, against mutool's page at that scale)
Run without a display it starts itself again under xvfb-run."""
import contextlib
import operator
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


def grey_rows(img):
    """The picture's grey levels (as grey() weighs them), a list for each row: the comparisons
    below take whole rows at once, through builtins that run at the speed of C."""
    w, h, px = img
    levels = list(map(lambda r, g, b: (r * 30 + g * 59 + b * 11) // 100, px[0:w * h * 3:3], px[1:w * h * 3:3],
                      px[2:w * h * 3:3]))
    return [levels[y * w:(y + 1) * w] for y in range(h)]


def row_difference(a, b):
    """The sum of the absolute differences of two equally long rows of grey levels."""
    return sum(map(abs, map(operator.sub, a, b)))


def coloured_pdf(path):
    """Writes a one-page PDF of bars in pure and mixed colours over white, with black rules
    between them (the page's first rows, which the check reads for ink, hold bars)."""
    colours = [(1, 0, 0), (0, 0.6, 0), (0, 0, 1), (0.9, 0.5, 0), (0.5, 0, 0.7), (0, 0.5, 0.6)]
    ops = [f"{r} {g} {b} rg {40 + 85 * i} 700 70 60 re f" for i, (r, g, b) in enumerate(colours)]
    ops += [f"0 0 0 rg 40 {600 - 8 * k} 515 1 re f" for k in range(5)]
    for i, (r, g, b) in enumerate(colours):
        ops.append(f"{b} {r} {g} rg {60 + 80 * i} 200 50 {100 + 20 * i} re f")
        ops.append(f"0 0 0 rg {70 + 80 * i} 120 30 2 re f")
    content = "\n".join(ops).encode()
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << >> >>",
               b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream"]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def channel_difference(shot, ref, left, top, x0, y0, w, h):
    """The mean absolute difference of the red, green and blue bytes of the screen's page placed
    at (left, top) and mutool's, over the part compared."""
    sw, _, spx = shot
    rw, _, rpx = ref
    total = 0
    for y in range(y0, y0 + h):
        a = ((top + y) * sw + left + x0) * 3
        b = (y * rw + x0) * 3
        total += sum(map(abs, map(operator.sub, spx[a:a + 3 * w], rpx[b:b + 3 * w])))
    return total / (3 * w * h)


def to_ppm(src, dst):
    subprocess.run(["convert", src, dst], check=True)


def screenshot(tmp):
    png = os.path.join(tmp, "shot.png")
    subprocess.run(["import", "-window", "root", png], check=True)
    to_ppm(png, os.path.join(tmp, "shot.ppm"))
    return read_ppm(os.path.join(tmp, "shot.ppm"))


def wait_for_page(tmp, seconds=30):
    """Reads the screen until the page's ink shows and two readings a second apart agree, so that
    nothing is still being drawn; the last reading (or None). The screen before the window is
    mapped is black throughout, which is dark but no page: a slow start (a sanitizer build) is
    waited for until the page's white shows as well."""
    deadline = time.monotonic() + seconds
    shot = None
    while time.monotonic() < deadline:
        if shot is not None:
            time.sleep(1)
        previous, shot = shot, screenshot(tmp)
        inked = sum(1 for x in range(0, shot[0], 2) for y in range(0, 120, 2) if grey(shot, x, y) < 80) > 50
        if inked and previous is not None and previous[2] == shot[2] and page_origin(shot) is not None:
            return shot
    return shot


def screen_area(left, top, width, height):
    """The screen's pixels in a rectangle, read straight from the X server (the raw bytes of a
    PPM picture: equal bytes, equal pictures)."""
    return subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}", "+repage",
                           "ppm:-"], check=True, capture_output=True).stdout


def wait_for_change(area, before, seconds=20):
    """Reads the screen's `area` (left, top, width, height) until it differs from `before` and two
    readings a fifth of a second apart agree, so that what changed it has been drawn; the last
    reading, and whether it settled in time."""
    deadline = time.monotonic() + seconds
    shot = None
    while time.monotonic() < deadline:
        previous, shot = shot, screen_area(*area)
        if shot != before and shot == previous:
            return shot, True
        time.sleep(0.2)
    return shot, False


def settle(area, seconds=5):
    """Reads the screen's `area` until two readings a fifth of a second apart agree; the last."""
    deadline = time.monotonic() + seconds
    shot = screen_area(*area)
    while time.monotonic() < deadline:
        time.sleep(0.2)
        previous, shot = shot, screen_area(*area)
        if shot == previous:
            break
    return shot


def click_and_wait(area, x, y, seconds=20):
    """Moves the pointer to (x, y), lets what hovering there draws settle, clicks, and waits for
    the click to change the screen's `area`; whether it did in time."""
    subprocess.run(["xdotool", "mousemove", str(x), str(y)], check=True)
    before = settle(area)
    subprocess.run(["xdotool", "click", "1"], check=True)
    return wait_for_change(area, before, seconds)[1]


def page_origin(shot):
    """The page's top-left corner: where the longest white run of any row below the bars begins
    (a row between two systems is white from the page's left edge to its right one; floating
    keys beside the page have white glyphs of their own, but short), then the first white row of
    the middle of that run; None without a page."""
    sw, sh, _ = shot
    left, best = None, 0
    for row in range(100, sh, 2):
        start = None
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
    middle = left + best // 2
    top = next((y for y in range(sh) if grey(shot, middle, y) >= 250), 0)
    return left, top


def fresh_score(tmp, score):
    """A home, a settings and a runtime folder of their own and a copy of the score in `tmp`: the
    score's path and the environment to start the program with. The program's temporary and
    runtime folders are in `tmp` too (without a runtime folder the sound library and the
    hand-over socket make folders in the machine's temporary one), so that nothing outlives it.
    The settings are a returning user's (see below)."""
    home = os.path.join(tmp, "home")
    hist = os.path.join(tmp, "settings")
    runtime = os.path.join(tmp, "runtime")
    os.makedirs(home)
    os.makedirs(hist)
    os.makedirs(runtime, mode=0o700)
    # A returning user's settings: the first run's question of what the user plays was answered
    # before, so its screen does not come up over the score.
    defaults = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "history", "default.json")
    with open(defaults) as f:
        settings = f.read()
    seen = settings.replace('"instrument_onboarding_seen": false', '"instrument_onboarding_seen": true')
    if seen == settings:
        raise RuntimeError("the returning user's settings could not be made from " + defaults)
    with open(os.path.join(hist, "history.json"), "w") as f:
        f.write(seen)
    pdf = os.path.join(tmp, "score.pdf")
    shutil.copy(score, pdf)
    env = dict(os.environ, HOME=home, ZORV_HISTORY_DIR=hist, XDG_RUNTIME_DIR=runtime, TMPDIR=tmp)
    # The program reaches no service's host from a test: what it asks at start (the account
    # service, the update check) goes to the discard address on loopback.
    env.setdefault("AUTH_SERVER_URL", "http://127.0.0.1:9")
    env.setdefault("CRDT_UPDATE_CHECK_URL", "http://127.0.0.1:9/api/client/version")
    return pdf, env


def under_xvfb():
    """Starts this script again under a virtual X screen when there is no display; returns only
    when there is one (or exits 77 when xvfb-run is missing)."""
    if not os.environ.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            print("xvfb-run is missing")
            sys.exit(77)
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24 -noreset", sys.executable] + sys.argv)


def window_check_arguments():
    """Under a virtual X screen with xdotool at hand, the program and the score a window check was
    given on its command line; None when xdotool is missing (the check is then skipped, 77)."""
    under_xvfb()
    if not shutil.which("xdotool"):
        print("xdotool is missing")
        return None
    return sys.argv[1], sys.argv[2]


@contextlib.contextmanager
def running_on_fresh_score(binary, score):
    """The program started on a copy of the score in a fresh folder (see fresh_score), as the
    folder and the process; ended when the block ends, killed when it will not end."""
    with tempfile.TemporaryDirectory() as tmp:
        pdf, env = fresh_score(tmp, score)
        app = subprocess.Popen([binary, pdf], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            yield tmp, app
        finally:
            app.terminate()
            try:
                app.wait(timeout=20)
            except subprocess.TimeoutExpired:
                app.kill()
                app.wait(timeout=20)


def compare(shot, ref, origin):
    """Where mutool's page `ref` matches the screen `shot` best near the page's corner `origin`
    found on it: the placing (left, top), the width and height compared, their mean grey
    difference, and the ink pixels (darker than mid-grey) of each."""
    sw, sh, _ = shot
    screen, page = grey_rows(shot), grey_rows(ref)
    # The part of the page no bar or key floats over: below the tip bar, right of the toolbox, in
    # the window (which is smaller than the screen).
    x0, y0 = 20, 45

    def height(left, top):
        # The window ends where the virtual screen's black begins below it.
        bottom = next((y for y in range(top, sh) if screen[y][left + 4] == 0), sh)
        return min(ref[1], bottom - top, 515) - y0

    def difference(left, top, step):
        w = min(ref[0], sw - left) - x0
        h = height(left, top)
        if w < 100 or h < 100:
            return None
        rows = range(y0, y0 + h, step)
        total = sum(row_difference(screen[top + y][left + x0:left + x0 + w:step], page[y][x0:x0 + w:step])
                    for y in rows)
        return total / (len(rows) * len(range(0, w, step)))

    # The corner found from the screen's white (the floating keys beside the page can move it to
    # the right), then the placing near it that matches best: coarsely, then pixel by pixel.
    def best(left, top, xs, ys, step):
        tried = [(difference(left + dx, top + dy, step), left + dx, top + dy) for dx in xs for dy in ys
                 if left + dx >= 0 and top + dy >= 0]
        return min(t for t in tried if t[0] is not None)[1:]

    left, top = best(*origin, range(-40, 25), range(-10, 11), 6)
    left, top = best(left, top, range(-3, 4), range(-3, 4), 2)
    w = min(ref[0], sw - left) - x0
    h = height(left, top)
    total = 0
    ink_ref = ink_shot = 0
    dark = (128).__gt__
    for y in range(y0, y0 + h):
        a = screen[top + y][left + x0:left + x0 + w]
        b = page[y][x0:x0 + w]
        total += row_difference(a, b)
        ink_shot += sum(map(dark, a))
        ink_ref += sum(map(dark, b))
    return left, top, w, h, total / (w * h), ink_shot, ink_ref, channel_difference(shot, ref, left, top, x0, y0, w, h)


def mutool_page(tmp, pdf, dpi):
    """mutool's drawing of the score's first page at `dpi`."""
    png, ppm = os.path.join(tmp, "ref.png"), os.path.join(tmp, "ref.ppm")
    subprocess.run(["mutool", "draw", "-q", "-r", str(dpi), "-o", png, pdf, "1"], check=True)
    to_ppm(png, ppm)
    return read_ppm(ppm)


def shown_as(tmp, ref):
    """The screen once it shows mutool's page `ref` (within a grey level on average), or as it
    is after 20 s."""
    deadline = time.monotonic() + 20
    while True:
        time.sleep(0.5)
        shot = screenshot(tmp)
        origin = page_origin(shot)
        if (origin and compare(shot, ref, origin)[4] < 1.0) or time.monotonic() > deadline:
            return shot


def check(shot, ref, what):
    """Whether the screen `shot` shows mutool's page `ref` pixel for pixel, printed."""
    origin = page_origin(shot) if shot else None
    if origin is None:
        print(f"[FAIL] no page on the screen {what}")
        return False
    left, top, w, h, mean, ink_shot, ink_ref, channels = compare(shot, ref, origin)
    print(f"{what}: page at ({left}, {top}), {w} x {h} compared; mean grey difference {mean:.2f} "
          f"({100 * mean / 255:.2f} %), of the colour channels {channels:.2f}; ink pixels {ink_shot} on screen, "
          f"{ink_ref} in mutool's")
    # Shown pixel for pixel, the page is mutool's to within a grey level on average, and its thin
    # lines keep their ink (an image shrunk on the screen draws them thinner and greyer; a page
    # whose size is not whole points is drawn a fraction of a pixel smaller, which moves where its
    # lines fall between pixels, so there may be more ink, not less). Each colour channel is as
    # close (red and blue trading places would differ by about 80 on a coloured page).
    ok = ink_ref > 500 and mean < 1.0 and channels < 1.5 and 0.95 * ink_ref <= ink_shot <= 1.5 * ink_ref
    print("[ ok ]" if ok else "[FAIL]", f"the window shows the page as mutool draws it {what}")
    return ok


def main():
    under_xvfb()
    binary, score = sys.argv[1], sys.argv[2]
    zoom = "--zoom" in sys.argv[3:]
    with tempfile.TemporaryDirectory() as tmp:
        if score == "--coloured":
            score = os.path.join(tmp, "coloured.pdf")
            coloured_pdf(score)
        pdf, env = fresh_score(tmp, score)
        app = subprocess.Popen([binary, pdf], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            shot = wait_for_page(tmp)
            # A score opens fitted to the window's width; the zoom key's reset brings it to 100 %,
            # one pixel a point, where mutool's page is drawn.
            window = subprocess.run(["xdotool", "search", "--sync", "--pid", str(app.pid), "--name", "."],
                                    check=True, capture_output=True, text=True).stdout.split()[0]
            subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
            subprocess.run(["xdotool", "key", "ctrl+0"], check=True)
            ref = mutool_page(tmp, pdf, 72)
            shot = shown_as(tmp, ref)
            ok = check(shot, ref, "at 100 %")
            if ok and zoom:
                # Zoomed in a step, the page is drawn again at 120 % and shown as mutool draws it
                # at that scale: not the earlier image enlarged, and where the board puts it.
                # Wide enough for the larger page to stand clear of the toolbox and the window's edge.
                subprocess.run(["xdotool", "windowsize", "--sync", window, "1200", "780"], check=True)
                settle((0, 0, shot[0], shot[1]))
                subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
                subprocess.run(["xdotool", "key", "ctrl+equal"], check=True)
                ref = mutool_page(tmp, pdf, 72 * 1.2)
                shot = shown_as(tmp, ref)
                ok = check(shot, ref, "at 120 %")
        finally:
            app.terminate()
            app.wait(timeout=20)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
