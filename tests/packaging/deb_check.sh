#!/bin/sh
# deb_check.sh DEB_BUILD_DIR: the package lintian-checked, installed with
# apt-get, tried from another directory, and removed again. Needs root.
set -eu
deb=$(ls "$1"/kolm_*.deb | head -n 1)
echo "== $deb"
dpkg-deb --info "$deb" | sed -n '/Depends/p'
lintian --no-tag-display-limit "$deb" || true
if lintian "$deb" 2>&1 | grep -q '^E:'; then echo "lintian reports errors"; exit 1; fi
sudo=; [ "$(id -u)" = 0 ] || sudo=sudo
$sudo apt-get install -y -q "$(realpath "$deb")"
cd "$(mktemp -d)"
kol -h | head -n 2
kolconf --version
man -l /usr/share/man/man1/kol.1.gz >/dev/null
echo "TEMPO 100" > my.cfg
if kolconf -e/usr/bin/kol my.cfg 2>err.txt; then echo "kolconf rewrote the packaged kol"; exit 1; fi
grep -q "belongs to the installed package kolm" err.txt || { cat err.txt; exit 1; }
$sudo apt-get remove -y -q kolm
echo "the package installed, ran and was removed"
