#!/usr/bin/env bash
# The package on a fresh Debian 12: installs it with apt into a minimal system made by
# debootstrap (as root, in a chroot inside a private mount namespace), starts it from its desktop
# entry's Exec line in an X session as root and as a new user, checks that the user's rate comes
# back at the next start, then purges it and checks that none of its files is left. Downloads
# Debian and takes minutes, so it is run by hand, not by CTest:
#   fresh_install.sh DEB ROOT      ROOT: a scratch folder, made with debootstrap when missing
set -euo pipefail
deb=$(readlink -f "$1")
root=$(readlink -f "$2")

if [[ -z "${DORVANE_FRESH_NS:-}" ]]; then
    ((EUID == 0)) || {
        echo "fresh_install.sh: run as root" >&2
        exit 2
    }
    if [[ ! -x "$root/usr/bin/apt-get" ]]; then
        debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
    fi
    # The mounts below vanish with the namespace, also when the script fails half-way.
    exec unshare --mount --propagation private env DORVANE_FRESH_NS=1 bash "$0" "$@"
fi

mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
cp /etc/resolv.conf "$root/etc/resolv.conf"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"; }
# What a fresh system holds, except the files that change on every apt run.
system_files() {
    (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./var/cache \
        -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/log -o -path ./root \
        -o -path ./home -o -path ./run -o -path ./var/lib/systemd \) -prune -o -print | sort)
}

in_root apt-get -qq update
# The user who starts it from the menu; made before the snapshot, which is of the package alone.
in_root id alice >/dev/null 2>&1 || in_root useradd --create-home --shell /bin/sh alice
# Settings of an earlier run in the same root.
rm -rf "$root/root/.config/dorvane" "$root/home/alice/.config/dorvane"
system_files >"$root/tmp/files-before"
cp "$deb" "$root/tmp/"
# Depends alone must be enough: no recommended package is installed.
in_root apt-get -y -qq --no-install-recommends install "/tmp/${deb##*/}" >"$root/tmp/install.log" 2>&1 || {
    cat "$root/tmp/install.log"
    exit 1
}
in_root dpkg-query -L dorvane >"$root/tmp/dorvane-files"
echo "installed with $(grep -c '^Setting up' "$root/tmp/install.log") packages set up:" \
    "$(sed -n 's/^Setting up \([^ ]*\) .*/\1/p' "$root/tmp/install.log" | tr '\n' ' ')"

export DORVANE_BIN=$root/usr/lib/dorvane/dorvane
source "$(dirname "$0")/../e2e/lib.sh"
e2e_check "installed: /usr/bin/dorvane" test -x "$root/usr/bin/dorvane"
e2e_check "installed: the desktop entry" test -f "$root/usr/share/applications/org.dorvane.Dorvane.desktop"
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/org.dorvane.Dorvane.desktop")
e2e_check_eq "desktop entry's Exec line" "/usr/bin/dorvane" "$exec_line"

# Starts the Exec line in the fresh system as USER (root or alice), as a menu would: no
# arguments, the user's home, a clean environment. exec keeps the program's process id.
start_from_menu() { # user
    local wrapper=$E2E_TMP/menu-$1/start home=/root ids
    ids=$(in_root id -u "$1"):$(in_root id -g "$1")
    [[ "$1" == root ]] || home=/home/$1
    mkdir -p "${wrapper%/*}"
    cat >"$wrapper" <<SH
#!/bin/sh
exec chroot --userspec=$ids "$root" /usr/bin/env -i DISPLAY=$DISPLAY HOME=$home \
    PATH=/usr/bin:/bin LANG=C.UTF-8 /bin/sh -c 'cd && exec $exec_line'
SH
    chmod 755 "$wrapper"
    e2e_start_app --program "$wrapper"
}

set_rate() {
    e2e_click rate
    e2e_key ctrl+a
    e2e_type "$1"
}

e2e_start_x
start_from_menu root
set_rate 21
e2e_click exit
e2e_wait_exit
e2e_check_eq "root: exit code 0" 0 "$E2E_EXIT_CODE"
e2e_check "root: no settings file beside the program in /usr" test ! -e "$root/usr/lib/dorvane/Dorvan.ini"
e2e_check "root: settings in /root/.config/dorvane" grep -q 'VatRateEdit_Text=21.00' "$root/root/.config/dorvane/Dorvan.ini"

start_from_menu alice
e2e_check_eq "alice, first start: no rate of root's" "0.00" "$(e2e_read_field rate)"
set_rate 15
e2e_click exit
e2e_wait_exit
e2e_check_eq "alice: exit code 0" 0 "$E2E_EXIT_CODE"
start_from_menu alice
e2e_check_eq "alice, next start: the rate remembered" "15.00" "$(e2e_read_field rate)"
e2e_click exit
e2e_wait_exit
e2e_check "alice: settings in her ~/.config/dorvane" grep -q 'VatRateEdit_Text=15.00' "$root/home/alice/.config/dorvane/Dorvan.ini"

in_root apt-get -y -qq purge dorvane >"$E2E_TMP/purge.log" 2>&1 || cat "$E2E_TMP/purge.log"
e2e_check "purged: dpkg knows no dorvane" bash -c "! chroot '$root' dpkg-query -W dorvane 2>/dev/null"
left=()
while read -r path; do
    [[ "$path" != /. ]] && [[ -e "$root$path" || -L "$root$path" ]] || continue
    # A folder other packages also use may stay.
    [[ -d "$root$path" ]] && in_root dpkg-query -S "$path" >/dev/null 2>&1 && continue
    left+=("$path")
done <"$root/tmp/dorvane-files"
e2e_check_eq "purged: none of the package's files left" "" "${left[*]}"
in_root apt-get -y -qq autoremove --purge >>"$E2E_TMP/purge.log" 2>&1 || cat "$E2E_TMP/purge.log"
system_files >"$root/tmp/files-after"
e2e_check_eq "purged with its dependencies: the system's files as before the install" "" \
    "$(diff "$root/tmp/files-before" "$root/tmp/files-after" | grep '^[<>]' || true)"
e2e_finish
