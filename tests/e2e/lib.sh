# shellcheck shell=bash
# Drives the real dorvane program in a throw-away X session (Xvfb with openbox or xfwm4), by keyboard and
# mouse only, and reads its fields the way a user can: select, Ctrl+C, read the clipboard.
#
# Use from a test script (CTest passes the built program as the first argument, or set
# DORVANE_BIN):
#
#   #!/usr/bin/env bash
#   set -euo pipefail
#   source "$(dirname "$0")/lib.sh"       # reads $1 / DORVANE_BIN, makes $E2E_TMP, sets the trap
#   e2e_start_x                            # 1024x768x24 at 96 dpi, with openbox (E2E_WM)
#   e2e_start_app --lang en_US.UTF-8       # fresh folder with a copy of the program
#   e2e_tab; e2e_type 15; e2e_tab; e2e_type 100
#   e2e_click calculate
#   e2e_check_eq "VAT of 15 % in 100" '$13.04' "$(e2e_read_field vat)"
#   e2e_click exit; e2e_wait_exit
#   e2e_check_eq "exit code" 0 "$E2E_EXIT_CODE"
#   e2e_finish                             # closing line; exit status 1 if any check failed
#
# Session
#   e2e_start_x [WxHxDEPTH] [DPI]   Xvfb on a free display (-displayfd) plus a window manager;
#                                   exports DISPLAY. Defaults 1024x768x24 and 96.
#   E2E_WM=openbox (default) or E2E_WM=xfwm4 chooses the window manager; their frames differ, so
#   scripts read the frame from _NET_FRAME_EXTENTS (e2e_window_pos does) rather than assume it.
#   The EXIT trap kills everything started here (program, window manager, Xvfb, clipboard helpers) and
#   removes $E2E_TMP, also when a script fails half-way. E2E_KEEP=1 keeps $E2E_TMP for a look.
#   e2e_at_exit COMMAND...          runs COMMAND in that trap too (before the removal).
#   e2e_kill_at_exit PID...         the trap ends these background processes too, with the
#                                   others and before waiting for them (a display server, say).
#   openbox runs with bindings of its own: Alt+drag moves, Alt+F4 and the close box close, and
#   no click into a window is grabbed (so clicks and keys arrive in the order they were made).
#   xfwm4 runs with its stock settings (Alt+drag moves, Alt+F4 closes), its compositor off,
#   except that a click into the focused window is not grabbed either.
#   e2e_wait_until SECONDS WHAT COMMAND...  waits until COMMAND succeeds (checked every 50 ms),
#                                   fatal after SECONDS; for states X sends no event about.
#
# Program
#   e2e_start_app [--dir DIR] [--ini TEXT] [--lang LOCALE] [--numeric LOCALE] [--program PATH]
#       Copies the program into DIR (default: a new folder under $E2E_TMP), writes TEXT as
#       DIR/Dorvan.ini when given (bytes as given: put \r\n in it yourself), starts the program
#       with LANG and LC_ALL set to LOCALE (default en_US.UTF-8) from another working folder
#       (with --numeric: LC_NUMERIC set to that one, LC_ALL unset, the rest from LOCALE),
#       waits until its window titled "Dorvane" is viewable and active, and exports E2E_PID,
#       E2E_WIN (X window id), E2E_APP_DIR and E2E_INI (the settings file's path). Passing the
#       same --dir again starts the same copy, so its settings file carries over. --program
#       starts PATH as it is (an installed program, a link) instead of a copy; DIR is then its
#       real folder. --env NAME=VALUE adds to the program's environment (repeatable); --via
#       "COMMAND ARGS" starts it through COMMAND, which must exec it (setpriv, prlimit); --stderr
#       broken gives it a standard error that is a pipe nobody reads.
#   e2e_wait_exit [SECONDS]         waits for the program to end; sets E2E_EXIT_CODE.
#   e2e_app_running                 status 0 while the program runs.
#
# Session manager (tests/e2e/session_manager.cpp, path in E2E_SESSION_MANAGER)
#   e2e_start_session_manager       starts it and exports SESSION_MANAGER, so that programs
#                                   started afterwards register with it.
#   e2e_sm COMMAND                  sends it a line: checkpoint|shutdown none|errors|any, die,
#                                   cancel.
#   e2e_sm_wait EVENT [SECONDS]     waits for its next report line EVENT ("registered",
#                                   "save-yourself-done 1", "interact-request"...); status 1
#                                   when it does not come in time (default 5 s).
#   e2e_stop_session_manager        ends it and unsets SESSION_MANAGER.
#
# Keyboard and mouse (all go to the focused window, as a user's would)
#   e2e_key KEY...                  xdotool key names: Tab, shift+Tab, Return, space, ctrl+a...
#   e2e_tab [N] / e2e_backtab [N]   Tab / Shift+Tab N times (default 1).
#   e2e_type TEXT                   types ASCII text; anything else is pasted (xdotool types
#                                   characters outside the US keymap unreliably).
#   e2e_paste TEXT                  puts TEXT on the clipboard and presses Ctrl+V.
#   e2e_click CONTROL               left click in the middle of a control, from its design place
#                                   scaled to the window's actual client size. CONTROL is one of
#                                   rate gross vat net calculate exit.
#   e2e_click_at X Y                left click at design client coordinates (171x164 design).
#   e2e_move_window X Y             Alt+drags the window (the move gesture of both window managers) until the
#                                   frame's top-left corner is at X,Y.
#   e2e_close_wm                    asks the window manager to close the window
#                                   (_NET_CLOSE_WINDOW, as a taskbar's Close does).
#   e2e_close_alt_f4                presses Alt+F4 (the window manager's close binding).
#   e2e_close_box                   clicks the close box at the right end of the title bar.
#
# Reading
#   e2e_read_field CONTROL          clicks the field, Ctrl+A, Ctrl+C, prints the clipboard text.
#   e2e_clipboard_get / e2e_clipboard_set TEXT
#   e2e_window_pos                  prints "X Y" of the frame's top-left corner.
#   e2e_client_size                 prints "WIDTH HEIGHT" of the client area.
#
# Error boxes (modal "Dorvane" windows of the program; their text cannot be copied on this
# platform, so a script checks that one came up, and what it left behind)
#   e2e_wait_box [SECONDS]          waits for one; exports E2E_BOX. Status 1 on timeout.
#   e2e_dismiss_box                 presses Return on it and waits until it is gone.
#   e2e_dismiss_boxes [MAX]         dismisses every box that comes up in a row, at most MAX (10),
#                                   so that an endless chain fails the count instead of hanging;
#                                   prints how many there were.
#
# Accessibility
#   e2e_start_atspi                 starts the AT-SPI bus launcher and registry on the session bus
#                                   and makes programs started after it offer their accessibility
#                                   tree. Needs a session bus of the test's own: a script re-runs
#                                   itself under dbus-run-session before sourcing this file.
#   e2e_atspi ARGS...               tests/e2e/atspi_probe.py for the running program (see there).
#   e2e_menu_entries CONTROL        right-clicks CONTROL and prints the entries of the context
#                                   menu that opens, as AT-SPI gives them (one per line, "-" for
#                                   a separator); the menu stays open.
#
# Checks (a failed check is counted and reported; the script goes on)
#   e2e_check_eq NAME EXPECTED ACTUAL
#   e2e_check NAME COMMAND...       passes when COMMAND succeeds.
#   e2e_fatal MESSAGE               reports, shows the program's output, exits 1 at once. Inside
#                                   $(...) it ends only that substitution, and the check that
#                                   used it fails on the empty text.
#   e2e_finish                      prints the closing line, exits 1 if any check failed or the
#                                   program's output holds a sanitizer report (a sanitized build
#                                   reports there and may go on running).
#
# The program's keyboard model: on start "Calculate" has the focus; Tab goes Calculate, rate,
# gross, VAT, net, Exit and round again; Tab into a field selects all of it; Enter and Space
# press the focused button; the two result fields are read-only but selectable and copyable.

E2E_BIN=${DORVANE_BIN:-${1:-}}
[[ -n "$E2E_BIN" && -x "$E2E_BIN" ]] || {
    echo "usage: $0 PATH-TO-dorvane (or set DORVANE_BIN)" >&2
    exit 2
}
E2E_BIN=$(readlink -f "$E2E_BIN")
E2E_NAME=$(basename "$0" .sh)
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-e2e.XXXXXX")
E2E_PASSED=0
E2E_FAILED=0
E2E_FINISHED=0
E2E_PID=
E2E_WIN=
E2E_CLIENT_W=
E2E_CLIENT_H=
E2E_BOX=
E2E_EXIT_CODE=
E2E_XVFB_PID=
E2E_WM_PID=
E2E_BUS_PID=
E2E_TIMEOUT=${E2E_TIMEOUT:-20}
# The session's own servers (Xvfb, a bus, the window manager) are waited for on events, so a long
# limit costs nothing when they come up at once; under the full test run's load xfwm4 once took
# more than 15 s.
E2E_START_TIMEOUT=${E2E_START_TIMEOUT:-60}
E2E_WM=${E2E_WM:-openbox}
case $E2E_WM in
openbox | xfwm4) ;;
*)
    echo "E2E_WM must be openbox or xfwm4, not '$E2E_WM'" >&2
    exit 2
    ;;
esac

# The design client size that control places are given in.
readonly E2E_DESIGN_W=171 E2E_DESIGN_H=164
# Control places: left top width height, in design pixels of the client area.
declare -A E2E_CONTROLS=(
    [rate]="64 8 41 21" [gross]="64 32 97 21" [vat]="64 56 97 21" [net]="64 80 97 21"
    [calculate]="8 112 73 25" [exit]="88 112 73 25"
)

E2E_AT_EXIT=()
e2e_at_exit() { E2E_AT_EXIT+=("$(printf '%q ' "$@")"); }
E2E_KILL_AT_EXIT=()
e2e_kill_at_exit() { E2E_KILL_AT_EXIT+=("$@"); }

_e2e_cleanup() {
    local status=$? hook pid
    # Any of them may have ended already (a script can end the X server under the program).
    [[ -n "$E2E_PID" ]] && { kill "$E2E_PID" 2>/dev/null || true; }
    [[ -n "$E2E_WM_PID" ]] && { kill "$E2E_WM_PID" 2>/dev/null || true; }
    # xfconfd, started by the bus for xfwm4, ends when the bus goes.
    [[ -n "$E2E_BUS_PID" ]] && { kill "$E2E_BUS_PID" 2>/dev/null || true; }
    # Clipboard helpers die with the X server they are connected to.
    [[ -n "$E2E_XVFB_PID" ]] && { kill "$E2E_XVFB_PID" 2>/dev/null || true; }
    for pid in "${E2E_KILL_AT_EXIT[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null
    for hook in "${E2E_AT_EXIT[@]}"; do
        eval "$hook" || true
    done
    if ((E2E_FINISHED == 0)); then
        echo "$E2E_NAME: FAILED, stopped early (status $status) after $E2E_PASSED checks passed, $E2E_FAILED checks failed"
    fi
    if [[ "${E2E_KEEP:-0}" == 1 ]]; then
        echo "kept $E2E_TMP"
    else
        rm -rf "$E2E_TMP"
    fi
}
trap _e2e_cleanup EXIT
trap 'exit 130' INT TERM

e2e_log() { echo "[$(date +%T.%3N)] $*"; }

# To stderr, so that it shows also when called inside $(...).
e2e_fatal() {
    {
        echo "FATAL: $*"
        if [[ -s "$E2E_TMP/output.log" ]]; then
            echo "--- program output:"
            tail -n 30 "$E2E_TMP/output.log"
        fi
    } >&2
    exit 1
}

# Runs COMMAND every 50 ms until it succeeds; fatal after SECONDS. Used only where X offers no
# event that a shell can wait on; never a fixed sleep.
e2e_wait_until() { # seconds description command...
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || e2e_fatal "timed out after ${seconds}s waiting for $what"
        sleep 0.05
    done
}

# Reads one line from a FIFO without hanging when nobody ever writes to it.
_e2e_read_fifo() { # fifo seconds -> line on stdout
    local fd line
    exec {fd}<>"$1"
    if ! read -r -t "$2" -u "$fd" line; then
        exec {fd}<&-
        return 1
    fi
    exec {fd}<&-
    echo "$line"
}

# openbox's stock bindings grab every click into a window to focus and raise it, then replay
# it; keys pressed right after such a click can overtake it. These bindings grab nothing
# without Alt held, so clicks and keys reach the program in the order they were made.
_e2e_openbox_config() {
    cat <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <context name="Frame">
      <mousebind button="A-Left" action="Drag"><action name="Move"/></mousebind>
    </context>
    <context name="Close">
      <mousebind button="Left" action="Click"><action name="Close"/></mousebind>
    </context>
  </mouse>
</openbox_config>
XML
}

e2e_start_x() {
    local screen=${1:-1024x768x24} dpi=${2:-96}
    local fifo=$E2E_TMP/x-ready
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "$screen" -dpi "$dpi" -nolisten tcp 3<>"$fifo" \
        >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    local display
    display=$(_e2e_read_fifo "$fifo" "$E2E_START_TIMEOUT") || e2e_fatal "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
    export DISPLAY=":$display"

    # The window manager reads its configuration from here, never from the user's own.
    export XDG_CONFIG_HOME=$E2E_TMP/config XDG_CACHE_HOME=$E2E_TMP/cache
    export XDG_RUNTIME_DIR=$E2E_TMP/runtime
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    "_e2e_start_$E2E_WM"
    e2e_log "X session on $DISPLAY ($screen, $dpi dpi) with $E2E_WM"
}

_e2e_start_openbox() {
    _e2e_openbox_config >"$XDG_CONFIG_HOME/openbox-rc.xml"
    local wm_fifo=$E2E_TMP/wm-ready
    mkfifo "$wm_fifo"
    # openbox runs --startup once it manages the screen: that is the signal to go on.
    openbox --sm-disable --config-file "$XDG_CONFIG_HOME/openbox-rc.xml" --startup "sh -c 'echo up >$wm_fifo'" >"$E2E_TMP/openbox.log" 2>&1 &
    E2E_WM_PID=$!
    _e2e_read_fifo "$wm_fifo" "$E2E_START_TIMEOUT" >/dev/null || e2e_fatal "openbox did not start: $(cat "$E2E_TMP/openbox.log")"
}

# The window manager's check window names it once it manages the screen (EWMH).
_e2e_wm_named() { # name
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
    [[ -n "$check" ]] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -qi "\"$1\""
}

# xfwm4's stock settings but one: a click into the focused window is not grabbed to raise it,
# so that keys pressed right after it cannot overtake it (as with openbox above).
_e2e_xfwm4_config() {
    cat <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfwm4" version="1.0">
  <property name="general" type="empty">
    <property name="raise_on_click" type="bool" value="false"/>
  </property>
</channel>
XML
}

_e2e_start_xfwm4() {
    local channels=$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml
    mkdir -p "$channels"
    _e2e_xfwm4_config >"$channels/xfwm4.xml"
    # xfwm4 reads its settings through xfconfd, which it reaches over a session bus: a private
    # one, for xfwm4 alone (the program gets none, as under openbox), ended with the session.
    local bus_fifo=$E2E_TMP/bus-ready bus
    mkfifo "$bus_fifo"
    dbus-daemon --session --nofork --nosyslog --print-address=3 3<>"$bus_fifo" \
        >"$E2E_TMP/dbus.log" 2>&1 &
    E2E_BUS_PID=$!
    bus=$(_e2e_read_fifo "$bus_fifo" "$E2E_START_TIMEOUT") || e2e_fatal "dbus-daemon did not start: $(cat "$E2E_TMP/dbus.log")"
    DBUS_SESSION_BUS_ADDRESS=$bus xfwm4 --compositor=off --sm-client-disable \
        >"$E2E_TMP/xfwm4.log" 2>&1 &
    E2E_WM_PID=$!
    _e2e_xfwm4_up() {
        _e2e_wm_named xfwm4 || { kill -0 "$E2E_WM_PID" 2>/dev/null ||
            e2e_fatal "xfwm4 ended before it managed the screen: $(cat "$E2E_TMP/xfwm4.log")"; false; }
    }
    e2e_wait_until "$E2E_START_TIMEOUT" "xfwm4 to manage the screen" _e2e_xfwm4_up
}

# Visible windows titled exactly "Dorvane" that belong to the program.
_e2e_program_windows() {
    xdotool search --all --onlyvisible --pid "$E2E_PID" --name '^Dorvane$' 2>/dev/null || true
}

_e2e_is_modal() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_MODAL; }

# The main window: the program's visible "Dorvane" window that is not a modal box.
_e2e_find_main_window() {
    local w
    for w in $(_e2e_program_windows); do
        if ! _e2e_is_modal "$w"; then
            E2E_WIN=$w
            return 0
        fi
    done
    e2e_app_running || e2e_fatal "the program ended before its window came up"
    return 1
}

e2e_app_running() { [[ -n "$E2E_PID" ]] && kill -0 "$E2E_PID" 2>/dev/null; }

_e2e_is_active() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]]; }

e2e_start_app() {
    local dir="" ini="" ini_given=0 lang=en_US.UTF-8 numeric="" program="" stderr=""
    local extra_env=() via=()
    while (($#)); do
        case $1 in
        --env) extra_env+=("$2") ;;
        --via) read -r -a via <<<"$2" ;;
        --stderr) stderr=$2 ;;
        --program) program=$2 ;;
        --numeric) numeric=$2 ;;
        --dir) dir=$2 ;;
        --ini) ini=$2 ini_given=1 ;;
        --lang) lang=$2 ;;
        *) e2e_fatal "e2e_start_app: unknown option $1" ;;
        esac
        shift 2
    done
    [[ -n "${DISPLAY:-}" ]] || e2e_fatal "e2e_start_app before e2e_start_x"
    if [[ -n "$program" ]]; then
        dir=$(dirname "$(readlink -f "$program")")
    else
        [[ -n "$dir" ]] || dir=$(mktemp -d "$E2E_TMP/app.XXXX")
        mkdir -p "$dir"
        [[ -x "$dir/dorvane" ]] || cp "$E2E_BIN" "$dir/dorvane"
        program=$dir/dorvane
    fi
    ((ini_given)) && printf '%s' "$ini" >"$dir/Dorvan.ini"
    E2E_APP_DIR=$dir
    E2E_INI=$dir/Dorvan.ini
    E2E_WIN=
    E2E_EXIT_CODE=
    # Started from another folder: the settings file belongs beside the program, not in the
    # working folder.
    local locale=(LANG="$lang" LC_ALL="$lang")
    [[ -n "$numeric" ]] && locale=(-u LC_ALL LANG="$lang" LC_CTYPE="$lang" LC_MONETARY="$lang" LC_NUMERIC="$numeric")
    if [[ $stderr == broken ]]; then
        # A FIFO whose only reader goes once the writer is open: every write then meets EPIPE.
        local fifo=$E2E_TMP/stderr-unread.fifo reader writer
        rm -f "$fifo"
        mkfifo "$fifo"
        exec {reader}<>"$fifo"
        exec {writer}>"$fifo"
        exec {reader}<&-
        (cd "$E2E_TMP" && exec "${via[@]}" env "${locale[@]}" "${extra_env[@]}" "$program") \
            >>"$E2E_TMP/output.log" 2>&"$writer" &
        E2E_PID=$!
        exec {writer}>&-
    else
        (cd "$E2E_TMP" && exec "${via[@]}" env "${locale[@]}" "${extra_env[@]}" "$program") \
            >>"$E2E_TMP/output.log" 2>&1 &
        E2E_PID=$!
    fi
    e2e_wait_until "$E2E_TIMEOUT" "the Dorvane window" _e2e_find_main_window
    xdotool windowactivate --sync "$E2E_WIN" >/dev/null 2>&1 || true
    e2e_wait_until 5 "the Dorvane window to be active" _e2e_is_active "$E2E_WIN"
    read -r _ _ E2E_CLIENT_W E2E_CLIENT_H <<<"$(_e2e_client_geometry)"
    e2e_log "program $E2E_PID up under $lang${numeric:+ with numbers of $numeric}, window $E2E_WIN at $(e2e_window_pos)"
}

e2e_wait_exit() {
    local seconds=${1:-$E2E_TIMEOUT}
    _e2e_ended() { ! kill -0 "$E2E_PID" 2>/dev/null; }
    e2e_wait_until "$seconds" "the program to end" _e2e_ended
    E2E_EXIT_CODE=0
    wait "$E2E_PID" || E2E_EXIT_CODE=$?
    e2e_log "program $E2E_PID ended with exit code $E2E_EXIT_CODE"
    E2E_PID=
}

e2e_start_session_manager() {
    [[ -x "${E2E_SESSION_MANAGER:-}" ]] || e2e_fatal "E2E_SESSION_MANAGER names no program"
    local fifo=$E2E_TMP/sm-in
    E2E_SM_LOG=$E2E_TMP/session-manager.log
    E2E_SM_SEEN=0
    rm -f "$fifo" "$E2E_SM_LOG"
    mkfifo "$fifo"
    "$E2E_SESSION_MANAGER" <"$fifo" >"$E2E_SM_LOG" 2>&1 &
    E2E_SM_PID=$!
    e2e_kill_at_exit "$E2E_SM_PID"
    exec {E2E_SM_FD}>"$fifo"
    _e2e_sm_listening() { grep -q '^listening ' "$E2E_SM_LOG"; }
    e2e_wait_until "$E2E_START_TIMEOUT" "the session manager" _e2e_sm_listening
    SESSION_MANAGER=$(sed -n 's/^listening //p' "$E2E_SM_LOG")
    export SESSION_MANAGER
    E2E_SM_SEEN=1
    e2e_log "session manager $E2E_SM_PID at $SESSION_MANAGER"
}

e2e_sm() { echo "$*" >&"$E2E_SM_FD"; }

e2e_sm_wait() { # event [seconds]
    local deadline=$((SECONDS + ${2:-5})) found
    until found=$(tail -n +"$((E2E_SM_SEEN + 1))" "$E2E_SM_LOG" | grep -n -m 1 -x -F -- "$1"); do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
    E2E_SM_SEEN=$((E2E_SM_SEEN + ${found%%:*}))
}

e2e_stop_session_manager() {
    exec {E2E_SM_FD}>&-
    wait "$E2E_SM_PID" 2>/dev/null || true
    unset SESSION_MANAGER
}

e2e_key() { xdotool key --delay 10 "$@"; }
e2e_tab() { local i; for ((i = 0; i < ${1:-1}; i++)); do e2e_key Tab; done; }
e2e_backtab() { local i; for ((i = 0; i < ${1:-1}; i++)); do e2e_key shift+Tab; done; }

e2e_type() {
    if LC_ALL=C grep -q '[^ -~]' <<<"$1"; then
        e2e_paste "$1"
    else
        xdotool type --delay 20 -- "$1"
    fi
}

e2e_clipboard_get() { timeout 5 xclip -selection clipboard -o 2>/dev/null; }

_e2e_clipboard_is() { [[ "$(e2e_clipboard_get)" == "$1" ]]; }

e2e_clipboard_set() {
    # xclip stays in the background as the clipboard's owner until someone else takes it.
    printf '%s' "$1" | xclip -selection clipboard -i >/dev/null 2>&1
    e2e_wait_until 5 "the clipboard to hold the text" _e2e_clipboard_is "$1"
}

e2e_paste() {
    e2e_clipboard_set "$1"
    e2e_key ctrl+v
}

# Client geometry as "X Y WIDTH HEIGHT" (X, Y: client area's top-left on the screen). From
# xwininfo: xdotool counts the offset inside the window manager's frame twice.
_e2e_client_geometry() {
    xwininfo -id "$E2E_WIN" | awk -F: '
        /Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
        /^ *Width/ { w = $2 } /^ *Height/ { h = $2 }
        END { printf "%d %d %d %d\n", x, y, w, h }'
}

# Frame extents "left right top bottom" that the window manager added around the client.
_e2e_frame_extents() {
    local e
    e=$(xprop -id "$E2E_WIN" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
    [[ -n "$e" ]] || e=0,0,0,0
    tr ',' ' ' <<<"$e"
}

e2e_client_size() {
    local x y w h
    read -r x y w h <<<"$(_e2e_client_geometry)"
    echo "$w $h"
}

e2e_window_pos() {
    local x y w h left right top bottom
    read -r x y w h <<<"$(_e2e_client_geometry)"
    read -r left right top bottom <<<"$(_e2e_frame_extents)"
    echo "$((x - left)) $((y - top))"
}

# Window-relative pixel position of a design point, scaled to the client size; the window has a
# fixed size, so it is measured once per start.
_e2e_scaled_point() { # design x, design y
    echo "$((($1 * E2E_CLIENT_W + E2E_DESIGN_W / 2) / E2E_DESIGN_W))" \
        "$((($2 * E2E_CLIENT_H + E2E_DESIGN_H / 2) / E2E_DESIGN_H))"
}

_e2e_control_centre() { # control name
    local place=${E2E_CONTROLS[$1]:-}
    [[ -n "$place" ]] || e2e_fatal "no control named '$1'"
    local left top width height
    read -r left top width height <<<"$place"
    _e2e_scaled_point $((left + width / 2)) $((top + height / 2))
}

e2e_click_at() { # design x, design y
    local cx cy
    read -r cx cy <<<"$(_e2e_scaled_point "$1" "$2")"
    xdotool mousemove --window "$E2E_WIN" "$cx" "$cy" click --delay 1 1
}

e2e_click() {
    local cx cy
    read -r cx cy <<<"$(_e2e_control_centre "$1")"
    xdotool mousemove --window "$E2E_WIN" "$cx" "$cy" click --delay 1 1
}

_e2e_pos_is() { [[ "$(e2e_window_pos)" == "$1 $2" ]]; }

e2e_move_window() { # frame left, frame top
    local x y w h fx fy
    read -r x y w h <<<"$(_e2e_client_geometry)"
    read -r fx fy <<<"$(e2e_window_pos)"
    # Alt + drag anywhere in the window, the window managers' move gesture, in steps as a hand moves.
    local gx=$((x + w / 2)) gy=$((y + h / 2))
    local dx=$(($1 - fx)) dy=$(($2 - fy)) i steps=8
    xdotool mousemove "$gx" "$gy" keydown alt mousedown 1
    for ((i = 1; i <= steps; i++)); do
        xdotool mousemove $((gx + dx * i / steps)) $((gy + dy * i / steps))
    done
    xdotool mouseup 1 keyup alt
    e2e_wait_until 5 "the window to move to $1,$2 (it is at $(e2e_window_pos))" _e2e_pos_is "$1" "$2"
}

e2e_close_wm() { wmctrl -i -c "$E2E_WIN"; }

e2e_close_box() {
    local x y w h left right top bottom
    read -r x y w h <<<"$(_e2e_client_geometry)"
    read -r left right top bottom <<<"$(_e2e_frame_extents)"
    xdotool mousemove $((x + w - top / 2)) $((y - top / 2)) click --delay 1 1
}

e2e_close_alt_f4() {
    xdotool windowactivate --sync "$E2E_WIN" >/dev/null 2>&1 || true
    e2e_key alt+F4
}

e2e_read_field() {
    local cx cy
    read -r cx cy <<<"$(_e2e_control_centre "$1")"
    local sentinel="e2e-clipboard-$RANDOM$RANDOM"
    e2e_clipboard_set "$sentinel"
    xdotool mousemove --window "$E2E_WIN" "$cx" "$cy" click --delay 1 1 key --delay 10 ctrl+a ctrl+c
    local text
    _e2e_clipboard_changed() { text=$(e2e_clipboard_get) && [[ "$text" != "$sentinel" ]]; }
    e2e_wait_until 5 "the $1 field's text on the clipboard" _e2e_clipboard_changed
    echo "$text"
}

_e2e_find_box() {
    local w
    for w in $(_e2e_program_windows); do
        if [[ "$w" != "$E2E_WIN" ]] && _e2e_is_modal "$w"; then
            E2E_BOX=$w
            return 0
        fi
    done
    return 1
}

e2e_wait_box() {
    local deadline=$((SECONDS + ${1:-5}))
    E2E_BOX=
    until _e2e_find_box; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
    xdotool windowactivate --sync "$E2E_BOX" >/dev/null 2>&1 || true
    return 0
}

_e2e_box_gone() { ! xdotool search --all --onlyvisible --pid "$E2E_PID" --name '^Dorvane$' 2>/dev/null | grep -qx "$E2E_BOX"; }

e2e_dismiss_box() {
    xdotool windowactivate --sync "$E2E_BOX" >/dev/null 2>&1 || true
    e2e_key Return
    e2e_wait_until 5 "the box to close" _e2e_box_gone
    E2E_BOX=
}

e2e_dismiss_boxes() {
    local count=0
    while ((count < ${1:-10})) && e2e_wait_box 2; do
        e2e_dismiss_box
        count=$((count + 1))
    done
    echo "$count"
}

e2e_check_eq() { # name expected actual
    if [[ "$2" == "$3" ]]; then
        E2E_PASSED=$((E2E_PASSED + 1))
        echo "ok    $1"
    else
        E2E_FAILED=$((E2E_FAILED + 1))
        echo "FAIL  $1: expected '$2', got '$3'"
    fi
}

e2e_check() { # name command...
    local name=$1
    shift
    if "$@"; then
        E2E_PASSED=$((E2E_PASSED + 1))
        echo "ok    $name"
    else
        E2E_FAILED=$((E2E_FAILED + 1))
        echo "FAIL  $name (failed: $*)"
    fi
}

# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer reports in the program's output.
_e2e_sanitizer_reports() {
    grep -E -m 20 -e '^==[0-9]+==ERROR: [A-Za-z]+Sanitizer' -e '^SUMMARY: [A-Za-z]+Sanitizer' \
        -e ': runtime error: ' "$E2E_TMP/output.log" 2>/dev/null
}

e2e_finish() {
    E2E_FINISHED=1
    local reports
    if reports=$(_e2e_sanitizer_reports); then
        E2E_FAILED=$((E2E_FAILED + 1))
        echo "FAIL  the program's output holds sanitizer reports:"
        echo "$reports"
        echo "--- program output:"
        tail -n 60 "$E2E_TMP/output.log"
    fi
    if ((E2E_FAILED)); then
        echo "$E2E_NAME: FAILED, $E2E_FAILED of $((E2E_PASSED + E2E_FAILED)) checks failed"
        exit 1
    fi
    echo "$E2E_NAME: all $E2E_PASSED checks passed"
    exit 0
}

e2e_start_atspi() {
    [[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]] || e2e_fatal "e2e_start_atspi without a session bus"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_TMP/at-spi.log" 2>&1 &
    local launcher=$!
    # Not waited for with the session's own processes: it ends when told to, after them.
    disown "$launcher"
    e2e_at_exit kill "$launcher"
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

e2e_atspi() {
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/atspi_probe.py" "$E2E_PID" "$@" \
        2>>"$E2E_TMP/atspi.log"
}

e2e_menu_entries() {
    local cx cy
    read -r cx cy <<<"$(_e2e_control_centre "$1")"
    e2e_atspi menu-after xdotool mousemove --window "$E2E_WIN" "$cx" "$cy" click --delay 1 3
}
