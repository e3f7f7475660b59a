#!/bin/sh
# koldump and midicsv side by side on the same MIDI files: both parse a file
# and print it as text. Two figures: the public test files (small, so the
# start of the process dominates) and one large file made here with csvmidi
# (16 tracks of 7000 notes, so parsing and printing dominate).
# Usage: bench/koldump_vs_midicsv.sh [BIN_DIR] [ROUNDS]  (build/bin, 20)
# Uses hyperfine when it is installed, else a loop timed with date.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bin}
rounds=${2:-20}
corpus=$here/../../shared/testdata/smf-corpus
koldump=$bin/koldump
[ -x "$koldump" ] || { echo "no $koldump: build it first" >&2; exit 1; }
command -v midicsv >/dev/null && command -v csvmidi >/dev/null || { echo "midicsv is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The test files both programs read without error.
files=
for f in "$corpus"/*.mid "$here"/../tests/data/files/*.mid; do
    if "$koldump" "$f" >/dev/null 2>&1 && midicsv "$f" >/dev/null 2>&1; then files="$files $f"; fi
done
count=$(echo $files | wc -w)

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

if command -v hyperfine >/dev/null; then
    hyperfine --warmup 2 --runs "$rounds" -N \
        "sh -c 'for f in $files; do $koldump \$f >/dev/null; done'" \
        "sh -c 'for f in $files; do midicsv \$f >/dev/null; done'"
    hyperfine --warmup 2 --runs "$rounds" -N "$koldump $work/large.mid" "midicsv $work/large.mid"
    exit 0
fi

run() {  # run PROGRAM FILES...: nanoseconds for ROUNDS passes over the files
    program=$1
    shift
    start=$(date +%s%N)
    i=0
    while [ $i -lt "$rounds" ]; do
        for f in "$@"; do "$program" "$f" >/dev/null; done
        i=$((i + 1))
    done
    echo $(( $(date +%s%N) - start ))
}
report() {  # report TITLE FILES OURS THEIRS
    echo "$1" | awk '{print}'
    echo "$3 $4 $rounds $2" | awk '{
        printf "  koldump %.3f ms per file, midicsv %.3f ms per file: koldump is %.2fx as fast\n",
               $1 / 1e6 / ($3 * $4), $2 / 1e6 / ($3 * $4), $2 / $1 }'
}
# shellcheck disable=SC2086
report "$count test files, $rounds rounds:" "$count" "$(run "$koldump" $files)" "$(run midicsv $files)"
report "one large file ($(wc -c < "$work/large.mid") bytes), $rounds rounds:" 1 \
    "$(run "$koldump" "$work/large.mid")" "$(run midicsv "$work/large.mid")"
