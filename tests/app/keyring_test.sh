#!/usr/bin/env bash
# The settings tests with a keyring: a private session bus and a keyring daemon with an
# unlocked keyring in a scratch home, so the user's own keyring is never touched.
#   keyring_test.sh SETTINGS-TEST-BINARY
set -euo pipefail
command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null || {
  echo "needs dbus-run-session and gnome-keyring-daemon (dbus, gnome-keyring)"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/run"
export HOME=$scratch XDG_RUNTIME_DIR=$scratch/run XDG_DATA_HOME=$scratch/data VISTELLO_TEST_KEYRING=1
dbus-run-session -- bash -c '
  printf "lab" | gnome-keyring-daemon --daemonize --unlock --components=secrets >/dev/null
  "$0" --gtest_filter="StoredSettingsTest.Keyring*" --gtest_also_run_disabled_tests' "$1" | tee "$scratch/out"
grep -q "\[  PASSED  \] 1 test" "$scratch/out" || { echo "the keyring test did not pass (or was skipped)"; exit 1; }
