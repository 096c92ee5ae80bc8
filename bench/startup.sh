#!/usr/bin/env bash
# Start-up of dorvane against a bare Qt window of the same layout, in a fresh Xvfb + openbox
# session at 1024x768, 96 dpi:   bench/startup.sh [BUILD_DIR] [ROUNDS]
# Each program runs from a folder of its own. Dorvane is closed by the window manager like a
# user's close box, so it saves "Dorvan.ini" and every round after the first warm-up one starts
# with a settings file, as a user's every start but the first does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f "${1:-$root/build}")
rounds=${2:-40}
DORVANE_BIN=$build/src/app/dorvane
source "$root/tests/e2e/lib.sh"

e2e_start_x
# The pointer waits in a corner, over neither window: one centred under it would load the text
# cursor, which the other never does.
xdotool mousemove 0 0
mkdir "$E2E_TMP/dorvane" "$E2E_TMP/bare"
cp "$build/src/app/dorvane" "$E2E_TMP/dorvane/"
cp "$build/bench/bare_window" "$E2E_TMP/bare/"
(cd "$E2E_TMP" && "$build/bench/startup" --rounds "$rounds" \
    dorvane="$E2E_TMP/dorvane/dorvane" bare="$E2E_TMP/bare/bare_window")
E2E_FINISHED=1
