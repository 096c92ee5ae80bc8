#!/usr/bin/env bash
# `cmake --install` into a staging folder: the tree, the validated desktop entry and metainfo, the
# icons, uninstalling by the manifest, and the installed program started through its link keeping
# its settings file beside the real binary and showing its icon.
#   install.sh PATH-TO-dorvane BUILD-DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
build=$(readlink -f "$2")

prefix=/opt/dorvane-install-check
stage=$E2E_TMP/stage
root=$stage$prefix
# The install writes the build's install_manifest.txt: keep a real install's manifest intact.
manifest=$build/install_manifest.txt
if [[ -f "$manifest" ]]; then
    cp "$manifest" "$E2E_TMP/manifest.saved"
    e2e_at_exit cp "$E2E_TMP/manifest.saved" "$manifest"
else
    e2e_at_exit rm -f "$manifest"
fi
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 ||
    e2e_fatal "cmake --install failed: $(cat "$E2E_TMP/install.log")"

e2e_check "the program in lib/dorvane" test -x "$root/lib/dorvane/dorvane"
# A run path would make the loader look for Qt in the current or the program's folder first.
no_run_path() { ! readelf -d "$1" | grep -Eq '\((RPATH|RUNPATH)\)'; }
e2e_check "the installed program has no run path" no_run_path "$root/lib/dorvane/dorvane"
e2e_check "the built program has no run path" no_run_path "$E2E_BIN"
e2e_check_eq "bin/dorvane links to it" "../lib/dorvane/dorvane" "$(readlink "$root/bin/dorvane")"

# Width and height from a PNG's header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*2^24+$2*2^16+$3*2^8+$4 "x" $5*2^24+$6*2^16+$7*2^8+$8 }'; }
for size in 16 24 32 48; do
    e2e_check_eq "icon ${size}x${size}" "${size}x${size}" \
        "$(png_size "$root/share/icons/hicolor/${size}x${size}/apps/dorvane.png")"
done
e2e_check "scalable icon" grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/dorvane.svg"

desktop=$root/share/applications/org.dorvane.Dorvane.desktop
e2e_check "desktop entry passes desktop-file-validate" desktop-file-validate "$desktop"
e2e_check_eq "desktop entry runs the installed link" "Exec=$prefix/bin/dorvane" "$(grep '^Exec=' "$desktop")"
e2e_check_eq "desktop entry names the icon" "Icon=dorvane" "$(grep '^Icon=' "$desktop")"

metainfo=$root/share/metainfo/org.dorvane.Dorvane.metainfo.xml
e2e_check "metainfo passes appstreamcli validate --pedantic" \
    appstreamcli validate --pedantic --no-net "$metainfo"
e2e_check "metainfo passes appstream-util validate-relax" \
    appstream-util validate-relax --nonet "$metainfo"
e2e_check "metainfo names the project's MIT licence" \
    grep -q '<project_license>MIT</project_license>' "$metainfo"
e2e_check "metainfo carries version 1.0.1" grep -q '<release version="1.0.1"' "$metainfo"

# The installed program, started through bin/dorvane: its settings land beside the real binary.
e2e_start_x
e2e_start_app --program "$root/bin/dorvane"
e2e_check "the window carries the icon at 16, 24, 32 and 48 pixels" \
    bash -c "xprop -id $E2E_WIN _NET_WM_ICON | grep -c 'Icon ([0-9]* x [0-9]*)' | grep -qx 4"
e2e_click exit
e2e_wait_exit
e2e_check_eq "installed program: exit code 0" 0 "$E2E_EXIT_CODE"
e2e_check "Dorvan.ini beside the real binary" test -s "$root/lib/dorvane/Dorvan.ini"
e2e_check "no Dorvan.ini beside the link" test ! -e "$root/bin/Dorvan.ini"

# Uninstalling as the README says removes every installed file; the settings file stays.
sed "s|^|$stage|" "$manifest" | xargs -d '\n' rm -f --
left=$(cd "$stage" && find . -type f -o -type l | sort | tr '\n' ' ')
e2e_check_eq "uninstall leaves only the settings file" "./${prefix#/}/lib/dorvane/Dorvan.ini " "$left"
e2e_finish
