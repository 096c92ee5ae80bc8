#!/usr/bin/env bash
# scripts/run on a fresh Debian 12, as a newcomer runs it: a minimal system made by debootstrap
# (kept in the scratch folder, copied afresh for every run), the source tree in root's home (mode
# 0700 there), and scripts/run started as root in a chroot, drawing on an X session of this
# machine's. Reports how many packages it installed and how long it took to the window, checks
# that none of them is one that only the tests need, keeps a screenshot of the window, closes it
# and checks the exit code. Downloads Debian the first time and takes minutes, so it is run by
# hand, not by CTest:
#   fresh_run.sh SCRATCH       leaves SCRATCH/window.xwd and SCRATCH/installed.txt
set -euo pipefail
source_dir=$(readlink -f "$(dirname "$0")/../..")
scratch=$(readlink -f "$1")
root=$scratch/root

if [[ -z "${DORVANE_FRESH_NS:-}" ]]; then
    ((EUID == 0)) || {
        echo "fresh_run.sh: run as root" >&2
        exit 2
    }
    mkdir -p "$scratch"
    if [[ ! -x "$scratch/base/usr/bin/apt-get" ]]; then
        rm -rf "$scratch/base"
        debootstrap --variant=minbase bookworm "$scratch/base" http://deb.debian.org/debian \
            >"$scratch/debootstrap.log"
    fi
    rm -rf "$root"
    cp -a "$scratch/base" "$root"
    # The mounts vanish with the namespace, also when the script fails half-way.
    exec unshare --mount --propagation private env DORVANE_FRESH_NS=1 bash "$0" "$@"
fi

mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
cp /etc/resolv.conf "$root/etc/resolv.conf"
packages() { chroot "$root" dpkg-query -W -f='${db:Status-Status} ${Package}\n' | sed -n 's/^installed //p' | sort; }
packages >"$scratch/before.txt"

chmod 700 "$root/root"
mkdir "$root/root/dorvane"
(cd "$source_dir" && scripts/tree-files | tar -cf - --null -T -) | tar -xf - -C "$root/root/dorvane"

# What the menu of a desktop would start, here the newcomer's first command, in a clean
# environment but for the display.
wrapper=$scratch/scripts-run
cat >"$wrapper" <<SH
#!/bin/sh
exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DISPLAY="\$DISPLAY" /bin/sh -c 'cd /root/dorvane && exec scripts/run' >"$scratch/run.log" 2>&1
SH
chmod 755 "$wrapper"
export DORVANE_BIN=$wrapper
source "$source_dir/tests/e2e/lib.sh"

e2e_start_x
start=$(date +%s.%N)
E2E_TIMEOUT=1800 e2e_start_app --program "$wrapper"
seconds=$(echo "$(date +%s.%N) - $start" | bc)
packages >"$scratch/after.txt"
comm -13 "$scratch/before.txt" "$scratch/after.txt" >"$scratch/installed.txt"
echo "scripts/run: window up after ${seconds%.*} s, $(wc -l <"$scratch/installed.txt") packages installed"
xwd -root -silent >"$scratch/window.xwd"

# The test laboratory's packages and the tests' and package's Build-Depends, less those that
# the build's own packages depend on (Qt's development files bring python3 and libx11-dev).
mapfile -t build < <("$source_dir/scripts/deps" --build-list)
chroot "$root" apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances "${build[@]}" | grep -v '^ ' | sort -u >"$scratch/closure.txt"
"$source_dir/scripts/deps" --list | cat - <(printf '%s\n' libgtest-dev debhelper) | sort -u |
    comm -23 - "$scratch/closure.txt" >"$scratch/test-only.txt"
e2e_check_eq "no package that only the tests need" "" \
    "$(comm -12 "$scratch/installed.txt" "$scratch/test-only.txt" | tr '\n' ' ')"
e2e_check "the laboratory's compilers, emulators and sessions are among those checked" \
    grep -qx -e clang-14 -e qemu-user-static -e weston -e xvfb -e libgtest-dev "$scratch/test-only.txt"
e2e_click rate
e2e_key ctrl+a
e2e_type 15
e2e_click exit
e2e_wait_exit
e2e_check_eq "Exit: exit code 0" 0 "$E2E_EXIT_CODE"
e2e_check "the rate saved beside the program in the build tree" \
    grep -q $'^VatRateEdit_Text=15.00\r$' "$root/root/dorvane/build/src/app/Dorvan.ini"
e2e_finish
