#!/usr/bin/env bash
# Fails every system call of a settings write in turn, with each of EIO, ENOSPC, EDQUOT, EROFS
# and EACCES, and then kills the process at each of those calls, on the real code under strace.
# Four kinds of write: one value, the window's nine values in one save, and that save in place,
# as an ordinary user in a folder that takes no new file, growing and shrinking the file.
# After an injected failure: the error is raised with the system's text, the old file is byte for
# byte as it was (or, past the rename, the new one), and no temporary file is left. After a kill:
# the file reads back as the old or the new text; in place, blanks after its last line may remain,
# which the reader skips.
# Usage: save_faults.sh SAVE_PROBE
set -uo pipefail

if ! strace -qq -o /dev/null true 2>/dev/null; then
    echo "SKIP-MACHINE: no ptrace here, strace cannot trace the probe"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
# The probe also runs as another user, who may not enter the build tree (a checkout in a home
# folder of mode 0700): that user runs a copy in the work folder.
cp "$1" "$work/save_probe"
probe=$work/save_probe
dir=$work/folder
file=$dir/Dorvan.ini
declare -A text=([EIO]="Input/output error" [ENOSPC]="No space left on device"
    [EDQUOT]="Disk quota exceeded" [EROFS]="Read-only file system" [EACCES]="Permission denied")
failures=0
skipped=""

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The texts of one kind of write: old and new file, and the probe's arguments for the write.
key='MainFrm\NormPos'
set_kind() {
    kind=$1
    as_user=()
    case $kind in
    write)
        printf '[MainFrm]\r\nShowCmd=1\r\nNormPos=423,287,600,481\r\n\r\n' >"$work/old.ini"
        printf '[MainFrm]\r\nShowCmd=1\r\nNormPos=0,0,640,480\r\n\r\n' >"$work/new.ini"
        operation=(write "$key" 0,0,640,480) errors=(EIO ENOSPC EDQUOT EROFS EACCES)
        ;;
    save | in-place-*)
        old_n=423 new_n=7
        [[ $kind == in-place-growing ]] && old_n=7 new_n=423
        state_file "$old_n" "$work/old.ini"
        state_file "$new_n" "$work/new.ini"
        operation=(save "$new_n") errors=(EIO EACCES)
        [[ $kind == in-place-* ]] && as_user=(-u nobody)
        ;;
    esac
    return 0
}

# The file that a save of state N makes, from an empty folder, without faults.
state_file() {
    rm -rf "$work/scratch"
    mkdir "$work/scratch"
    [[ $("$probe" "$work/scratch" save "$1") == ok ]] || fail "cannot make state $1"
    cp "$work/scratch/Dorvan.ini" "$2"
}

# The folder with the old file: writable by the probe, or, in place, root's folder with a file
# anybody may write, so that the probe running as nobody can make no new file there.
reset() {
    rm -rf "$dir"
    mkdir -m 755 "$dir"
    cp "$work/old.ini" "$file"
    if [[ $kind == in-place-* ]]; then
        chmod 666 "$file"
    fi
}

# Everything in the folder but the file itself: a temporary file left behind.
leftovers() { find "$dir" -mindepth 1 ! -name Dorvan.ini -printf '%f '; }

# Whether the file is `ref` followed by nothing but blanks (none at all when exact).
is_copy_of() {
    local ref=$1 length
    length=$(stat -c %s "$ref")
    cmp -s <(head -c "$length" "$file") "$ref" || return 1
    [[ -z $(tail -c +"$((length + 1))" "$file" | tr -d ' ') ]]
}

# Which of the two texts the file holds now: old, new, old+blanks, new+blanks, or what else.
holds() {
    if cmp -s "$file" "$work/old.ini"; then
        echo old
    elif cmp -s "$file" "$work/new.ini"; then
        echo new
    elif [[ ! -e $file ]]; then
        echo missing
    elif is_copy_of "$work/old.ini"; then
        echo old+blanks
    elif is_copy_of "$work/new.ini"; then
        echo new+blanks
    else
        echo "other: $(od -c "$file" | head -4)"
    fi
}

run_probe() { "$probe" "$dir" "${operation[@]}"; }

# The calls of the write, between the probe's two getppid() markers, as "name ordinal phase line":
# the ordinal counts that call from the start of the process, as strace's when= does; the phase is
# read (before the file is closed after reading), save (up to the rename, or in place up to the
# sync) or done (after it).
trace_points() {
    reset
    strace -qq "${as_user[@]}" -o "$work/trace" "$probe" "$dir" "${operation[@]}" >/dev/null
    awk '
        { name = $0; sub(/\(.*/, "", name); count[name]++ }
        /^getppid\(/ { marker++; next }
        marker == 1 {
            if (phase == "") phase = "read"
            printf "%s %d %s %s\n", name, count[name], phase, $0
            if (phase == "read" && name == "close") phase = "save"
            else if (name == "rename" || (name == "fsync" && inplace)) phase = "done"
        }' inplace="$([[ $kind == in-place-* ]] && echo 1)" "$work/trace"
}

check_kind() {
    set_kind "$1"
    local points
    mapfile -t points < <(trace_points)
    if ((${#points[@]} < 8)); then
        fail "$kind: could not trace the write (${#points[@]} calls)"
        return
    fi
    if [[ $kind == in-place-* ]] && ! grep -q '^openat.*O_EXCL.*EACCES' "$work/trace"; then
        fail "$kind: the folder took a new file; the in-place path was not reached"
        return
    fi

    local injected=0 intact=0 point name n phase line err out want_out want_file got_file
    for point in "${points[@]}"; do
        read -r name n phase line <<<"$point"
        case $name in
        mmap | munmap | brk | mremap | getpid | geteuid) continue ;; # memory and ids
        esac
        for err in "${errors[@]}"; do
            reset
            out=$(strace -qq "${as_user[@]}" -o /dev/null -e trace="$name" \
                -e inject="$name:error=$err:when=$n" "$probe" "$dir" "${operation[@]}")
            injected=$((injected + 1))
            if [[ $name == close && $phase != save ]]; then
                want_out="ok" want_file=new # closing what was read, or what is synced
            elif [[ $name == flock ]]; then
                want_out="ok" want_file=new # the lock only guards against a later sweep
            elif [[ $line == *O_EXCL* && ($err == EACCES || $err == ENOSPC || $err == EDQUOT) ]]; then
                want_out="ok" want_file=new # no new file in the folder: written in place
            elif [[ $phase == read ]]; then
                want_out="error: Cannot open file \"$file\". ${text[$err]}" want_file=old
            elif [[ $phase == save ]]; then
                want_out="error: Cannot create file \"$file\". ${text[$err]}" want_file=old
            else
                want_out="error: Cannot create file \"$file\". ${text[$err]}" want_file=new
            fi
            got_file=$(holds)
            [[ $out == "$want_out" ]] ||
                fail "$kind, $err at $line: printed '$out', wanted '$want_out'"
            [[ $got_file == "$want_file" ]] || fail "$kind, $err at $line: file holds $got_file"
            [[ -z $(leftovers) ]] || fail "$kind, $err at $line: left $(leftovers)"
            [[ $got_file == old ]] && intact=$((intact + 1))
        done
    done
    echo "$kind: errors injected: $injected runs over ${#points[@]} calls;" \
        "old file byte for byte after $intact"

    local killed=0 old_after=0 new_after=0 padded=0 stray=0 read_back want_read
    for point in "${points[@]}"; do
        read -r name n phase line <<<"$point"
        reset
        (strace -qq "${as_user[@]}" -o /dev/null -e trace="$name" \
            -e inject="$name:signal=KILL:when=$n" "$probe" "$dir" "${operation[@]}"; :) \
            >/dev/null 2>&1
        killed=$((killed + 1))
        got_file=$(holds)
        [[ -n $(leftovers) ]] && stray=$((stray + 1))
        if [[ $kind == write ]]; then
            read_back=$("$probe" "$dir" read "$key")
            case $got_file in
            old) want_read="ok 423,287,600,481" ;;
            *) want_read="ok 0,0,640,480" ;;
            esac
        else
            read_back=$("$probe" "$dir" state)
            case $got_file in
            old*) want_read="ok $old_n" ;;
            *) want_read="ok $new_n" ;;
            esac
        fi
        case $got_file in
        old | old+blanks) old_after=$((old_after + 1)) ;;
        new | new+blanks) new_after=$((new_after + 1)) ;;
        *) fail "$kind, killed at $line: file holds $got_file" ;;
        esac
        [[ $got_file == *+blanks ]] && padded=$((padded + 1))
        [[ $read_back == "$want_read" ]] ||
            fail "$kind, killed at $line: read '$read_back', wanted '$want_read'"
        # The read back is a later run: it removes what the killed save left.
        [[ -z $(leftovers) ]] || fail "$kind, killed at $line: a later run left $(leftovers)"
    done
    echo "$kind: killed at $killed calls: old text $old_after, new text $new_after" \
        "(with blanks after the last line: $padded), temporary file left by $stray," \
        "each removed by the next run"
}

# The calls on the new file, in order, as "call(args": what the trace of one save shows.
calls_on_temp() {
    awk '/O_EXCL/ { fd = $NF; next }
        fd != "" && $0 ~ "^(fchown|fchmod|write|fsync)\\(" fd "[,)]" {
            sub("\\(" fd, "(N"); sub(/\).*/, ")"); sub(/write\(N, .*/, "write(N,"); print
            if ($0 ~ /^fsync/) exit # the folder may get the same number next
        }' "$work/trace"
}

# The new file gets the old file's owner (as root, the group: a file of another user is refused
# before) and mode before its first byte, and only what it lacks: on a file system without
# owners fchown fails, and nothing there asks for it.
check_mode() {
    set_kind save
    reset
    chmod 640 "$file"
    local want
    if ((EUID == 0)); then
        chown 0:4321 "$file"
        want="fchown(N, 0, 4321) fchmod(N, 0640) write(N, fsync(N)"
    else
        want="fchmod(N, 0640) write(N, fsync(N)"
    fi
    (umask 022 && strace -qq -o "$work/trace" "$probe" "$dir" save 7 >/dev/null)
    local got
    got=$(calls_on_temp | tr '\n' ' ')
    [[ $got == "$want " ]] || fail "mode: calls on the new file '$got', wanted '$want'"
    [[ $(stat -c %a "$file") == 640 ]] || fail "mode: $(stat -c %a "$file") after the save"

    reset
    chmod 600 "$file"
    (umask 077 && strace -qq -o "$work/trace" "$probe" "$dir" save 7 >/dev/null)
    got=$(calls_on_temp | tr '\n' ' ')
    [[ $got == "write(N, fsync(N) " ]] || fail "mode already right: calls '$got'"
    echo "mode: owner and mode set before the first byte, and only where they differ"
}

check_kind write
check_kind save
check_mode
if ((EUID == 0)) && id nobody >/dev/null 2>&1; then
    check_kind in-place-shrinking
    check_kind in-place-growing
else
    skipped="in place (the probe run as nobody in a folder it cannot write)"
fi

if ((failures)); then
    echo "$failures failures"
    exit 1
fi
if [[ -n $skipped ]]; then
    echo "SKIP-MACHINE: not root or no user nobody, so not tested: $skipped; everything else intact"
    exit 77
fi
echo "all intact"
