#!/usr/bin/env bash
# What a first-time user does with the keyboard and the pen, in the real window under a virtual X
# screen: forty characters typed quickly into the search field all show after the last key with
# no other event (pictures taken after it reach the settled text, and a pointer move adds
# nothing), and a stroke started on the tip bar, where the bar has no control, is drawn on the
# page beneath it.
#
# Usage: typing_and_strokes.sh TESSALINE_BINARY SCORE_PDF
# Run without a display it starts itself again under xvfb-run. Exits 77 when a tool is missing.
set -euo pipefail

source "$(dirname "$0")/window_script.sh" "$@"

mkdir -p "$tmp/home" "$tmp/settings"
returning_user_settings "$tmp/settings"
cp "$score" "$tmp/score.pdf"
HOME="$tmp/home" ZORV_HISTORY_DIR="$tmp/settings" "$binary" "$tmp/score.pdf" > "$tmp/app.log" 2>&1 &
app=$!

TESSALINE_TMP="$tmp" python3 - "$here/../../client/tests" << 'PY'
import os
import subprocess
import sys
import time

sys.path.insert(0, sys.argv[1])
from frame_screen_check import page_origin, read_ppm, to_ppm, wait_for_page  # noqa: E402

tmp = os.environ["TESSALINE_TMP"]


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def shot(name):
    png = os.path.join(tmp, name + ".png")
    subprocess.run(["import", "-window", "root", png], check=True)
    ppm = os.path.join(tmp, name + ".ppm")
    to_ppm(png, ppm)
    return read_ppm(ppm)


def rgb(img, x, y):
    w, _, px = img
    o = (y * w + x) * 3
    return px[o], px[o + 1], px[o + 2]


def grey(img, x, y):
    r, g, b = rgb(img, x, y)
    return (r * 30 + g * 59 + b * 11) // 100


def pixels_of(img, colour, y):
    """The columns of row `y` whose pixel is exactly `colour`, left to right. The row's bytes are
    searched for the colour's three (a match must start on a pixel's first byte), which is about
    sixty times quicker than reading the row pixel by pixel: the test runs alone, so its own time
    is time no other test has."""
    w, _, px = img
    row = px[y * w * 3:(y + 1) * w * 3]
    c = bytes(colour)
    xs = []
    i = row.find(c)
    while i != -1:
        if i % 3 == 0:
            xs.append(i // 3)
        i = row.find(c, i + 1)
    return xs


def bar_of(img, colour, y_limit, min_count=150, keep_count=20):
    """The box of the first band of rows above `y_limit` filled with exactly `colour`: it starts
    at a row holding at least `min_count` such pixels and goes on while rows hold `keep_count`
    (a row through a line of the bar's text still shows the fill between and around its words),
    or None."""
    w, h, _ = img
    rows = []
    for y in range(min(h, y_limit)):
        xs = pixels_of(img, colour, y)
        if len(xs) >= (keep_count if rows else min_count):
            rows.append((y, xs[0], xs[-1]))
        elif rows:
            break
    if not rows:
        return None
    return (min(r[1] for r in rows), rows[0][0], max(r[2] for r in rows), rows[-1][0])


failed = False

first = wait_for_page(tmp)
if not first or page_origin(first) is None:
    print("[FAIL] no page on the screen")
    sys.exit(1)

# --- Typing: forty characters, 12 ms apart, into the search field -------------------------------
FIELD_OUTLINE = (0x94, 0x55, 0x17)  # the focused field's selection outline (the accent) in the first theme


def runs_of(img, colour, y, least):
    """The runs of at least `least` touching pixels of exactly `colour` in row `y`, as (first, last)."""
    runs = []
    for x in pixels_of(img, colour, y):
        if runs and x == runs[-1][1] + 1:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return [(a, b) for a, b in runs if b - a + 1 >= least]


def field_box(img):
    """The straight part of the focused field's outline above the screen's 200th row: its top and
    bottom edges are the first and last rows with a long run of the accent (the accent colours
    many other things there, an icon, a toggle, a letter, the toolbox's glyphs; none of them a
    hundred pixels long)."""
    w, h, _ = img
    edges = [(y, run) for y in range(min(h, 200)) for run in runs_of(img, FIELD_OUTLINE, y, 100)]
    if len(edges) < 2:
        return None
    (top, (first, last)), bottom = edges[0], edges[-1][0]
    return first, top, last, bottom


def field_of(img):
    """The grey values inside the focused field's outline, or None when no field is focused."""
    box = field_box(img)
    if box is None:
        return None
    x0, y0, x1, y1 = box
    return [[grey(img, x, y) for x in range(x0 + 3, x1 - 3)] for y in range(y0 + 3, y1 - 3)]


def ink_of(field):
    return sum(1 for row in field for v in row if v < 128)


def same_field(a, b, blink):
    """Whether two fields show the same text; pixels the two settled pictures disagree on (the
    caret blinks) do not count."""
    if a is None or len(a) != len(b) or len(a[0]) != len(b[0]):
        return False
    differing = sum(1 for y in range(len(b)) for x in range(len(b[0]))
                    if abs(a[y][x] - b[y][x]) > 40 and abs(b[y][x] - blink[y][x]) <= 40)
    return differing <= 40


def top_shot(name):
    """A picture of the screen's top band only, which is quick to take."""
    png = os.path.join(tmp, name + ".png")
    subprocess.run(["import", "-window", "root", "-crop", "1280x200+0+0", "+repage", png], check=True)
    return png


def pictures_for(seconds):
    """Pictures of the screen's top taken one after another for `seconds`, each with the time it
    was read back (what it shows was on the screen by then); looked at afterwards, so that the
    pictures follow each other closely."""
    taken = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        png = top_shot(f"burst{len(taken)}")
        taken.append((time.monotonic(), png))
    fields = []
    for at, png in taken:
        ppm = png[:-4] + ".ppm"
        to_ppm(png, ppm)
        fields.append((at, field_of(read_ppm(ppm))))
    return fields


xdotool("key", "ctrl+f")
# The field, focused: on a loaded machine the first frames after the start can take a while.
empty = None
opened = time.monotonic() + 6.0
while empty is None and time.monotonic() < opened:
    time.sleep(0.25)
    empty = field_of(shot("empty"))
if empty is None:
    print("[FAIL] Ctrl+F shows no focused search field")
    sys.exit(1)
time.sleep(0.5)
empty = field_of(shot("empty"))
# How long one typed key takes to show: the frame that takes it, and the picture's own delay.
xdotool("type", "o")
sent = time.monotonic()
one_key = next((at - sent for at, f in pictures_for(3.0) if f is not None and ink_of(f) > ink_of(empty) + 10), None)
if empty is None or one_key is None:
    print("[FAIL] a key typed into the search field does not show")
    sys.exit(1)

typed = "andante con moto e sempre legato assai p"
assert len(typed) == 40
start = time.monotonic()
xdotool("type", "--delay", "12", typed)
typed_at = time.monotonic()
burst = pictures_for(3.0)
time.sleep(1.0)
settled = field_of(shot("settled"))
time.sleep(0.6)
blink = field_of(shot("settled_again"))
if settled is None or blink is None or ink_of(settled) < 150:
    print("[FAIL] the typed text does not show in the search field")
    sys.exit(1)
# A pointer move away from the field: a character still held back for the next event would show now.
xdotool("mousemove", 1200, 20)
time.sleep(0.6)
nudged = field_of(shot("nudged"))
shown = next((at - typed_at for at, f in burst if same_field(f, settled, blink)), None)
print(f"one key shows {one_key:.2f} s after it is typed; {len(typed)} keys typed in {typed_at - start:.2f} s "
      "show in full " + (f"{shown:.2f} s after the last" if shown is not None else "not within 3 s"))
# Every character shows without another event: the pictures taken after the last key reach the
# settled text on their own, and nothing more appears once the pointer moves.
if shown is None or not same_field(nudged, settled, blink):
    print("[FAIL] the field waited for another event to show the typed text")
    failed = True
else:
    print("[ ok ] every typed character shows after the last key without another event")

# --- A stroke started on the tip bar -------------------------------------------------------------
TIP_FILL = (0xF0, 0xE5, 0xD8)  # the tip bar's fill in the first theme
xdotool("key", "Escape")
time.sleep(0.5)
xdotool("mousemove", 400, 450)
time.sleep(0.3)
xdotool("key", "p")
time.sleep(1.0)
# The page is scrolled up until its top lies under the bars: a wheel step at a time, looked at
# once the scroll has eased out, as a busy machine draws the easing in fewer frames.
for steps in range(1, 9):
    xdotool("mousemove", 400, 450)
    time.sleep(0.2)
    xdotool("click", "5")
    time.sleep(0.6 if steps > 2 else 0.3)
    if steps < 3:
        continue
    xdotool("mousemove", 1200, 700)
    time.sleep(0.6)
    before = shot("before_stroke")
    tip = bar_of(before, TIP_FILL, 300)
    if tip is None:
        print("[FAIL] no tip bar on the screen")
        sys.exit(1)
    left, top, right, bottom = tip
    x0, y0 = (left + right) // 2, top  # the bar's top margin (its first filled row), above its text: no control there
    # Paper under the bar's middle: most of a small block there is white (a staff line or a
    # note may cross it; the wood around the page is dark throughout).
    block = [grey(before, x, y) for y in range(bottom + 4, bottom + 9) for x in range(x0 - 30, x0 + 31)]
    if sum(1 for v in block if v >= 245) * 3 >= len(block) * 2:
        break
else:
    print(f"[FAIL] the page does not lie under the tip bar at ({x0}, {bottom + 6}) after {steps} wheel steps")
    sys.exit(1)
xdotool("mousemove", x0, y0)
time.sleep(0.3)
xdotool("mousedown", "1")
for i in range(1, 13):
    xdotool("mousemove", x0 + 12 * i, y0 + 10 * i)
    time.sleep(0.05)
xdotool("mouseup", "1")
xdotool("mousemove", 1200, 700)
# The screen is read until the stroke shows (a loaded machine draws it late), for a while.
deadline = time.monotonic() + 20
while True:
    after = shot("after_stroke")
    changed = sum(1 for y in range(bottom + 4, y0 + 121) for x in range(x0, x0 + 145)
                  if abs(grey(before, x, y) - grey(after, x, y)) > 60)
    if changed >= 80 or time.monotonic() > deadline:
        break
    time.sleep(0.3)
print(f"stroke from ({x0}, {y0}) on the tip bar ({left}, {top})-({right}, {bottom}): {changed} pixels "
      f"changed below the bar")
if changed < 80:
    print("[FAIL] the stroke started on the tip bar is not drawn")
    failed = True
else:
    print("[ ok ] the stroke started on the tip bar is drawn")
sys.exit(1 if failed else 0)
PY
