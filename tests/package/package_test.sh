#!/usr/bin/env bash
# Tests the Debian packages that scripts/package made: lintian finds no error, the desktop
# entry and the AppStream metadata are valid, and the packages install into a throw-away
# root (an overlay over this machine's root, in a private mount namespace), where the
# programs, the manual page, the README's C program built with pkg-config and a search of
# simulated cameras with the installed vistello-cli all work. The machine itself is not
# changed: the overlay's writes go to a tmpfs that vanishes with the namespace.
#
#   package_test.sh PACKAGE_DIR BUILD_DIR
#
# Needs root; run it in a private network namespace (the lab makes its own inside).
set -euo pipefail
packages=$(cd "$1" && pwd) build=$(cd "$2" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "package_test: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root"
debs=("$packages"/*.deb)
[ ${#debs[@]} -eq 4 ] || fail "expected 4 packages in $packages, found ${#debs[@]}"

echo "--- lintian"
lintian --fail-on error --tag-display-limit 0 "${debs[@]}" 2>&1 | grep -v "root privileges" ||
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports errors"

work=$(mktemp -d "${TMPDIR:-/tmp}/package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "--- desktop entry and AppStream metadata"
dpkg-deb -x "$packages"/vistello_*.deb "$work/vistello"
desktop-file-validate "$work"/vistello/usr/share/applications/*.desktop || fail "desktop entry"
appstreamcli validate --no-net "$work"/vistello/usr/share/metainfo/*.metainfo.xml || fail "AppStream metadata"
for f in usr/bin/vistello usr/bin/vistello-cli usr/share/man/man1/vistello.1.gz usr/share/man/man1/vistello-cli.1.gz \
    usr/share/bash-completion/completions/vistello-cli usr/share/icons/hicolor/scalable/apps/com.tovra.Vistello.svg; do
  [ -e "$work/vistello/$f" ] || fail "vistello lacks $f"
done
dpkg-deb -f "$packages"/vistello_*.deb Depends | grep -q "libnolmak1 (= " || fail "vistello does not depend on libnolmak1"
recommends=$(dpkg-deb -f "$packages"/vistello_*.deb Recommends | tr -d ' ' | tr ',' '\n')
for tool in putty-tools iputils-ping qt6-translations-l10n; do
  grep -qx "$tool" <<<"$recommends" || fail "vistello does not recommend $tool"
done

# What runs in the throw-away root.
cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
fail() { echo "package_test (installed): $*" >&2; exit 1; }
# Some images keep dpkg from unpacking manual pages; this root is thrown away anyway.
rm -f /etc/dpkg/dpkg.cfg.d/excludes
dpkg -i "$PACKAGES"/*.deb >/dev/null || fail "dpkg -i"
export HOME=/tmp/home
mkdir -p "$HOME"
cd /tmp

vistello-cli --help | grep -q "^Usage: vistello-cli COMMAND" || fail "vistello-cli --help"
nolmak --version | grep -Eq "[0-9]+\.[0-9]+\.[0-9]+" || fail "nolmak --version"
MANPAGER=cat MANWIDTH=80 man vistello-cli 2>/dev/null | grep -q "Vistello's camera commands from a terminal" || fail "man vistello-cli"
MANPAGER=cat MANWIDTH=80 man nolmak 2>/dev/null | grep -q "KORDEX V2 cameras" || fail "man nolmak"
library=$(ldd /usr/bin/nolmak | awk '$1 == "libnolmak.so.1" { print $3 }')
[ "$(readlink -f "$library")" = /usr/lib/libnolmak.so.1.1.0 ] || fail "nolmak uses '$library', not the installed library"
# The README's C program against /usr, with no run path: the library from the system's folder.
cc -std=c11 -Wall -Werror "$SOURCE/tests/front/install_consumer/readme_example.c" \
  $(pkg-config --cflags --libs nolmak) -o /tmp/example || fail "README example with pkg-config"

cat >/tmp/lab.sh <<'LAB'
set -e
/tmp/example "$LAB_PC_IP" >/tmp/example.out
LD_DEBUG=libs LD_DEBUG_OUTPUT=/tmp/loader vistello-cli search --family ALL --interface "$LAB_PC_IP" \
  >/tmp/search.out 2>/tmp/search.err
LAB
"$SOURCE/scripts/lab" --camsim "$BUILD/tools/camsim/camsim" --cameras 3 --set 1.family=kivo --set 3.family=kordex \
  -- bash /tmp/lab.sh || fail "the lab run failed: $(cat /tmp/search.err 2>/dev/null)"
grep -q "^198.18.1.11  00:50:C2:52:01:0B" /tmp/example.out || fail "README example printed: $(cat /tmp/example.out)"
for row in "KIVO .* 198.18.1.10 " "KORDEX V2 .* 198.18.1.11 " "KORDEX  .* 198.18.1.12 "; do
  grep -q "$row" /tmp/search.out || fail "installed vistello-cli search lacks '$row': $(cat /tmp/search.out)"
done
# vistello-cli loads the library by name: the system's copy, not the build's.
grep -Ehq "calling init: /usr/(bin/\.\./)?lib/libnolmak.so.1$" /tmp/loader.* ||
  fail "vistello-cli did not load /usr/lib/libnolmak.so.1: $(grep -h "calling init: .*libnolmak" /tmp/loader.*)"
# The installed programs keep no settings beside themselves.
[ ! -e /usr/bin/vistello.ini ] || fail "settings file beside the installed program"

dpkg --purge vistello nolmak-tools libnolmak-dev libnolmak1 >/dev/null || fail "dpkg --purge"
[ ! -e /usr/bin/vistello-cli ] && [ ! -e /usr/lib/libnolmak.so.1 ] || fail "files left after purge"
echo "package_test: installed, used and removed in the throw-away root"
INSIDE

# The throw-away root: this machine's root under an overlay whose upper layer is a tmpfs,
# with /proc, /sys and /dev of its own namespace; everything under it goes with the namespace.
cat >"$work/root.sh" <<'ROOT'
set -euo pipefail
mount -t tmpfs -o size=1g package-root "$WORK/mnt"
mkdir -p "$WORK/mnt/upper" "$WORK/mnt/work" "$WORK/mnt/root"
mount -t overlay package-overlay \
  -o "lowerdir=/,upperdir=$WORK/mnt/upper,workdir=$WORK/mnt/work" "$WORK/mnt/root"
root=$WORK/mnt/root
mount --rbind /proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs -o mode=1777 package-tmp "$root/tmp"
mount -t tmpfs -o mode=755 package-run "$root/run"
# The source and build folders, where they lie on a file system of their own.
for folder in "$SOURCE" "$BUILD"; do
  [ -e "$root$folder" ] || { mkdir -p "$root$folder"; mount --rbind "$folder" "$root$folder"; }
done
mkdir -p "$root/tmp/packages"
cp "$PACKAGES"/*.deb "$root/tmp/packages/"
cp "$WORK/inside.sh" "$root/tmp/inside.sh"
PACKAGES=/tmp/packages exec chroot "$root" bash /tmp/inside.sh
ROOT
mkdir -p "$work/mnt"
status_before=$(md5sum /var/lib/dpkg/status)
echo "--- install into a throw-away root"
WORK=$work PACKAGES=$packages SOURCE=$source BUILD=$build \
  unshare --mount --propagation private -- bash "$work/root.sh" || fail "the throw-away root run failed"
[ "$(md5sum /var/lib/dpkg/status)" = "$status_before" ] || fail "this machine's package database changed"
[ ! -e /usr/bin/vistello-cli ] || fail "this machine has vistello-cli installed now"
echo "package_test: packages pass"
