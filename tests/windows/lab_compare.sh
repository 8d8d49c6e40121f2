#!/usr/bin/env bash
# The Windows nolmak.exe under Wine and the Linux nolmak against the same simulated
# cameras: discover, info, set-net, reboot and update, each build in a fresh lab, must
# give the same report lines and exit statuses, line endings aside. The adapter is
# named as each system names it (the Linux name is Wine's friendly name), and the
# update file has a name outside ASCII.
#
#   lab_compare.sh LAB_SCRIPT CAMSIM LINUX_NOLMAK WINDOWS_NOLMAK_EXE WINE_SCRIPT
#   KEEP=1 lab_compare.sh ...   keeps the scratch folder with both outputs
#
# Needs root in a private network namespace, as the test command gives it.
set -uo pipefail
if [ $# -ne 5 ]; then
  echo "usage: lab_compare.sh LAB_SCRIPT CAMSIM LINUX_NOLMAK WINDOWS_NOLMAK_EXE WINE_SCRIPT" >&2
  exit 2
fi
lab=$1 camsim=$2 linux_tool=$3 windows_tool=$4 wine=$5

work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
# A file name in UTF-8 with letters outside ASCII and outside most ANSI code pages.
image="$work/firmware-ünïcødé-χ.gpg"
head -c 200000 /dev/zero | tr '\0' 'K' >"$image"

# The commands, run on the lab's PC host with $TOOL standing for one build's tool.
cat >"$work/commands.sh" <<'COMMANDS'
cam1=${LAB_CAMERA_IPS%% *}
cam2=${LAB_CAMERA_IPS##* }
run() { echo "\$ nolmak $*"; $TOOL "$@" 2>&1; echo "exit $?"; }
run discover --iface pc0 --timeout 800
run info --iface pc0 "$cam1"
run set-net --iface pc0 "$cam1" 198.18.1.60 255.255.254.0 198.18.0.254
run set-net --local-ip "$LAB_PC_IP" "$cam1" dhcp
run reboot --iface pc0 "$cam2"
run update --iface pc0 --timeout 500 "$cam2" "$IMAGE"
run info --iface no-such-adapter "$cam1"
COMMANDS

# One lab per build: the commands change the cameras. Camera 2 answers a discovery
# later than camera 1, so the table's order is the same in every run.
in_lab() {
  "$lab" --camsim "$camsim" --cameras 2 \
    --set "gmt_time=2024-05-17 10:20:30.456" --set 2.delay_ms=200 --set update_interval_ms=20 \
    -- "$@"
}
export IMAGE=$image
TOOL=$linux_tool in_lab bash "$work/commands.sh" >"$work/linux.out" 2>"$work/linux.err"
# Wine's session lives inside the lab's PC host and ends there.
TOOL="$wine $windows_tool" in_lab "$wine" --session bash "$work/commands.sh" >"$work/windows.out" 2>"$work/windows.err"
windows_status=$?

# shellcheck source-path=SCRIPTDIR source=report_lines.sh
. "$(dirname "$0")/report_lines.sh"
report_lines "$work/linux.out" >"$work/linux.report"
report_lines "$work/windows.out" >"$work/windows.report"
if ! grep -q '^- discovery complete: found 2 devices$' "$work/linux.report"; then
  echo "lab_compare: the Linux run found no cameras:"; cat "$work/linux.out" "$work/linux.err"; exit 1
fi
if diff -u "$work/linux.report" "$work/windows.report"; then
  echo "lab_compare: $(grep -c '^\$ nolmak' "$work/linux.report") commands, $(wc -l <"$work/linux.report") report lines alike"
  exit 0
fi
# The Windows run's own account: its diagnostic lines under the command that printed them,
# then what Wine and the lab wrote to standard error.
echo "lab_compare: the Windows build's report differs (above); its diagnostics by command:"
tr -d '\r' <"$work/windows.out" | grep -e '^\$ nolmak' -e '^exit ' -e '^\[[A-Z]*\] - ' | sed 's/^\[/    [/'
echo "lab_compare: the Windows run's lab ended with status $windows_status; its standard error:"
cat "$work/windows.err"
exit 1
