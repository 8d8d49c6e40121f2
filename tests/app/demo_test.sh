#!/usr/bin/env bash
# The demo's set-up and tear-down, headless: a search on the demo's PC host finds the
# simulated cameras of all three families, and afterwards nothing of the lab is left:
# no namespace, no process, no scratch folder, no change to the machine's accounts.
#   demo_test.sh REPO BUILD_DIR
set -uo pipefail
repo=$1 build=$2
if [ "$(id -u)" -ne 0 ]; then echo "skipped: the lab needs root"; exit 77; fi
accounts_before=$(cat /etc/passwd /etc/shadow /etc/group | md5sum)
out=$(mktemp)
trap 'rm -f "$out"' EXIT

VISTELLO_DEMO_BUILT=$build QT_QPA_PLATFORM=offscreen "$repo/scripts/demo" -- bash -c '
  echo "LAB $LAB_PC_NS $LAB_CAM_NS $LAB_DIR"
  "$VISTELLO_DEMO_DIR/vistello-cli" search --format csv' >"$out" 2>/dev/null
status=$?
fail() { echo "demo test: $*"; cat "$out"; exit 1; }
[ $status -eq 0 ] || fail "the demo ended with status $status"
for family in KORDEX 'KORDEX V2' KIVO; do
  count=$(grep -c ",$family," "$out")
  [ "$count" -eq 3 ] || fail "$count cameras of family $family, not 3"
done
read -r _ pc_ns cam_ns lab_dir < <(grep '^LAB ' "$out")
[ -n "$pc_ns" ] || fail "the demo did not say which lab it made"
ip netns list | grep -qw -e "$pc_ns" -e "$cam_ns" && fail "a namespace of the demo is left: $pc_ns / $cam_ns"
[ -e "$lab_dir" ] && fail "the demo's folder $lab_dir is left"
pgrep -f "$lab_dir" >/dev/null && fail "a process of the demo is left: $(pgrep -af "$lab_dir")"
[ "$(cat /etc/passwd /etc/shadow /etc/group | md5sum)" = "$accounts_before" ] || fail "the machine's accounts changed"
echo "demo: three cameras of each family found; nothing left behind"
