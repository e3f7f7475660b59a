#!/bin/sh
# koldump and midicsv side by side on the same MIDI files: both parse the
# file and print it as text. Usage: bench/koldump_vs_midicsv.sh [BIN_DIR] [ROUNDS]
# (BIN_DIR defaults to build/bin, ROUNDS to 20). Uses hyperfine when installed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/bin}
rounds=${2:-20}
corpus=$here/../../shared/testdata/smf-corpus
koldump=$bin/koldump
[ -x "$koldump" ] || { echo "no $koldump: build it first" >&2; exit 1; }
command -v midicsv >/dev/null || { echo "midicsv is not installed" >&2; exit 1; }

# The files both programs read without error.
files=
for f in "$corpus"/*.mid "$here"/../tests/data/files/*.mid; do
    if "$koldump" "$f" >/dev/null 2>&1 && midicsv "$f" >/dev/null 2>&1; then files="$files $f"; fi
done
count=$(echo $files | wc -w)

if command -v hyperfine >/dev/null; then
    hyperfine --warmup 2 --runs "$rounds" -N \
        "sh -c 'for f in $files; do $koldump \$f >/dev/null; done'" \
        "sh -c 'for f in $files; do midicsv \$f >/dev/null; done'"
    exit 0
fi

run() {  # run PROGRAM: nanoseconds for ROUNDS passes over the files
    start=$(date +%s%N)
    i=0
    while [ $i -lt "$rounds" ]; do
        for f in $files; do "$1" "$f" >/dev/null; done
        i=$((i + 1))
    done
    echo $(( $(date +%s%N) - start ))
}
ours=$(run "$koldump")
theirs=$(run midicsv)
per() { echo "$1 $rounds $count" | awk '{printf "%.3f", $1 / 1e6 / ($2 * $3)}'; }
echo "files: $count, rounds: $rounds"
echo "koldump: $(per "$ours") ms per file"
echo "midicsv: $(per "$theirs") ms per file"
echo "$theirs $ours" | awk '{printf "koldump is %.2fx as fast as midicsv\n", $1 / $2}'
