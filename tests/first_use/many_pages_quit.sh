#!/usr/bin/env bash
# A score of 200,000 page references (1.2 MB, one page object named again and again) in the real
# window under a virtual X screen: its first page shows, the window answers, and SIGTERM ends the
# program within a second with status 0 (reading the pages' sizes walked the whole page tree once
# a page, and the program's end waited for it for minutes).
# Usage: many_pages_quit.sh TESSALINE_BINARY
set -euo pipefail

source "$(dirname "$0")/window_script.sh" "$@"

mkdir -p "$tmp/home" "$tmp/settings" "$tmp/runtime"
chmod 700 "$tmp/runtime"
python3 - "$tmp/many.pdf" << 'PY'
import sys
n = 200_000
content = b"BT /F1 24 Tf 72 720 Td (Page) Tj ET 0 0 m 100 100 l S"
objects = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Count %d /Kids [" % n + b" ".join([b"3 0 R"] * n) + b"] >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
    b" /Resources << /Font << /F1 5 0 R >> >> >>",
    b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
    b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
]
out = bytearray(b"%PDF-1.4\n")
offsets = []
for i, o in enumerate(objects):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
for o in offsets:
    out += b"%010d 00000 n \n" % o
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(sys.argv[1], "wb").write(out)
PY
returning_user_settings "$tmp/settings"
HOME="$tmp/home" ZORV_HISTORY_DIR="$tmp/settings" XDG_RUNTIME_DIR="$tmp/runtime" LIBGL_ALWAYS_SOFTWARE=1 \
  "$binary" "$tmp/many.pdf" > "$tmp/app.log" 2>&1 &
app=$!
TESSALINE_TMP="$tmp" python3 - "$here/../../client/tests" << 'PY' || { echo "[FAIL] no page shows"; tail -20 "$tmp/app.log"; exit 1; }
import os, sys
sys.path.insert(0, sys.argv[1])
from frame_screen_check import page_origin, wait_for_page  # noqa: E402
shot = wait_for_page(os.environ["TESSALINE_TMP"])
sys.exit(0 if shot and page_origin(shot) is not None else 1)
PY
sleep 2
sent=$(date +%s.%N)
kill -TERM "$app"
for _ in $(seq 100); do kill -0 "$app" 2> /dev/null || break; sleep 0.1; done
ended=$(date +%s.%N)
if kill -0 "$app" 2> /dev/null; then
  echo "[FAIL] the program still runs 10 s after SIGTERM"
  exit 1
fi
status=0
wait "$app" || status=$?
app=""
took=$(python3 -c "print(f'{$ended - $sent:.2f}')")
echo "SIGTERM with 200,000 page references open: status $status after $took s"
[ "$status" = 0 ] || { echo "[FAIL] status $status"; tail -20 "$tmp/app.log"; exit 1; }
# The loop takes the signal within a second and the end after its save has a second more; the
# bound leaves room for a loaded machine (before, the program still ran a minute later).
python3 -c "import sys; sys.exit(0 if $took < 3.0 else 1)" || { echo "[FAIL] the quit signal took $took s"; exit 1; }
echo "[ ok ] the program ended within seconds of SIGTERM, its status 0"
