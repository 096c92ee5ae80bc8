#!/usr/bin/env bash
# Settings writes against real refusals, no injection: a full disk (a small tmpfs, completely full
# and nearly full), a tmpfs out of inodes, a read-only file system, and, as an ordinary user, a folder that takes no new
# file and a file that refuses writing. Needs root (to mount and to switch users); without it the
# test says so and is skipped. Where root may not mount, the ordinary user's checks still count:
# a failure among them fails the test; otherwise it is skipped with the reason and what did run.
# Usage: save_real_faults.sh SAVE_PROBE
set -uo pipefail

if ((EUID != 0)); then
    echo "SKIP-MACHINE: not root (needed to mount a small tmpfs and to run the probe as another user)"
    exit 77
fi

work=$(mktemp -d)
mnt=$work/disk
cleanup() {
    mountpoint -q "$mnt" && umount "$mnt"
    mountpoint -q "$work/inodes" && umount "$work/inodes"
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
# The probe also runs as another user, who may not enter the build tree (a checkout in a home
# folder of mode 0700): that user runs a copy in the work folder.
cp "$1" "$work/save_probe"
probe=$work/save_probe
key='MainFrm\NormPos'
old_text=$'[MainFrm]\r\nShowCmd=1\r\nNormPos=423,287,600,481\r\n\r\n'
failures=0
checks=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# check NAME FOLDER WANTED_OUTPUT WANTED_TEXT_OR_"new" OUTPUT: the probe's output, the file's
# bytes, and nothing else left in the folder.
check() {
    local name=$1 folder=$2 want_out=$3 want=$4 out=$5
    checks=$((checks + 1))
    [[ $out == "$want_out" ]] || fail "$name: printed '$out', wanted '$want_out'"
    if [[ $want == old ]]; then
        printf '%s' "$old_text" | cmp -s - "$folder/Dorvan.ini" || fail "$name: old file changed"
    else
        grep -q "NormPos=$want" "$folder/Dorvan.ini" || fail "$name: new text not written"
    fi
    local left
    left=$(find "$folder" -mindepth 1 ! -name Dorvan.ini ! -name 'fill*' -printf '%f ')
    [[ -z $left ]] || fail "$name: left $left"
}

# As an ordinary user: the folder is root's, so no new file can be made there.
user_folder=$work/user
mkdir -m 755 "$user_folder"
as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
printf '%s' "$old_text" >"$user_folder/Dorvan.ini"
chmod 666 "$user_folder/Dorvan.ini"
out=$("${as_user[@]}" "$probe" "$user_folder" write "$key" 1,1,1,1)
check "folder refuses, file accepts: written in place" "$user_folder" ok 1,1,1,1 "$out"

printf '%s' "$old_text" >"$user_folder/Dorvan.ini"
chmod 644 "$user_folder/Dorvan.ini"
out=$("${as_user[@]}" "$probe" "$user_folder" write "$key" 2,2,2,2)
check "folder and file refuse" "$user_folder" \
    "error: Cannot create file \"$user_folder/Dorvan.ini\". Permission denied" old "$out"

# Sticky, as /tmp: the folder takes a new file, yet nobody but root may replace root's file.
chmod 1777 "$user_folder"
out=$("${as_user[@]}" "$probe" "$user_folder" write "$key" 3,3,3,3)
check "folder accepts, file refuses: not replaced behind its back" "$user_folder" \
    "error: Cannot create file \"$user_folder/Dorvan.ini\". Permission denied" old "$out"

# Open to all and not sticky: anybody could put a link in the file's place, so nothing is saved.
chmod 666 "$user_folder/Dorvan.ini"
chmod 777 "$user_folder"
out=$("${as_user[@]}" "$probe" "$user_folder" write "$key" 4,4,4,4)
check "folder open to all: refused" "$user_folder" \
    "error: Cannot create file \"$user_folder/Dorvan.ini\". The folder \"$user_folder\" can be changed by another user" \
    old "$out"

mkdir "$mnt"
if ! mount -t tmpfs -o size=256k,mode=755 tmpfs "$mnt" 2>"$work/mount.err"; then
    if ((failures)); then
        echo "$failures failures in the $checks checks as an ordinary user; cannot mount a tmpfs here"
        exit 1
    fi
    echo "SKIP-MACHINE: cannot mount a tmpfs here ($(paste -s -d ' ' "$work/mount.err")); full disk and" \
        "read-only file system not tested, the $checks checks as an ordinary user passed"
    exit 77
fi

long_value=$(head -c 20000 /dev/zero | tr '\0' 7)

# Completely full: not even the first page of the new text fits.
printf '%s' "$old_text" >"$mnt/Dorvan.ini"
dd if=/dev/zero of="$mnt/fill" bs=4k status=none 2>/dev/null
out=$("$probe" "$mnt" write "$key" "$long_value")
check "disk full" "$mnt" \
    "error: Cannot create file \"$mnt/Dorvan.ini\". No space left on device" old "$out"
rm -f "$mnt"/fill*

# Two pages free: the first write goes through, a later one fails part way.
dd if=/dev/zero of="$mnt/fill-gap" bs=4k count=2 status=none
dd if=/dev/zero of="$mnt/fill" bs=4k status=none 2>/dev/null
rm "$mnt/fill-gap"
out=$("$probe" "$mnt" write "$key" "$long_value")
check "disk full part way through" "$mnt" \
    "error: Cannot create file \"$mnt/Dorvan.ini\". No space left on device" old "$out"
rm -f "$mnt"/fill*

# Room again: the same write goes through.
out=$("$probe" "$mnt" write "$key" "$long_value")
check "room again" "$mnt" ok "$long_value" "$out"

# In place (the folder is root's, the probe runs as nobody and may only write the file) on a full
# disk: the longer text cannot get its room, and the old file stays byte for byte, not cut.
printf '%s' "$old_text" >"$mnt/Dorvan.ini"
chmod 666 "$mnt/Dorvan.ini"
dd if=/dev/zero of="$mnt/fill" bs=4k status=none 2>/dev/null
out=$("${as_user[@]}" "$probe" "$mnt" write "$key" "$long_value")
check "in place, disk full" "$mnt" \
    "error: Cannot create file \"$mnt/Dorvan.ini\". No space left on device" old "$out"
rm -f "$mnt"/fill*
dd if=/dev/zero of="$mnt/fill-gap" bs=4k count=2 status=none
dd if=/dev/zero of="$mnt/fill" bs=4k status=none 2>/dev/null
rm "$mnt/fill-gap"
out=$("${as_user[@]}" "$probe" "$mnt" write "$key" "$long_value")
check "in place, disk full part way through" "$mnt" \
    "error: Cannot create file \"$mnt/Dorvan.ini\". No space left on device" old "$out"
rm -f "$mnt"/fill*
out=$("${as_user[@]}" "$probe" "$mnt" write "$key" "$long_value")
check "in place, room again" "$mnt" ok "$long_value" "$out"

# Out of inodes, with room for bytes: no new file can be made, but the old one takes the text
# in place.
inodes=$work/inodes
mkdir "$inodes"
mount -t tmpfs -o size=256k,nr_inodes=16,mode=755 tmpfs "$inodes"
printf '%s' "$old_text" >"$inodes/Dorvan.ini"
for ((n = 0; n < 64; n++)); do
    : 2>/dev/null >"$inodes/fill-$n" || break
done
out=$("$probe" "$inodes" write "$key" 5,5,5,5)
check "out of inodes: written in place" "$inodes" ok 5,5,5,5 "$out"
umount "$inodes"

printf '%s' "$old_text" >"$mnt/Dorvan.ini"
mount -o remount,ro "$mnt"
out=$("$probe" "$mnt" write "$key" 4,4,4,4)
check "read-only file system" "$mnt" \
    "error: Cannot create file \"$mnt/Dorvan.ini\". Read-only file system" old "$out"

if ((failures)); then
    echo "$failures of $checks checks failed"
    exit 1
fi
echo "all $checks checks passed"
