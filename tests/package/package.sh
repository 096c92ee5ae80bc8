#!/usr/bin/env bash
# The Debian package: built by scripts/package (again only when the tree changed), checked by
# lintian, unpacked into a temporary root and run from there in an X session as a user who may
# not write the program's folder (nobody): the settings go to that user's own file and come back
# at the next start; a read-only Dorvan.ini beside the program locks them; a portable copy of
# the same program keeps its settings in its own folder.
#   package.sh SOURCE-DIR
set -euo pipefail
source_dir=$(readlink -f "$1")

deb=$("$source_dir/scripts/package" | tail -n 1)
[[ -f "$deb" ]] || {
    echo "package: scripts/package made no .deb" >&2
    exit 1
}
# Unpacked before lib.sh starts, which wants the program to drive.
unpacked=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-package-root.XXXXXX")
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
export DORVANE_BIN=$unpacked/usr/lib/dorvane/dorvane
source "$(dirname "$0")/../e2e/lib.sh"
e2e_at_exit rm -rf "$unpacked"

user=nobody
group=$(id -gn "$user")

# lintian's own tags; info-level notes (I:) are no fault.
changes=${deb%.deb}.changes
e2e_check "lintian: no error, no warning" \
    lintian --fail-on error,warning --no-tag-display-limit "$changes"

e2e_check "unpacked: the program in /usr/lib/dorvane" test -x "$unpacked/usr/lib/dorvane/dorvane"
e2e_check_eq "unpacked: /usr/bin/dorvane links to it" "../lib/dorvane/dorvane" \
    "$(readlink "$unpacked/usr/bin/dorvane")"
e2e_check "unpacked: the program's folder is root's, and closed to others" \
    test "$(stat -c '%U %a' "$unpacked/usr/lib/dorvane")" = "root 755"
desktop=$unpacked/usr/share/applications/org.dorvane.Dorvane.desktop
e2e_check_eq "desktop entry runs /usr/bin/dorvane" "Exec=/usr/bin/dorvane" "$(grep '^Exec=' "$desktop")"

# The other user's home, and a folder of its own for the portable copy; both reachable by it.
shared=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-package-user.XXXXXX")
e2e_at_exit rm -rf "$shared"
chmod 755 "$unpacked" "$shared"
home=$shared/home
runtime=$shared/runtime
portable=$shared/portable
mkdir -m 700 "$home" "$runtime"
mkdir -m 755 "$portable"
cp "$unpacked/usr/lib/dorvane/dorvane" "$portable/dorvane"
chown "$user:$group" "$home" "$runtime" "$portable" "$portable/dorvane"

# Starts PROGRAM as the other user, with its own home and no XDG_CONFIG_HOME unless given. The
# wrapper execs, so the program keeps the process id that the library waits on.
start_as_user() { # program [XDG_CONFIG_HOME]
    local wrapper=$E2E_TMP/as-$user/dorvane config=()
    [[ -n "${2:-}" ]] && config=("XDG_CONFIG_HOME=$2")
    mkdir -p "${wrapper%/*}"
    cat >"$wrapper" <<SH
#!/bin/sh
cd / && exec setpriv --reuid=$user --regid=$group --clear-groups \
    env -u XDG_CONFIG_HOME HOME=$home XDG_RUNTIME_DIR=$runtime ${config[*]} "$1"
SH
    chmod 755 "$wrapper"
    e2e_start_app --program "$wrapper"
}

set_rate() { # text
    e2e_click rate
    e2e_key ctrl+a
    e2e_type "$1"
}

exit_cleanly() { # what
    e2e_click exit
    e2e_wait_exit
    e2e_check_eq "$1: exit code 0, no error box in the way" 0 "$E2E_EXIT_CODE"
}

e2e_start_x
program=$unpacked/usr/bin/dorvane
per_user=$home/.config/dorvane/Dorvan.ini
beside=$unpacked/usr/lib/dorvane/Dorvan.ini

# 1. No settings anywhere: the first save makes the per-user folder and file.
start_as_user "$program"
e2e_check_eq "installed, first start: no rate yet" "0.00" "$(e2e_read_field rate)"
set_rate 7.5
exit_cleanly "installed, first run"
e2e_check "installed: no file beside the program" test ! -e "$beside"
e2e_check "installed: the settings in ~/.config/dorvane" grep -q $'^VatRateEdit_Text=7.50\r$' "$per_user"
e2e_check_eq "installed: folders made private and the user's" \
    "$user 700 $user 700 $user" \
    "$(stat -c '%U %a' "$home/.config" "$home/.config/dorvane" | tr '\n' ' ')$(stat -c %U "$per_user")"

# 2. The next start brings the rate back from there.
start_as_user "$program"
e2e_check_eq "installed, second start: the rate remembered" "7.50" "$(e2e_read_field rate)"
set_rate 8
exit_cleanly "installed, second run"
e2e_check "installed: the second run's rate saved" grep -q $'^VatRateEdit_Text=8.00\r$' "$per_user"

# 3. XDG_CONFIG_HOME, when set, is where the per-user file lives.
start_as_user "$program" "$home/xdg"
e2e_check_eq "XDG_CONFIG_HOME: a new place, no rate yet" "0.00" "$(e2e_read_field rate)"
set_rate 9
exit_cleanly "XDG_CONFIG_HOME run"
e2e_check "XDG_CONFIG_HOME: the settings there" \
    grep -q $'^VatRateEdit_Text=9.00\r$' "$home/xdg/dorvane/Dorvan.ini"

# 4. An administrator's read-only Dorvan.ini beside the program: read, and never written.
printf '[MainFrm]\r\nVatRateEdit_Text=19.00\r\n\r\n' >"$beside"
chmod 444 "$beside"
preset_before=$(sha256sum <"$beside")
user_before=$(stat -c '%Y %s' "$per_user")$(sha256sum <"$per_user")
start_as_user "$program"
e2e_check_eq "preset: its rate shown" "19.00" "$(e2e_read_field rate)"
set_rate 5
exit_cleanly "preset run"
e2e_check_eq "preset: unchanged" "$preset_before" "$(sha256sum <"$beside")"
e2e_check_eq "preset: the per-user file untouched" "$user_before" \
    "$(stat -c '%Y %s' "$per_user")$(sha256sum <"$per_user")"
start_as_user "$program"
e2e_check_eq "preset: the rate is the preset's again" "19.00" "$(e2e_read_field rate)"
exit_cleanly "preset, second run"
rm -f "$beside"

# 5. The same program copied into a folder of the user's own: a portable copy, settings beside it.
start_as_user "$portable/dorvane"
e2e_check_eq "portable: starts without the per-user rate" "0.00" "$(e2e_read_field rate)"
set_rate 3
exit_cleanly "portable run"
e2e_check "portable: the settings beside the copy" grep -q $'^VatRateEdit_Text=3.00\r$' "$portable/Dorvan.ini"
e2e_check "portable: the per-user file untouched" grep -q $'^VatRateEdit_Text=8.00\r$' "$per_user"
start_as_user "$portable/dorvane"
e2e_check_eq "portable: the rate remembered beside it" "3.00" "$(e2e_read_field rate)"
exit_cleanly "portable, second run"
e2e_finish
