#!/usr/bin/env bash
# Starting spawns no process, with or without a session bus: every start is traced
# (strace -f, execve and connect) from the exec to the end after a close request, and the
# program's own exec must be the only one. Where a session has a bus, the program still
# connects to it (Qt's accessibility bridge looks there for the accessibility bus). A last start
# with an explicit "autolaunch:" address shows that the trace does see the spawn it looks for.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_start_x 1024x768x24 96
app_dir=$E2E_TMP/app
mkdir "$app_dir"
cp "$E2E_BIN" "$app_dir/dorvane"

# A private session bus daemon listening on $1; prints its process id.
start_bus() {
    local pid_file=$E2E_TMP/bus.pid
    dbus-daemon --session --fork --address="unix:path=$1" --print-pid=3 3>"$pid_file"
    local pid
    pid=$(<"$pid_file")
    e2e_at_exit kill "$pid"
    echo "$pid"
}

# Starts the program under strace with the environment given as arguments (VAR=value or
# -u VAR), waits for its window, closes it as the window manager does, and waits for the end.
# The trace goes to $E2E_TMP/$label.trace.
traced_start() { # label env-arguments...
    local label=$1
    shift
    TRACE=$E2E_TMP/$label.trace
    (cd "$E2E_TMP" && exec env "$@" LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 \
        strace -f -qq -e trace=execve,connect -o "$TRACE" \
        "$app_dir/dorvane") >>"$E2E_TMP/output.log" 2>&1 &
    local tracer=$!
    _window_up() { E2E_WIN=$(xdotool search --onlyvisible --name '^Dorvane$' 2>/dev/null | head -n 1) && [[ -n "$E2E_WIN" ]]; }
    e2e_wait_until "$E2E_TIMEOUT" "the $label window" _window_up
    E2E_PID=$(xdotool getwindowpid "$E2E_WIN")
    e2e_close_wm
    _traced_end() { ! kill -0 "$tracer" 2>/dev/null; }
    e2e_wait_until "$E2E_TIMEOUT" "the end of the $label start" _traced_end
    wait "$tracer" || e2e_fatal "$label: strace or the program failed"
    E2E_PID=
}

# Every execve in the trace, successful or not, that is not the program's own.
foreign_execs() { grep 'execve(' "$TRACE" | grep -v "execve(\"$app_dir/dorvane\"" || true; }

runtime=$XDG_RUNTIME_DIR # lib.sh's private runtime folder, with no bus in it

traced_start no-bus -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$runtime"
e2e_check_eq "no bus: no process spawned" "" "$(foreign_execs)"
e2e_check_eq "no bus: exactly one exec" 1 "$(grep -c 'execve(' "$TRACE")"

bus_socket=$E2E_TMP/session-bus
start_bus "$bus_socket" >/dev/null
traced_start bus-address DBUS_SESSION_BUS_ADDRESS="unix:path=$bus_socket" \
    XDG_RUNTIME_DIR="$runtime"
e2e_check_eq "bus address: no process spawned" "" "$(foreign_execs)"
e2e_check "bus address: connected to the session bus" grep -q "connect(.*\"$bus_socket\".* = 0" "$TRACE"

# The user's bus of a systemd session: no address, a socket at $XDG_RUNTIME_DIR/bus.
user_runtime=$E2E_TMP/user-runtime
mkdir -m 700 "$user_runtime"
start_bus "$user_runtime/bus" >/dev/null
traced_start user-bus -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$user_runtime"
e2e_check_eq "user bus: no process spawned" "" "$(foreign_execs)"
e2e_check "user bus: connected to it" grep -q "connect(.*\"$user_runtime/bus\".* = 0" "$TRACE"

# The control: an address that asks libdbus to autolaunch is left alone, and the trace shows
# the dbus-launch it runs (or tries to run, where it is not installed).
traced_start autolaunch DBUS_SESSION_BUS_ADDRESS=autolaunch: XDG_RUNTIME_DIR="$runtime"
e2e_check "control: the trace shows dbus-launch" grep -q 'execve(.*dbus-launch' "$TRACE"

e2e_finish
