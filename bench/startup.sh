#!/usr/bin/env bash
# Start-up and exit of dorvane against a bare Qt window of the same layout, in the kinds of
# session users have, in one interleaved run:   bench/startup.sh [BUILD_DIR] [ROUNDS]
#
#   bus       Xvfb + openbox (1024x768, 96 dpi) with a session bus (a private dbus-daemon), as
#             a desktop has;
#   no-bus    the same X server without any session bus (ssh -X, a bare X session, a kiosk);
#   xwayland  weston (headless) with XWayland and the same bus, when weston and Xwayland are
#             installed.
#
# Each program runs from a folder of its own in each session. Dorvane is closed like a user's
# close box, so it saves "Dorvan.ini" and every round after the first warm-up one starts with a
# settings file, as a user's every start but the first does. Afterwards each program is started
# once more per session under callgrind, which counts the instructions from the exec to the
# handling of the first ping (repeatable on a busy machine, unlike times). Set CALLGRIND=0 to
# leave that out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f "${1:-$root/build}")
rounds=${2:-40}
DORVANE_BIN=$build/src/app/dorvane
source "$root/tests/e2e/lib.sh"

e2e_start_x
# The pointer waits in a corner, over neither window (both open in the middle of the screen):
# a window under it loads the text cursor, work outside the start itself.
xdotool mousemove 0 0
# Each session's programs get folders of their own: Dorvane keeps the window's place per
# screen size and also as the last one seen, so one settings file shared between the X server
# (1024x768) and XWayland (1024x640) would be rewritten whenever the session changed, as a
# user's is only when the screen changes.
install_programs() { # session
    mkdir -p "$E2E_TMP/$1/dorvane" "$E2E_TMP/$1/bare"
    cp "$build/src/app/dorvane" "$E2E_TMP/$1/dorvane/"
    cp "$build/bench/bare_window" "$E2E_TMP/$1/bare/"
}

# The session bus of the bus and xwayland sessions.
dbus-daemon --session --fork --address="unix:path=$E2E_TMP/session-bus" --print-pid=3 \
    3>"$E2E_TMP/bus.pid"
e2e_at_exit kill "$(<"$E2E_TMP/bus.pid")"
bus=unix:path=$E2E_TMP/session-bus
# Each session's name and environment. lib.sh's runtime folder holds no bus socket. Qt picks
# Wayland whenever WAYLAND_DISPLAY is set: these sessions are X ones.
session_names=(bus no-bus)
declare -A session_env=(
    [bus]="DBUS_SESSION_BUS_ADDRESS=$bus -WAYLAND_DISPLAY"
    [no-bus]="-DBUS_SESSION_BUS_ADDRESS -WAYLAND_DISPLAY"
)

# weston's XWayland: an X display number of its own, found in weston's log.
if command -v weston >/dev/null && command -v Xwayland >/dev/null; then
    weston_runtime=$E2E_TMP/weston-runtime
    mkdir -m 700 "$weston_runtime"
    XDG_RUNTIME_DIR=$weston_runtime weston --backend=headless-backend.so --use-pixman \
        --socket=dorvane-bench --idle-time=0 --xwayland --log="$E2E_TMP/weston.log" \
        >/dev/null 2>&1 &
    weston_pid=$!
    # Ended before lib.sh's clean-up waits for the shell's children: a weston still running
    # there kept the bench waiting for ever (disowning it does not keep the wait off it).
    e2e_kill_at_exit "$weston_pid"
    _xwayland_listening() { grep -q 'xserver listening on display' "$E2E_TMP/weston.log" 2>/dev/null; }
    e2e_wait_until 20 "weston's XWayland" _xwayland_listening
    xwayland_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$E2E_TMP/weston.log" | head -n 1)
    session_names+=(xwayland)
    session_env[xwayland]="DISPLAY=$xwayland_display XDG_RUNTIME_DIR=$weston_runtime DBUS_SESSION_BUS_ADDRESS=$bus -WAYLAND_DISPLAY"
else
    echo "weston or Xwayland not installed: no xwayland session" >&2
fi

# The startup arguments of one session; PREFIX goes before each program (a blank-separated
# command that runs it).
session_args() { # name [prefix]
    local name=$1 prefix=${2:-}
    # shellcheck disable=SC2206 # the environment words are meant to split
    local env=(${session_env[$name]})
    printf '%s\n' --session "$name" "${env[@]}" \
        "dorvane=$prefix${prefix:+ }$E2E_TMP/$name/dorvane/dorvane" \
        "bare=$prefix${prefix:+ }$E2E_TMP/$name/bare/bare_window"
}

all_sessions=()
for name in "${session_names[@]}"; do
    install_programs "$name"
    mapfile -t -O "${#all_sessions[@]}" all_sessions < <(session_args "$name")
done
(cd "$E2E_TMP" && "$build/bench/startup" --rounds "$rounds" "${all_sessions[@]}")

if [[ "${CALLGRIND:-1}" != 0 ]]; then
    # A dump after each client message Qt handles: the last numbered one ends with the close
    # request, the one before it with the first ping, sent only after the window was viewable.
    # Everything up to the ping is the start-up; the rest (the close and the exit, and whatever
    # ran between the ping and the close) is counted apart.
    counted=$E2E_TMP/callgrind
    mkdir "$counted"
    runs=${CALLGRIND_RUNS:-3}
    totals() { sed -n 's/^totals: *//p' "$@" | awk '{ sum += $1 } END { print sum }'; }
    median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
    # The median of the numbers given, and their least and greatest, in millions.
    spread() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END {
        printf "%.3f M (%.3f-%.3f)", v[int((NR + 1) / 2)] / 1e6, v[1] / 1e6, v[NR] / 1e6 }'; }
    echo
    echo "instructions (callgrind, median of $runs starts, least and greatest): exec to the first"
    echo "answered ping, and the rest to the end"
    for name in "${session_names[@]}"; do
        declare -A starts=() rests=()
        for ((run = 1; run <= runs; run++)); do
            for label in dorvane bare; do
                out=$counted/$name-$label-$run
                # A fixed hash seed takes one cause of spread away: Qt's hash tables otherwise
                # differ from run to run. The order in which X events arrive still varies.
                mapfile -t args < <(session_args "$name" "env QT_HASH_SEED=0 valgrind \
--tool=callgrind --dump-after=*handleClientMessageEvent* --callgrind-out-file=$out.%p")
                # The session's words and this program alone.
                one=()
                for word in "${args[@]}"; do
                    [[ "$word" == *" valgrind "* && "$word" != "$label="* ]] || one+=("$word")
                done
                (cd "$E2E_TMP" && "$build/bench/startup" --rounds 1 --warmup 0 "${one[@]}") >/dev/null
                # The program's own files are those with numbered dumps (a child forked to look
                # for dbus-launch writes one file of its own).
                first=$(ls "$out".*.1)
                main=${first%.1}
                mapfile -t parts < <(ls -v "$main".*)
                last=${parts[${#parts[@]} - 1]}
                grep -q 'handleCloseEvent' "$last" ||
                    e2e_fatal "$name $label: the last client message was not the close request"
                starts[$label]+=" $(totals "${parts[@]:0:${#parts[@]}-1}")"
                rests[$label]+=" $(totals "$last" "$main")"
            done
        done
        # shellcheck disable=SC2086 # the lists are meant to split
        for label in dorvane bare; do
            printf '%-9s %-9s start %s, rest %s\n' "$name" "$label" \
                "$(spread ${starts[$label]})" "$(spread ${rests[$label]})"
        done
        # shellcheck disable=SC2086
        echo "ratio dorvane/bare in $name: start $(awk -v d="$(median ${starts[dorvane]})" \
            -v b="$(median ${starts[bare]})" 'BEGIN { printf "%.4f", d / b }')"
        unset starts rests
    done
fi
E2E_FINISHED=1
