#!/usr/bin/env bash
# The Windows kit as an integrator gets it: unpacked into a fresh folder, the README's C
# program built with MinGW-w64 through the kit's pkg-config file and, with a program that
# uses the library's class, through its CMake package; the three run under Wine against the
# lab's simulated cameras, and their report must be that of the same programs built
# against the Linux build's installed library.
#
#   kit_test.sh KIT_ZIP LINUX_BUILD_DIR LAB_SCRIPT CAMSIM WINE_SCRIPT
#   KEEP=1 kit_test.sh ...   keeps the scratch folder
#
# Needs root in a private network namespace, as the test command gives it.
set -uo pipefail
if [ $# -ne 5 ]; then
  echo "usage: kit_test.sh KIT_ZIP LINUX_BUILD_DIR LAB_SCRIPT CAMSIM WINE_SCRIPT" >&2
  exit 2
fi
kit_zip=$(realpath "$1") linux_build=$(realpath "$2") lab=$3 camsim=$4 wine=$(realpath "$5")
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
consumer=$here/kit_consumer
example=$source/tests/front/install_consumer/readme_example.c

work=$(mktemp -d "${TMPDIR:-/tmp}/nolmak-kit.XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() { echo "kit_test: $*" >&2; exit 1; }
quietly() { "$@" >"$work/step.log" 2>&1 || { cat "$work/step.log" >&2; fail "failed: $*"; }; }

# ---- the kit, unpacked: one folder of the zip's name with what the README lists
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$kit_zip") || fail "cannot unpack $kit_zip"
kit=$work/unpacked/$(basename "$kit_zip" .zip)
[ "$(ls "$work/unpacked")" = "$(basename "$kit")" ] || fail "the zip does not hold one folder $(basename "$kit"): $(ls "$work/unpacked")"
for f in bin/libnolmak.dll bin/nolmak.exe lib/libnolmak.dll.a lib/nolmak.def \
    include/nolmak/nolmak.h include/nolmak/nolmak_types.h include/nolmak/Nolmak.hpp \
    lib/cmake/Nolmak/NolmakConfig.cmake lib/cmake/Nolmak/NolmakConfigVersion.cmake \
    lib/cmake/Nolmak/NolmakTargets.cmake lib/pkgconfig/nolmak.pc COPYRIGHT.txt README-Windows.txt; do
  [ -f "$kit/$f" ] || fail "the kit lacks $f"
done
# Nothing beyond Windows' own DLLs and the kit's: the compiler's run-time DLLs are not shipped.
for binary in "$kit/bin/libnolmak.dll" "$kit/bin/nolmak.exe"; do
  others=$(x86_64-w64-mingw32-objdump -p "$binary" | awk '/DLL Name:/ { print $3 }' |
    grep -Eivx 'kernel32\.dll|msvcrt\.dll|ws2_32\.dll|iphlpapi\.dll|shell32\.dll|libnolmak\.dll')
  [ -z "$others" ] || fail "$(basename "$binary") needs DLLs that are neither Windows' nor the kit's: $others"
done
grep -qx "    nolmak_create @[0-9]*" "$kit/lib/nolmak.def" || fail "lib/nolmak.def lacks nolmak_create"

# ---- the Windows programs: pkg-config, then the CMake package
mkdir "$work/windows-pc"
flags=$(PKG_CONFIG_LIBDIR="$kit/lib/pkgconfig" pkg-config --cflags --libs nolmak) || fail "pkg-config finds no nolmak in the kit"
# shellcheck disable=SC2086
quietly x86_64-w64-mingw32-gcc-posix -std=c11 -Wall -Wextra -Werror "$example" $flags -o "$work/windows-pc/readme_example.exe"
cp "$kit/bin/libnolmak.dll" "$work/windows-pc/"
quietly cmake -S "$consumer" -B "$work/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64-x86_64.cmake" -DCMAKE_PREFIX_PATH="$kit"
quietly cmake --build "$work/windows"
[ -f "$work/windows/libnolmak.dll" ] || fail "the CMake package did not put libnolmak.dll beside the programs"

# ---- the same programs against the Linux build, installed as its packages install it
for component in libnolmak1 libnolmak-dev; do
  quietly cmake --install "$linux_build" --prefix "$work/linux-prefix" --component "$component"
done
linux_libdir=$(dirname "$(dirname "$(find "$work/linux-prefix" -name nolmak.pc)")")
mkdir "$work/linux-pc"
flags=$(PKG_CONFIG_LIBDIR="$linux_libdir/pkgconfig" pkg-config --cflags --libs nolmak)
# shellcheck disable=SC2086
quietly cc -std=c11 -Wall -Wextra -Werror "$example" $flags -Wl,-rpath,"$linux_libdir" -o "$work/linux-pc/readme_example"
quietly cmake -S "$consumer" -B "$work/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$work/linux-prefix"
quietly cmake --build "$work/linux"

# ---- both sets in one lab: they only look, so the cameras stay as they were. Camera 2
# answers later than camera 1, so the lists come in the same order in every run.
cat >"$work/programs.sh" <<'PROGRAMS'
run() { local program=$1; shift; echo "\$ $program $*"; $RUN "$BIN/$program$EXE" "$@" 2>&1; echo "exit $?"; }
BIN=$PC run readme_example "$LAB_PC_IP"
BIN=$CMAKE run readme_example "$LAB_PC_IP"
BIN=$CMAKE run class_example pc0
PROGRAMS
cat >"$work/lab.sh" <<LAB
RUN= EXE= PC="$work/linux-pc" CMAKE="$work/linux" bash "$work/programs.sh" >"$work/linux.out"
RUN="$wine" EXE=.exe PC="$work/windows-pc" CMAKE="$work/windows" "$wine" --session bash "$work/programs.sh" >"$work/windows.out"
LAB
"$lab" --camsim "$camsim" --cameras 2 --set 2.delay_ms=200 -- bash "$work/lab.sh" >"$work/lab.out" 2>&1 ||
  { cat "$work/lab.out" >&2; fail "the lab run failed"; }

# shellcheck source-path=SCRIPTDIR source=report_lines.sh
. "$here/report_lines.sh"
report_lines "$work/linux.out" >"$work/linux.report"
report_lines "$work/windows.out" >"$work/windows.report"
# The Linux side must have seen the cameras, or two empty reports would pass.
for line in "198.18.1.10  00:50:C2:52:01:0A  KORDEX-001" "198.18.1.11  00:50:C2:52:01:0B  KORDEX-002" \
    "- discovery complete: found 2 devices" "adapter address 198.18.0.1"; do
  [ "$(grep -cxF -e "$line" "$work/linux.report")" -ge 1 ] || { cat "$work/linux.out" >&2; fail "the Linux run lacks '$line'"; }
done
grep -q "^198.18.1.11  serial .* dhcp=" "$work/linux.report" || { cat "$work/linux.out" >&2; fail "the Linux class program printed no camera information"; }
if ! diff -u "$work/linux.report" "$work/windows.report"; then
  echo "kit_test: the Windows programs' report differs (above); their whole output:"
  cat "$work/windows.out"
  exit 1
fi
echo "kit_test: the kit's programs report as the Linux build's: $(grep -c '^\$ ' "$work/linux.report") programs, $(wc -l <"$work/linux.report") lines"
