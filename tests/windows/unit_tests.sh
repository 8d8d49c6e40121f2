#!/usr/bin/env bash
# Runs the Windows build's unit tests under Wine in one Wine session, in the private
# network namespace this script is started in (root, loopback up). The socket
# layer's tests that need adapters find them here: two veth pairs with nobody
# behind them, as each Linux case makes its own.
#
#   unit_tests.sh BUILD_DIR [ctest options...]
set -euo pipefail
build=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
add_adapter() { # name peer cidr
  ip link add "$1" type veth peer name "$2"
  ip addr add "$3" dev "$1"
  ip link set "$1" up
  ip link set "$2" up
}
add_adapter nolmak0 nolmak1 198.18.0.1/24
add_adapter nolmak2 nolmak3 198.18.1.1/24
# One at a time: the cases share the namespace and its fixed ports.
exec "$here/../../scripts/wine" --session ctest --test-dir "$build" --output-on-failure --timeout 300 "$@"
