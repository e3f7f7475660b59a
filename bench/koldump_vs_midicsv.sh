#!/bin/sh
# koldump and midicsv side by side on the same MIDI files: both parse a file
# and print it as text, one process per file. Three sets:
#  - the game music of Debian's openttd-openmsx and planetblupi-music-midi
#    (files of 8 to 150 KB that real players load), when installed;
#  - the public test files (small, so starting the process dominates);
#  - one large file made here with csvmidi (16 tracks of 7000 notes, so
#    parsing and printing dominate).
# For each set: the whole set run in one loop (total), and each file timed
# on its own, the median of the per-file ratios.
# Usage: bench/koldump_vs_midicsv.sh [BIN_DIR] [RUNS]  (build/bin, 20)
# Needs hyperfine, midicsv and csvmidi (make deps-bench installs them).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bin}
runs=${2:-20}
koldump=$bin/koldump
[ -x "$koldump" ] || { echo "no $koldump: build it first" >&2; exit 1; }
for tool in midicsv csvmidi hyperfine; do
    command -v $tool >/dev/null || { echo "$tool is not installed (make deps-bench)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The files of a set that both programs read without error.
readable() {
    for f in "$@"; do
        [ -f "$f" ] || continue
        if "$koldump" "$f" >/dev/null 2>&1 && midicsv "$f" >/dev/null 2>&1; then echo "$f"; fi
    done
}

# Median of the hyperfine CSV's median column, for each of the two commands.
medians() {
    awk -F, 'NR > 1 { print $4 }' "$1" | tr '\n' ' '
}

compare() {  # compare TITLE LISTFILE
    title=$1 list=$2
    count=$(wc -l < "$list")
    [ "$count" -gt 0 ] || { echo "$title: no files"; return; }
    files=$(tr '\n' ' ' < "$list")
    hyperfine -N --style none --warmup 3 --runs "$runs" --export-csv "$work/total.csv" \
        "sh -c 'for f in $files; do $koldump \$f >/dev/null; done'" \
        "sh -c 'for f in $files; do midicsv \$f >/dev/null; done'" >/dev/null 2>&1
    set -- $(medians "$work/total.csv")
    total="$1 $2"
    : > "$work/ratios"
    while read -r f; do
        hyperfine -N --style none --warmup 3 --runs "$runs" --export-csv "$work/one.csv" "$koldump $f" "midicsv $f" >/dev/null 2>&1
        set -- $(medians "$work/one.csv")
        echo "$1 $2" | awk '{ print $2 / $1 }' >> "$work/ratios"
    done < "$list"
    median=$(sort -g "$work/ratios" | awk '{ r[NR] = $1 } END { print (NR % 2) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2 }')
    echo "$total $median $count" | awk -v t="$title" '{
        printf "%s (%d files): all in one loop koldump %.1f ms, midicsv %.1f ms: %.2fx as fast; per file, median %.2fx\n",
               t, $4, $1 * 1e3, $2 * 1e3, $2 / $1, $3 }'
}

readable /usr/share/games/openttd/baseset/openmsx/*.mid /usr/share/planetblupi/music/*.mid > "$work/games"
compare "game music of openttd-openmsx and planetblupi-music-midi" "$work/games"
readable "$here"/../tests/data/smf-corpus/*.mid "$here"/../tests/data/files/*.mid > "$work/tests"
compare "public test files" "$work/tests"

awk 'BEGIN {
    print "0, 0, Header, 1, 16, 192"
    for (t = 1; t <= 16; t++) {
        print t ", 0, Start_track"
        for (i = 0; i < 7000; i++) {
            printf "%d, %d, Note_on_c, %d, %d, 100\n", t, i * 48, t - 1, 40 + i % 40
            printf "%d, %d, Note_off_c, %d, %d, 0\n", t, i * 48 + 24, t - 1, 40 + i % 40
        }
        print t ", " 7000 * 48 ", End_track"
    }
    print "0, 0, End_of_file"
}' | csvmidi - "$work/large.mid"
echo "$work/large.mid" > "$work/large"
compare "one large file ($(wc -c < "$work/large.mid") bytes)" "$work/large"
