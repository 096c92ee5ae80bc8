#!/usr/bin/env bash
# Compiles the single-byte locales the tests read into DIR, for LOCPATH=DIR, leaving the
# system's locales alone. A locale already there is kept.
set -euo pipefail
dir=${1:?usage: generate_locales.sh DIR}
mkdir -p "$dir"
# source | character set | name
locales=(
    "fr_FR ISO-8859-1 fr_FR.ISO-8859-1"
    "ru_RU KOI8-R ru_RU.KOI8-R"
    "de_DE@euro ISO-8859-15 de_DE.ISO-8859-15@euro"
)
for entry in "${locales[@]}"; do
    read -r source charset name <<<"$entry"
    [[ -f "$dir/$name/LC_MONETARY" ]] && continue
    localedef --no-archive -i "$source" -f "$charset" "$dir/$name"
done
