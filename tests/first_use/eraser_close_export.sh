#!/usr/bin/env bash
# What a first-time user does, in the real program on a virtual X screen, driven with xdotool:
# opens a score, picks the eraser and erases over the page, hands a second score to the running
# window from a second start, erases there, closes it with the window's close button (the
# program must live on through all of it); then places two fingerings, exports
# the annotated PDF through the File menu and the file dialog, and checks that poppler's and
# MuPDF's pictures of the export both show the marks where the picture of the score had none.
#
# Usage: eraser_close_export.sh PROGRAM
set -euo pipefail

program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/returning_user.sh"
for tool in Xvfb xdotool import compare pdftoppm mutool python3 zenity; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps installs it)"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ "${keep:-0}" = 1 ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  keep=1
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failed.png" 2>/dev/null || true
  echo "--- program's output"; cat "$work/first.log" 2>/dev/null || true
  exit 1
}

mkdir -p "$work/home" "$work/settings" "$work/runtime" "$work/docs"
chmod 700 "$work/runtime"
python3 "$here/make_score.py" "$work/docs/first.pdf" 2 "First score"
python3 "$here/make_score.py" "$work/docs/other.pdf" 2 "Other score"

# A display of its own, on a number of its own (the low ones are those other programs assume,
# and their clients would come to ours): Xvfb writes the number once it listens, or ends when
# another server holds it. -noreset: a server that resets itself when a client leaves drops a
# connection being made meanwhile (the program's first start failed to open the display now
# and then on a loaded machine).
start_xvfb() {
  local n
  for k in $(seq 0 9); do
    n=$((100 + ($$ * 7 + k * 131) % 800))
    [ -e "/tmp/.X$n-lock" ] && continue
    : >"$work/display"
    exec 3>"$work/display"
    Xvfb ":$n" -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 100); do
      [ -s "$work/display" ] && return 0
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  return 1
}
start_xvfb || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"
returning_user_settings "$work/settings"
export HOME="$work/home" ZORV_HISTORY_DIR="$work/settings" XDG_RUNTIME_DIR="$work/runtime" LIBGL_ALWAYS_SOFTWARE=1
# What the program, the dialog and the tools keep for a while goes into the test's own folder.
export TMPDIR="$work"
# The dialog keeps its settings in memory: no settings service runs here.
export GSETTINGS_BACKEND=memory

alive() { kill -0 "$app_pid" 2>/dev/null || fail "the program ended ($1)"; }
# Waits until a visible window has exactly this title.
wait_title() {
  for _ in $(seq 150); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
    alive "waiting for the window \"$1\""
    sleep 0.2
  done
  fail "no window titled \"$1\""
}
drag() {  # x0 y0 x1 y1
  xdotool mousemove "$1" "$2" mousedown 1
  for k in 1 2 3 4 5 6; do
    xdotool mousemove $(($1 + ($3 - $1) * k / 6)) $(($2 + ($4 - $2) * k / 6))
    sleep 0.05
  done
  xdotool mouseup 1
}
focus_app() { xdotool windowfocus --sync "$(xdotool search --onlyvisible --name 'Tessaline$' | head -1)"; }
# What the script waits for is on the screen, never a time: a loaded machine draws late.
# A sum of the screen's pixels in an area (WxH+X+Y).
area_sum() { import -window root -crop "$1" +repage ppm:- 2>/dev/null | md5sum | cut -d' ' -f1; }
# Reads the area until two readings a fifth of a second apart agree; their sum.
settled_sum() {
  local previous="" now
  for _ in $(seq 100); do
    now=$(area_sum "$1")
    [ "$now" = "$previous" ] && { echo "$now"; return 0; }
    previous=$now
    sleep 0.2
  done
  echo "$now"
}
# Waits until the area differs from the sum `before` and has stopped changing, and the command
# SHOWN (when given) succeeds: what changed it is drawn. WHAT names it for the failure.
wait_change() {  # area before what [shown...]
  local area=$1 before=$2 what=$3 previous="" now
  shift 3
  for _ in $(seq 150); do
    now=$(area_sum "$area")
    [ "$now" != "$before" ] && [ "$now" = "$previous" ] && { [ $# = 0 ] || "$@"; } && return 0
    previous=$now
    alive "waiting for $what"
    sleep 0.2
  done
  fail "$what did not show"
}
# The grey level of the screen's pixel at (x, y).
grey_at() { import -window root -crop "1x1+$1+$2" +repage -depth 8 gray:- 2>/dev/null | od -An -tu1 | tr -d ' '; }
# Waits until the page of the score is drawn: a column across it crosses the lines of its
# staves (grey on white; the wood, the start page and the page not yet drawn cross none).
wait_page() {
  local lines
  for _ in $(seq 150); do
    lines=$(import -window root -crop 1x420+400+160 +repage -depth 8 gray:- 2>/dev/null |
      python3 -c 'import sys; d = sys.stdin.buffer.read(); print(sum(1 for a, b in zip(d, d[1:]) if a >= 200 > b))')
    [ "${lines:-0}" -ge 10 ] && return 0
    alive "waiting for the page"
    sleep 0.2
  done
  fail "the page of the score was not drawn"
}

cd "$work"
"$program" docs/first.pdf >first.log 2>&1 &
app_pid=$!
wait_title "first.pdf - Tessaline"
wait_page
focus_app

# The window is 800 × 600 at the top left; the page's top left corner at (87, 32) at 100 %.
xdotool mousemove 400 250 click 1
xdotool key e
sleep 0.3
drag 300 200 420 320
sleep 0.5
alive "erasing over the first score"

# A second start hands its score over to the window already running and ends.
"$program" docs/other.pdf >second.log 2>&1 || fail "the second start failed: $(cat second.log)"
wait_title "other.pdf - Tessaline"
sleep 1
drag 300 200 420 320
sleep 0.5
alive "erasing over the score handed over"

# The window's close button at the top right goes back to the start page.
xdotool mousemove 778 16 click 1
wait_title "Tessaline"
sleep 1
alive "closing the score with the eraser in hand"
import -window root closed.png

# Marks to export: two fingerings (F), each a click on the page, which opens the fingering dial
# there, then a click above it, which picks the upper slice (P) for the first click's point.
"$program" docs/first.pdf >third.log 2>&1 || fail "the third start failed: $(cat third.log)"
wait_title "first.pdf - Tessaline"
# The fingerings are placed on the page: it must be there (the start page was shown before).
wait_page
focus_app
xdotool mousemove 500 360 key f
sleep 0.3
xdotool click 1
sleep 0.3
xdotool mousemove 500 320 click 1
sleep 0.3
xdotool mousemove 300 480 click 1
sleep 0.3
xdotool mousemove 300 440 click 1
sleep 0.5
import -window root marked.png

# File, Export to PDF: the save dialog opens beside the window, which goes on drawing. The row
# is clicked once the menu is drawn under the bar.
menu_area=280x360+0+20
xdotool mousemove 22 12
before=$(settled_sum "$menu_area")
xdotool click 1
# Open, the menu covers the page's white between its title and its first staff.
menu_over_page() { [ "$(grey_at 200 240)" -lt 252 ]; }
wait_change "$menu_area" "$before" "the File menu" menu_over_page
xdotool mousemove 82 288 click 1
dialog=""
for _ in $(seq 100); do
  dialog=$(xdotool search --onlyvisible --name '^zenity$' 2>/dev/null | tail -1 || true)
  [ -n "$dialog" ] && break
  sleep 0.2
done
[ -n "$dialog" ] || fail "the export's file dialog did not open"
alive "the file dialog open"
xdotool windowfocus --sync "$dialog"
# Typed into once it is drawn and has stopped changing (it lists the folder as it opens).
eval "$(xdotool getwindowgeometry --shell "$dialog")"
settled_sum "${WIDTH}x${HEIGHT}+${X}+${Y}" >/dev/null
# The dialog proposes the score's own name with its base selected: the whole name is replaced.
xdotool key ctrl+a
xdotool type --delay 10 "$work/exported.pdf"
sleep 0.5
xdotool key Return
for _ in $(seq 100); do [ -s exported.pdf ] && break; sleep 0.2; done
[ -s exported.pdf ] || fail "nothing was exported"
sleep 1
alive "exporting"

# Both readers draw the export and the score itself at one pixel a point: the marks are the
# pixels that changed, and each reader must find them where the other does.
pdftoppm -r 72 -f 1 -l 1 -singlefile docs/first.pdf poppler-score 2>poppler.err
pdftoppm -r 72 -f 1 -l 1 -singlefile exported.pdf poppler-export 2>>poppler.err
if grep -q . poppler.err; then fail "poppler complained: $(cat poppler.err)"; fi
mutool draw -q -r 72 -c rgb -o mupdf-score.ppm docs/first.pdf 1 2>/dev/null
mutool draw -q -r 72 -c rgb -o mupdf-export.ppm exported.pdf 1 2>/dev/null
# (compare's status is 1 when the pictures differ, which is what is looked for.)
changed() {  # pixels that differ by more than a fifth of the range
  { compare -metric AE -fuzz 20% "$1" "$2" null: 2>&1 || true; } | cut -d' ' -f1
}
# The box around the changed pixels, as WxH+X+Y.
changed_box() {
  { compare -fuzz 20% -highlight-color black -lowlight-color white -compose src "$1" "$2" png:- 2>/dev/null || true; } |
    convert png:- -negate -format '%@' info:
}
poppler=$(changed poppler-score.ppm poppler-export.ppm)
mupdf=$(changed mupdf-score.ppm mupdf-export.ppm)
echo "changed pixels: poppler $poppler, MuPDF $mupdf"
[ "$mupdf" -ge 40 ] || fail "MuPDF draws no marks in the export ($mupdf pixels)"
[ "$poppler" -ge $((mupdf / 2)) ] || fail "poppler draws fewer marks than MuPDF ($poppler against $mupdf pixels)"
box_p=$(changed_box poppler-score.ppm poppler-export.ppm)
box_m=$(changed_box mupdf-score.ppm mupdf-export.ppm)
echo "marks' box: poppler $box_p, MuPDF $box_m"
python3 - "$box_p" "$box_m" <<'PY' || fail "the readers draw the marks in different places"
import re, sys
p, m = ([int(v) for v in re.split(r"[x+]", b)] for b in sys.argv[1:3])
# The same box within a few points on each side (the readers' antialiasing differs).
sys.exit(0 if all(abs(a - b) <= 4 for a, b in zip(p, m)) else 1)
PY
# Two marks, apart: the box spans both points' distance (200 points across, 120 down).
python3 - "$box_m" <<'PY' || fail "not every mark was drawn"
import re, sys
w, h, x, y = (int(v) for v in re.split(r"[x+]", sys.argv[1]))
sys.exit(0 if w >= 150 and h >= 90 else 1)
PY

kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
echo "PASS"
