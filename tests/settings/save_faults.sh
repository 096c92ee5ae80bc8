#!/usr/bin/env bash
# Fails every system call of one settings write in turn, with each of EIO, ENOSPC, EROFS and
# EACCES, and then kills the process at each of those calls, on the real code under strace.
# After an injected failure: the error is raised with the system's text, the old file is byte for
# byte as it was (or, past the rename, the new one), and no temporary file is left. After a kill:
# the file is exactly the old or the new text and reads back.
# Usage: save_faults.sh SAVE_PROBE
set -uo pipefail
probe=$1

if ! strace -qq -o /dev/null true 2>/dev/null; then
    echo "SKIP-MACHINE: no ptrace here, strace cannot trace the probe"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
dir=$work/folder
file=$dir/Dorvan.ini
key='MainFrm\NormPos'
old_value=423,287,600,481
new_value=0,0,640,480
old=$work/old.ini
new=$work/new.ini
printf '[MainFrm]\r\nShowCmd=1\r\nNormPos=%s\r\n\r\n' "$old_value" >"$old"
printf '[MainFrm]\r\nShowCmd=1\r\nNormPos=%s\r\n\r\n' "$new_value" >"$new"
declare -A text=([EIO]="Input/output error" [ENOSPC]="No space left on device"
    [EROFS]="Read-only file system" [EACCES]="Permission denied")
failures=0

reset() {
    rm -rf "$dir"
    mkdir -m 755 "$dir"
    cp "$old" "$file"
}

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Everything in the folder but the file itself: a temporary file left behind.
leftovers() { find "$dir" -mindepth 1 ! -name Dorvan.ini -printf '%f '; }

# Which of the two texts the file holds now: old, new, or what else it is.
holds() {
    if cmp -s "$file" "$old"; then
        echo old
    elif cmp -s "$file" "$new"; then
        echo new
    elif [[ -e $file ]]; then
        echo "other: $(od -c "$file" | head -3)"
    else
        echo missing
    fi
}

# The calls of the write, between the probe's two getppid() markers, as "name ordinal phase line":
# the ordinal counts that call from the start of the process, as strace's when= does; the phase is
# read (before the file is closed after reading), save (up to the rename) or done (after it).
trace_points() {
    reset
    strace -qq -o "$work/trace" "$probe" "$dir" write "$key" "$new_value" >/dev/null
    awk '
        { name = $0; sub(/\(.*/, "", name); count[name]++ }
        /^getppid\(/ { marker++; next }
        marker == 1 {
            if (phase == "") phase = "read"
            printf "%s %d %s %s\n", name, count[name], phase, $0
            if (phase == "read" && name == "close") phase = "save"
            else if (name == "rename") phase = "done"
        }' "$work/trace"
}

mapfile -t points < <(trace_points)
((${#points[@]} > 10)) || { echo "FAIL: could not trace the write (${#points[@]} calls)"; exit 1; }

injected=0
intact=0
for point in "${points[@]}"; do
    read -r name n phase line <<<"$point"
    case $name in
    mmap | munmap | brk | mremap | getpid | geteuid) continue ;; # memory and ids, not the save
    esac
    for err in EIO ENOSPC EROFS EACCES; do
        reset
        out=$(strace -qq -o /dev/null -e trace="$name" -e inject="$name:error=$err:when=$n" \
            "$probe" "$dir" write "$key" "$new_value")
        injected=$((injected + 1))
        if [[ $name == close && $phase != save ]]; then
            want_out="ok" want_file=new # closing what was only read loses nothing
        elif [[ $line == *O_EXCL* && $err == EACCES ]]; then
            want_out="ok" want_file=new # the folder refuses a new file: written in place
        elif [[ $phase == read ]]; then
            want_out="error: Cannot open file \"$file\". ${text[$err]}" want_file=old
        elif [[ $phase == save ]]; then
            want_out="error: Cannot create file \"$file\". ${text[$err]}" want_file=old
        else
            want_out="error: Cannot create file \"$file\". ${text[$err]}" want_file=new
        fi
        got_file=$(holds)
        [[ $out == "$want_out" ]] || fail "$err at $line: printed '$out', wanted '$want_out'"
        [[ $got_file == "$want_file" ]] || fail "$err at $line: file holds $got_file"
        [[ -z $(leftovers) ]] || fail "$err at $line: left $(leftovers)"
        [[ $got_file == old ]] && intact=$((intact + 1))
    done
done
echo "errors injected: $injected runs over ${#points[@]} calls; old file intact after $intact"

# The folder refuses a new file (EACCES on the temporary file's creation, every later openat too):
# the in-place write's own failures must still be reported.
temp_open=""
for point in "${points[@]}"; do
    read -r name n phase line <<<"$point"
    [[ $line == *O_EXCL* ]] && temp_open=$n
done
in_place=0
for point in "openat:when=$((temp_open + 1))" write:when=1 ftruncate:when=1 fsync:when=1; do
    call=${point%%:*}
    for err in EIO ENOSPC; do
        reset
        injections=(-e "inject=openat:error=EACCES:when=$temp_open")
        if [[ $call == openat ]]; then
            injections=(-e "inject=openat:error=EACCES:when=$temp_open+")
            err=EACCES
        else
            injections+=(-e "inject=${point/:/:error=$err:}")
        fi
        out=$(strace -qq -o /dev/null -e trace=openat,write,ftruncate,fsync "${injections[@]}" \
            "$probe" "$dir" write "$key" "$new_value")
        in_place=$((in_place + 1))
        want_out="error: Cannot create file \"$file\". ${text[$err]}"
        [[ $out == "$want_out" ]] || fail "in place, $err on $point: printed '$out'"
        [[ -z $(leftovers) ]] || fail "in place, $err on $point: left $(leftovers)"
    done
done
echo "in-place write: $in_place failures injected, each reported"

# A kill at each call of the write.
killed=0
old_after=0
new_after=0
stray=0
for point in "${points[@]}"; do
    read -r name n phase line <<<"$point"
    reset
    (strace -qq -o /dev/null -e trace="$name" -e inject="$name:signal=KILL:when=$n" \
        "$probe" "$dir" write "$key" "$new_value"; :) >/dev/null 2>&1
    killed=$((killed + 1))
    got_file=$(holds)
    read_back=$("$probe" "$dir" read "$key")
    if [[ $got_file == old && $read_back == "ok $old_value" ]]; then
        old_after=$((old_after + 1))
    elif [[ $got_file == new && $read_back == "ok $new_value" ]]; then
        new_after=$((new_after + 1))
    else
        fail "killed at $line: file holds $got_file, read '$read_back'"
    fi
    [[ -n $(leftovers) ]] && stray=$((stray + 1))
done
echo "killed at $killed calls: old text $old_after, new text $new_after," \
    "temporary file left by $stray"

if ((failures)); then
    echo "$failures failures"
    exit 1
fi
echo "all intact"
