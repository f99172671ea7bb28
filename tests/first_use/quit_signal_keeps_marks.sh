#!/usr/bin/env bash
# A quit signal while the marks cannot be saved, in the real window under a virtual X screen: a
# stroke is drawn on a score whose sidecar cannot be written (a folder stands where the file
# goes, which no rename replaces, whoever runs the test), the program is sent SIGTERM and ends
# within seconds with status 0, its marks kept in a recovery file in the settings folder; the
# next start of the score offers them, and restoring them saves them once the sidecar can be
# written again.
# Usage: quit_signal_keeps_marks.sh TESSALINE_BINARY SCORE_PDF
set -euo pipefail

source "$(dirname "$0")/window_script.sh" "$@"

mkdir -p "$tmp/home" "$tmp/settings" "$tmp/runtime" "$tmp/scores/score.zorv"
chmod 700 "$tmp/runtime"
returning_user_settings "$tmp/settings"
touch "$tmp/scores/score.zorv/in-the-way"
cp "$score" "$tmp/scores/score.pdf"
start() {
  HOME="$tmp/home" ZORV_HISTORY_DIR="$tmp/settings" XDG_RUNTIME_DIR="$tmp/runtime" LIBGL_ALWAYS_SOFTWARE=1 \
    "$binary" "$tmp/scores/score.pdf" > "$tmp/$1.log" 2>&1 &
  app=$!
}
fail() {
  echo "[FAIL] $1"
  for log in "$tmp"/*.log; do echo "--- $log"; tail -20 "$log"; done
  exit 1
}

# --- The first start: a stroke, then SIGTERM ----------------------------------------------------
start first
TESSALINE_TMP="$tmp" python3 - "$here/../../client/tests" << 'PY' || fail "no stroke drawn"
import os, subprocess, sys, time
sys.path.insert(0, sys.argv[1])
from frame_screen_check import page_origin, wait_for_page, grey, screenshot  # noqa: E402
tmp = os.environ["TESSALINE_TMP"]
def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)
first = wait_for_page(tmp)
if not first or page_origin(first) is None:
    sys.exit("no page on the screen")
ox, oy = page_origin(first)
xdotool("mousemove", ox + 150, oy + 250)
time.sleep(0.3)
xdotool("key", "p")
time.sleep(1.0)
before = screenshot(tmp)
xdotool("mousedown", "1")
for i in range(1, 13):
    xdotool("mousemove", ox + 150 + 12 * i, oy + 250 + 8 * i)
    time.sleep(0.05)
xdotool("mouseup", "1")
xdotool("mousemove", 1200, 700)
# The screen is read until the stroke shows (a loaded machine draws it late).
deadline = time.monotonic() + 20
while True:
    after = screenshot(tmp)
    changed = sum(1 for y in range(oy + 240, oy + 360) for x in range(ox + 140, ox + 310)
                  if abs(grey(before, x, y) - grey(after, x, y)) > 60)
    if changed >= 80 or time.monotonic() > deadline:
        break
    time.sleep(0.3)
print(f"the stroke changed {changed} pixels")
sys.exit(0 if changed >= 80 else 1)
PY
sent=$(date +%s.%N)
kill -TERM "$app"
status=0
wait "$app" || status=$?
ended=$(date +%s.%N)
app=""
took=$(python3 -c "print(f'{$ended - $sent:.2f}')")
echo "SIGTERM: status $status after $took s"
[ "$status" = 0 ] || fail "the program ended with status $status on SIGTERM"
# The loop takes the signal within a second; the bound leaves room for a loaded machine (0.4 s
# alone, 0.7 s on two processors running other tests) and still tells a program that hangs.
python3 -c "import sys; sys.exit(0 if $took < 3.0 else 1)" || fail "the quit signal took $took s"
kept=$(ls "$tmp/settings/recovered/"*.zorv 2> /dev/null | head -1)
[ -n "$kept" ] || fail "no recovery file in the settings folder"
grep -q "the marks that could not be saved are kept in $kept" "$tmp/first.log" || fail "the program did not say where the marks went"
echo "[ ok ] SIGTERM kept the unsaved marks in $kept ($(stat -c %s "$kept") bytes)"

# --- The next start of the score offers them; restored, they are saved beside it ----------------
rm -r "$tmp/scores/score.zorv"
start second
TESSALINE_TMP="$tmp" TESSALINE_KEPT="$kept" python3 - "$here/../../client/tests" << 'PY' || fail "the marks were not offered"
import os, subprocess, sys, time
sys.path.insert(0, sys.argv[1])
from frame_screen_check import wait_for_page  # noqa: E402
tmp = os.environ["TESSALINE_TMP"]
deadline = time.monotonic() + 30
while time.monotonic() < deadline:
    if "marks kept from an earlier session are offered" in open(os.path.join(tmp, "second.log")).read():
        break
    time.sleep(0.2)
else:
    sys.exit("no offer in the log")
from frame_screen_check import read_ppm, to_ppm  # noqa: E402


def restore_button():
    """The box of the offer's first button, "Restore Marks", on the screen now, or None: the one
    filled with the theme's amber in the middle of the window (the toolbar's round add key, at its
    left edge, is amber too)."""
    shot = os.path.join(tmp, "offer.png")
    subprocess.run(["import", "-window", "root", shot], check=True)
    to_ppm(shot, shot[:-4] + ".ppm")
    w, h, px = read_ppm(shot[:-4] + ".ppm")
    xs, ys = [], []
    for y in range(h // 5, h):
        for x in range(w // 6, w):
            o = (y * w + x) * 3
            r, g, b = px[o], px[o + 1], px[o + 2]
            if abs(r - 176) <= 12 and abs(g - 110) <= 12 and abs(b - 36) <= 12:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if len(xs) >= 200 else None


# The log tells of the offer before its window is drawn: the screen is read until it shows.
deadline = time.monotonic() + 30
while (button := restore_button()) is None and time.monotonic() < deadline:
    time.sleep(0.3)
if button is None:
    sys.exit("no Restore Marks button on the screen")
subprocess.run(["xdotool", "mousemove", str((button[0] + button[2]) // 2), str((button[1] + button[3]) // 2)],
               check=True)
time.sleep(0.3)
subprocess.run(["xdotool", "click", "1"], check=True)
# Restoring saves the marks beside the score at once and lets the recovery file go: the quit
# signal is sent once both happened.
sidecar = os.path.join(tmp, "scores", "score.zorv")
deadline = time.monotonic() + 30
while not (os.path.isfile(sidecar) and not os.path.exists(os.environ["TESSALINE_KEPT"])):
    if time.monotonic() > deadline:
        sys.exit("the restored marks were not saved")
    time.sleep(0.2)
subprocess.run(["import", "-window", "root", os.path.join(tmp, "restored.png")], check=True)
PY
echo "[ ok ] the next start offered the kept marks"
kill -TERM "$app"
status=0
wait "$app" || status=$?
app=""
[ "$status" = 0 ] || fail "the second start ended with status $status on SIGTERM"
[ -f "$tmp/scores/score.zorv" ] || fail "the restored marks were not saved beside the score"
[ ! -e "$kept" ] || fail "the recovery file is still there after the marks were restored"
echo "[ ok ] the restored marks were saved beside the score ($(stat -c %s "$tmp/scores/score.zorv") bytes) and the recovery file went"
