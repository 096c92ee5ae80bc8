#!/usr/bin/env bash
# Start-up of dorvane against a bare Qt window of the same layout (bench/bare_window.cpp), in
# interleaved rounds, in three kinds of session:   bench/startup.sh [BUILD_DIR] [ROUNDS]
#
#   bus       Xvfb + openbox (1024x768, 96 dpi) with a session bus, as a desktop has;
#   no-bus    the same X server without a session bus (ssh -X, a bare X session, a kiosk);
#   xwayland  headless weston's XWayland with the same bus (when weston is installed).
#
# Every start is timed by bench/startup to its window's first Expose; then each program is
# started CALLGRIND_RUNS times (default 5) per session under callgrind, which counts the
# instructions of the whole run, exec to exit (CALLGRIND=0 leaves that out).
#
# A round starts both programs one after the other, so the time ratio is taken within each
# round and its median over the rounds is the figure: what drifts between rounds cancels, and
# it varies about half as much from run to run as the ratio of the two programs' medians.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f "${1:-$root/build}")
rounds=${2:-400}
DORVANE_BIN=$build/src/app/dorvane
source "$root/tests/e2e/lib.sh"

e2e_start_x
# Both windows open in the middle of the screen; a pointer over them would load the text cursor.
xdotool mousemove 0 0
dbus-daemon --session --fork --address="unix:path=$E2E_TMP/session-bus" --print-pid=3 3>"$E2E_TMP/bus.pid"
e2e_at_exit kill "$(<"$E2E_TMP/bus.pid")"
sessions=(bus no-bus)
declare -A session_env=([bus]="DBUS_SESSION_BUS_ADDRESS=unix:path=$E2E_TMP/session-bus"
    [no-bus]="-u DBUS_SESSION_BUS_ADDRESS")
if command -v weston >/dev/null && command -v Xwayland >/dev/null; then
    mkdir -m 700 "$E2E_TMP/weston"
    XDG_RUNTIME_DIR=$E2E_TMP/weston weston --backend=headless-backend.so --use-pixman \
        --socket=dorvane-bench --idle-time=0 --xwayland --log="$E2E_TMP/weston.log" \
        >/dev/null 2>&1 &
    e2e_kill_at_exit $!
    _xwayland_up() { grep -q 'xserver listening on display' "$E2E_TMP/weston.log" 2>/dev/null; }
    e2e_wait_until 20 "weston's XWayland" _xwayland_up
    display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$E2E_TMP/weston.log")
    sessions+=(xwayland)
    session_env[xwayland]="DISPLAY=$display XDG_RUNTIME_DIR=$E2E_TMP/weston ${session_env[bus]}"
else
    echo "weston or Xwayland not installed: no xwayland session" >&2
fi

# Each session's programs have folders of their own: Dorvane keeps its place per screen size, so
# a settings file shared between screens would be rewritten at every change of session.
for session in "${sessions[@]}"; do
    mkdir -p "$E2E_TMP/$session/dorvane" "$E2E_TMP/$session/bare"
    cp "$build/src/app/dorvane" "$E2E_TMP/$session/dorvane/"
    cp "$build/bench/bare_window" "$E2E_TMP/$session/bare/"
done
programs=(dorvane bare)
declare -A program_path=([dorvane]=dorvane/dorvane [bare]=bare/bare_window)

# One start of PROGRAM in SESSION, optionally under a command; prints "ms KiB pid".
start() { # session program [command...]
    local session=$1 program=$2
    shift 2
    # shellcheck disable=SC2086 # the environment words are meant to split
    (cd "$E2E_TMP" && env -u WAYLAND_DISPLAY ${session_env[$session]} "$build/bench/startup" \
        "$@" "$E2E_TMP/$session/${program_path[$program]}")
}

# Each session's rounds run together, after two warm-up rounds: a start that follows one in
# another session finds that session's servers cold. Every other round starts the programs the
# other way round, so that each follows itself and the other equally often.
: >"$E2E_TMP/times"
for session in "${sessions[@]}"; do
    for ((round = -2; round < rounds; round++)); do
        order=("${programs[@]}")
        ((round % 2 == 0)) || order=("${programs[1]}" "${programs[0]}")
        for program in "${order[@]}"; do
            line=$(start "$session" "$program")
            ((round < 0)) || echo "$round $session $program $line" >>"$E2E_TMP/times"
        done
    done
done

: >"$E2E_TMP/instructions"
if [[ "${CALLGRIND:-1}" != 0 ]]; then
    for ((run = 1; run <= ${CALLGRIND_RUNS:-5}; run++)); do
        for session in "${sessions[@]}"; do
            for program in "${programs[@]}"; do
                out=$E2E_TMP/callgrind-$session-$program-$run
                # A fixed hash seed: Qt's hash tables otherwise differ from run to run.
                read -r _ _ pid < <(start "$session" "$program" env QT_HASH_SEED=0 valgrind -q \
                    --tool=callgrind --callgrind-out-file="$out.%p")
                echo "$session $program $(sed -n 's/^totals: //p' "$out.$pid")" \
                    >>"$E2E_TMP/instructions"
            done
        done
    done
fi

/usr/bin/python3 - "$E2E_TMP/times" "$E2E_TMP/instructions" <<'EOF'
import collections, statistics, sys
times = collections.defaultdict(dict)  # (session, program) -> {round: (ms, KiB)}
for line in open(sys.argv[1]):
    round_, session, program, ms, kib, _ = line.split()
    times[session, program][round_] = (float(ms), float(kib))
counts = collections.defaultdict(list)
for line in open(sys.argv[2]):
    session, program, total = line.split()
    counts[session, program].append(int(total))
median = statistics.median
print(f"{len(times['bus', 'bare'])} interleaved rounds; times and memory are medians, the window"
      " ratio is the median of the rounds' own ratios (dorvane / bare), with their quartiles")
for session in dict.fromkeys(s for s, _ in times):
    d, b = times[session, "dorvane"], times[session, "bare"]
    window = [d[r][0] / b[r][0] for r in d]
    q1, mid, q3 = statistics.quantiles(window, n=4)
    dms, bms = median(v[0] for v in d.values()), median(v[0] for v in b.values())
    dkib, bkib = median(v[1] for v in d.values()), median(v[1] for v in b.values())
    line = (f"{session:9} window {dms:.1f} / {bms:.1f} ms: {mid:.3f} ({q1:.3f}-{q3:.3f})"
            f"   peak memory {dkib:.0f} / {bkib:.0f} KiB = {dkib / bkib:.3f}")
    if counts[session, "bare"]:
        di, bi = median(counts[session, "dorvane"]), median(counts[session, "bare"])
        line += f"   instructions {di / 1e6:.2f} / {bi / 1e6:.2f} M = {di / bi:.4f}"
    print(line)
EOF
E2E_FINISHED=1
