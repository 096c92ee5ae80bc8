#!/usr/bin/env bash
# Errors reach a modal box captioned "Dorvane" and leave the window usable: a product of VAT rate
# and gross beyond the amount range, a rate beyond the range of a double, a save beyond the
# file-size limit, and saves that another user tries to redirect with links and folders.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# Sets the rate and gross fields as a user does and presses "Calculate".
calculate() { # rate, gross
    e2e_click rate
    e2e_key ctrl+a
    e2e_type "$1"
    e2e_click gross
    e2e_key ctrl+a
    e2e_type "$2"
    e2e_click calculate
}

no_box() { ! e2e_wait_box 1; }

e2e_start_x
e2e_start_app --lang en_US.UTF-8

calculate 15 100
e2e_check_eq "before the error: VAT" '$13.04' "$(e2e_read_field vat)"

# One ten-thousandth more gross than the largest product that fits.
calculate 1000 92233720368547.7581
e2e_check "product out of range: an error box comes up" e2e_wait_box 5
boxes=$(e2e_dismiss_boxes)
e2e_check_eq "product out of range: one box" 1 "$boxes"
e2e_check_eq "product out of range: VAT unchanged" '$13.04' "$(e2e_read_field vat)"
e2e_check_eq "product out of range: net unchanged" '$86.96' "$(e2e_read_field net)"
calculate 20 120
e2e_check_eq "after the box: VAT computed afresh" '$20.00' "$(e2e_read_field vat)"
e2e_check_eq "after the box: net computed afresh" '$100.00' "$(e2e_read_field net)"

# A rate of 400 nines does not fit a double; showing it is an overflow, reported each time the
# field shows it. The user then types over it where it stands.
nines=$(printf '9%.0s' {1..400})
e2e_click rate
e2e_key ctrl+a
e2e_paste "$nines"
e2e_check "rate beyond a double: an error box comes up" e2e_wait_box 5
boxes=$(e2e_dismiss_boxes)
# One attempt to show, one box: neither the box taking the activation from the field nor
# giving it back is another attempt.
e2e_check_eq "rate beyond a double: one box" 1 "$boxes"
e2e_check "rate beyond a double: the program still runs" e2e_app_running
e2e_key ctrl+a
e2e_type 15
e2e_click gross
e2e_key ctrl+a
e2e_type 100
e2e_click calculate
e2e_check "after the overflow: no further box" no_box
e2e_check_eq "after the overflow: VAT of an ordinary rate" '$13.04' "$(e2e_read_field vat)"
e2e_check_eq "after the overflow: net of an ordinary rate" '$86.96' "$(e2e_read_field net)"

e2e_click exit
e2e_wait_exit
e2e_check_eq "Exit ends the program with exit code 0" 0 "$E2E_EXIT_CODE"

# A file-size limit smaller than the new settings file: the save fails with the system's text in
# the box instead of ending the program, the old file stays and no temporary file is left.
old_ini=$'[MainFrm]\r\nVatRateEdit_Text=5\r\n\r\n'
e2e_start_app --via "prlimit --fsize=${#old_ini}" --ini "$old_ini"
e2e_tab
e2e_type 6
e2e_click exit
e2e_check "file-size limit: the save's error box" e2e_wait_box 5
e2e_dismiss_boxes >/dev/null
e2e_wait_exit
e2e_check_eq "file-size limit: exit code" 0 "$E2E_EXIT_CODE"
e2e_check_eq "file-size limit: the old file kept" "${old_ini}x" "$(cat "$E2E_INI"; printf x)"
e2e_check "file-size limit: no temporary file left" \
    test -z "$(find "$E2E_APP_DIR" -name '.Dorvan.ini.*.tmp')"

# Plantings by another local user. The victim (uid 64101) runs a copy from a folder that is not
# theirs, so the settings go to their own configuration folder; the attacker (uid 64102) gets
# that folder made, or puts a link where the victim saves. Every save through such a step fails
# with the error box and leaves the victim's notes as they were; the victim's own links work.
victim=64101 attacker=64102
users=$E2E_TMP/users
chmod 711 "$E2E_TMP"
mkdir -m 755 "$users" "$users/opt"
cp "$E2E_BIN" "$users/opt/dorvane"
home=$users/victim
mkdir -m 711 "$home" # others may pass through, as into many homes
mkdir -m 755 "$home/.config"
printf 'my notes\n' >"$home/notes"
chmod 600 "$home/notes"
chown -R "$victim:$victim" "$home"
as_victim=(--via "setpriv --reuid=$victim --regid=$victim --clear-groups"
    --env "HOME=$home" --env "XDG_CONFIG_HOME=$home/.config")
# Starts PROGRAM as the victim, types a rate and presses "Exit"; sets boxes to how many boxes
# came up.
leave_with_a_rate() { # program
    e2e_start_app --program "$1" "${as_victim[@]}"
    e2e_tab
    e2e_type 15
    e2e_click exit
    boxes=$(e2e_dismiss_boxes)
    e2e_wait_exit
}
notes_kept() { [[ "$(cat "$home/notes")" == "my notes" ]]; }
# The box's text cannot be read here; the last write, at the close, logs the same message.
said() { grep -aqF -- "$1" "$E2E_TMP/output.log"; }

mkdir -m 777 "$home/.config/dorvane"
chown "$attacker:$attacker" "$home/.config/dorvane"
setpriv --reuid=$attacker --regid=$attacker --clear-groups ln -s "$home/notes" "$home/.config/dorvane/Dorvan.ini"
leave_with_a_rate "$users/opt/dorvane"
e2e_check_eq "attacker's folder as the settings folder: one box" 1 "$boxes"
e2e_check_eq "attacker's folder as the settings folder: exit code" 0 "$E2E_EXIT_CODE"
e2e_check "attacker's folder as the settings folder: the notes kept" notes_kept
e2e_check "attacker's folder as the settings folder: the message names the link" \
    said "The link \"$home/.config/dorvane/Dorvan.ini\" belongs to another user"
rm -rf "$home/.config/dorvane"

mkdir -m 777 "$users/shared-by-attacker"
chown "$attacker:$attacker" "$users/shared-by-attacker"
setpriv --reuid=$attacker --regid=$attacker --clear-groups ln -s "$home/notes" "$users/shared-by-attacker/Dorvan.ini"
setpriv --reuid=$victim --regid=$victim --clear-groups ln -s "$users/shared-by-attacker" "$home/.config/dorvane"
leave_with_a_rate "$users/opt/dorvane"
e2e_check_eq "settings folder a link to the attacker's folder: one box" 1 "$boxes"
e2e_check "settings folder a link to the attacker's folder: the notes kept" notes_kept
e2e_check "settings folder a link to the attacker's folder: the message names the link" \
    said "The link \"$users/shared-by-attacker/Dorvan.ini\" belongs to another user"
rm -f "$home/.config/dorvane"

mkdir -m 1777 "$users/tmp"
# From the copy in opt: the victim may not enter the build tree (a checkout in a 0700 home).
setpriv --reuid=$victim --regid=$victim --clear-groups cp "$users/opt/dorvane" "$users/tmp/dorvane"
setpriv --reuid=$attacker --regid=$attacker --clear-groups ln -s "$home/notes" "$users/tmp/Dorvan.ini"
leave_with_a_rate "$users/tmp/dorvane"
e2e_check_eq "portable copy in a sticky shared folder, attacker's link: one box" 1 "$boxes"
e2e_check "portable copy in a sticky shared folder, attacker's link: the notes kept" notes_kept

# As root: the attacker's link to a file only root may read.
printf 'root only\n' >"$users/root-only"
chmod 600 "$users/root-only"
mkdir -m 1777 "$users/tmp-root"
cp "$E2E_BIN" "$users/tmp-root/dorvane"
setpriv --reuid=$attacker --regid=$attacker --clear-groups ln -s "$users/root-only" "$users/tmp-root/Dorvan.ini"
e2e_start_app --program "$users/tmp-root/dorvane"
e2e_tab
e2e_type 15
e2e_click exit
boxes=$(e2e_dismiss_boxes)
e2e_wait_exit
e2e_check_eq "root, attacker's link in a sticky folder: one box" 1 "$boxes"
e2e_check_eq "root, attacker's link in a sticky folder: the file kept" "root only" "$(cat "$users/root-only")"

# The victim's own links (a dotfiles manager) still work.
mkdir -p "$home/dotfiles/dorvane"
chown -R "$victim:$victim" "$home/dotfiles"
setpriv --reuid=$victim --regid=$victim --clear-groups ln -s ../dotfiles/dorvane "$home/.config/dorvane"
leave_with_a_rate "$users/opt/dorvane"
e2e_check_eq "own link as the settings folder: no box" 0 "$boxes"
e2e_check "own link as the settings folder: saved through it" \
    grep -q $'^VatRateEdit_Text=15.00\r$' "$home/dotfiles/dorvane/Dorvan.ini"

e2e_finish
