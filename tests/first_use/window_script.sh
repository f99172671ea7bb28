# Sourced, with the script's own arguments, by the scripts that drive the real window with the
# pen and take pictures of it (SCRIPT TESSALINE_BINARY [SCORE_PDF]): without a display the script
# starts itself again under xvfb-run; a missing tool ends it with 77. Sets `binary`, `score`,
# `here` (the scripts' folder) and `tmp` (a folder of its own, gone at the end unless
# TESSALINE_KEEP_SHOTS is set); the program whose id is in `app` is ended at the end. The
# temporary and runtime folders of everything the script starts are inside `tmp` (the sound
# library makes a folder in the temporary one when no runtime folder is set), so that a run
# leaves nothing in the machine's.
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run > /dev/null || { echo "xvfb-run is missing"; exit 77; }
  exec xvfb-run -a -s "-screen 0 1280x800x24 -noreset" "$0" "$@"
fi
for tool in xdotool import convert python3; do
  command -v "$tool" > /dev/null || { echo "$tool is missing"; exit 77; }
done

binary=$1
score=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/returning_user.sh"
tmp=$(mktemp -d)
mkdir -p "$tmp/runtime"
chmod 700 "$tmp/runtime"
export TMPDIR="$tmp" XDG_RUNTIME_DIR="$tmp/runtime"
app=""
cleanup() {
  if [ -n "$app" ]; then
    kill "$app" 2> /dev/null || true
    wait "$app" 2> /dev/null || true
  fi
  if [ -n "${TESSALINE_KEEP_SHOTS:-}" ]; then echo "pictures kept in $tmp"; else rm -rf "$tmp"; fi
}
trap cleanup EXIT
