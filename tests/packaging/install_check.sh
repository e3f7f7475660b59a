#!/bin/sh
# install_check.sh BUILD_DIR SOURCE_DIR: stages an install under a temporary
# DESTDIR and tries it as a user would, from a directory of its own.
set -eu
build=$1
source=$2
stage=$(mktemp -d "${TMPDIR:-/tmp}/kolm-install-XXXXXX")
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR=$stage cmake --install "$build" --prefix /opt/kolm >/dev/null
bin=$stage/opt/kolm/bin
share=$stage/opt/kolm/share
mkdir "$stage/elsewhere"
cd "$stage/elsewhere"

for p in kol koldump keyshow kolconf kolrender kolfm kolpe kolhelp fmbuild fmlist; do
    [ -x "$bin/$p" ] || { [ -e "$build/bin/$p" ] && fail "$p is built but not installed"; continue; }
    "$bin/$p" --version | grep -q "^$p (KOLM) " || fail "$p --version"
    "$bin/$p" --help >/dev/null || fail "$p --help"
    page=$share/man/man1/$p.1.gz
    [ -f "$page" ] || fail "no manual page for $p"
    warnings=$(gzip -dc "$page" | LC_ALL=C.UTF-8 groff -ww -z -man 2>&1) || fail "groff failed on $p.1"
    [ -z "$warnings" ] || fail "$p.1: $warnings"
done
"$bin/kol" -h | grep -q '^HELP:' || fail "kol -h"
[ -f "$share/kolm/demo.kol" ] || fail "the demo song is not installed"
"$bin/koldump" "$share/kolm/demo.kol" | grep -q 'kolm song file' || fail "koldump of the installed demo song"
if command -v man >/dev/null 2>&1; then
    MANWIDTH=80 man -l "$share/man/man1/kol.1.gz" 2>&1 | grep -q 'sequencer' || fail "man -l kol.1"
fi
echo "1 passed, 0 failed"
