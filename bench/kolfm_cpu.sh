#!/bin/bash
# CPU of a running kolfm, headless: idle, and holding the test note with the
# sound rendered into a WAV file in real time (Nuked core), as the child's
# user + system time over its wall time.
#
#   bench/kolfm_cpu.sh [BUILD_DIR] [SECONDS]      (defaults: build, 10)
#
# Start-up and exit are inside the figures, so they are upper bounds.
# Goal: idle below 1 % of a core.
set -eu
build=${1:-build}
seconds=${2:-10}
kolfm=$(realpath "$build/bin/kolfm")
dir=$(mktemp -d "${TMPDIR:-/tmp}/kolfm-cpu-XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir"

measure() {  # name, keys, audio
    printf '%s\n' "$2" > keys.txt
    local start end
    TIMEFORMAT='%U %S'
    start=$(date +%s.%N)
    local cpu
    cpu=$( { time KOLMTERM=none KOLMKEYS=keys.txt KOLMMIDI=none KOLMAUDIO=$3 "$kolfm" >/dev/null 2>&1; } 2>&1 )
    end=$(date +%s.%N)
    awk -v n="$1" -v c="$cpu" -v s="$start" -v e="$end" \
        'BEGIN { split(c, t, " "); printf "%-34s %5.2f %% of a core (%.2f s CPU in %.2f s)\n", n, 100 * (t[1] + t[2]) / (e - s), t[1] + t[2], e - s }'
}

ms=$((seconds * 1000))
measure "idle" "@wait $ms aX aX" none
measure "test note held, FM into a WAV file" "\" \" @wait $ms aX aX" "wav:$dir/out.wav"
