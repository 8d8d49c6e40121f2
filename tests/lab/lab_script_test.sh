#!/usr/bin/env bash
# scripts/lab itself: the command's exit status comes through, the command runs on
# the PC host and reaches the cameras, and nothing is left behind, also on failure.
set -u
lab=$1
camsim=$2
fail() { echo "FAIL: $*"; exit 1; }

# The lab's own help, also where the simulator takes options; a count out of range
# names the option given. Neither needs root.
help=$("$lab" --cameras 2 --help) || fail "--help failed"
grep -q "^Lab options:" <<<"$help" || fail "--help: $help"
grep -q -- "--addresses N" <<<"$help" || fail "--help does not describe the options: $help"
err=$("$lab" --camsim "$camsim" --cameras 2001 -- true 2>&1)
[ $? -eq 2 ] && grep -q -- "--cameras: expected 0 to 2000" <<<"$err" || fail "--cameras 2001: $err"

# The rest builds labs: CTest hears "skipped" (exit 77) without root.
if [ "$(id -u)" -ne 0 ]; then echo "needs root: skipped"; exit 77; fi
name="scripttest-$$"
export TMPDIR=$(mktemp -d)
trap 'rm -rf "$TMPDIR"' EXIT
gone() {
  ! ip netns list | grep -q "^lab-$name-" || fail "namespaces left behind: $(ip netns list)"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "scratch files left behind: $(ls -A "$TMPDIR")"
}

"$lab" --name "$name" --camsim "$camsim" --cameras 2 -- bash -c 'exit 7'
[ $? -eq 7 ] || fail "exit status not passed through"
gone

out=$("$lab" --name "$name" --camsim "$camsim" --cameras 2 -- bash -c \
  'echo "ips=$LAB_CAMERA_IPS"; ip -br addr show pc0; bash -c "exec 3<>/dev/tcp/198.18.1.11/42000" && echo tcp-ok; test -f "$LAB_RECORD" && echo record-ok') \
  || fail "lab command failed"
grep -q "ips=198.18.1.10 198.18.1.11" <<<"$out" || fail "camera addresses: $out"
grep -q "198.18.0.1/15" <<<"$out" || fail "PC address: $out"
grep -q tcp-ok <<<"$out" || fail "camera not reachable over TCP: $out"
grep -q record-ok <<<"$out" || fail "no record file: $out"
gone

# --second-pc-ip: a second PC adapter listed before the lab link, facing no camera.
out=$("$lab" --name "$name" --no-camsim --addresses 1 --second-pc-ip 198.19.250.1 -- bash -c \
  'ip -br -4 addr show up | awk "{print \$1, \$3}"') || fail "lab --second-pc-ip failed"
grep -qx "aa0@aa1 198.19.250.1/32" <<<"$out" || fail "no second adapter: $out"
grep -qx "pc0@if[0-9]* 198.18.0.1/15" <<<"$out" || fail "the lab link is gone: $out"
gone

# A simulator that cannot start fails the lab, which still cleans up.
"$lab" --name "$name" --camsim "$camsim" --cameras 2 --set bogus=1 -- true 2>/dev/null
[ $? -ne 0 ] || fail "a failed camsim start went unnoticed"
gone

# A simulator that does not stop cleanly fails a run whose command passed.
fake=$(mktemp -d /tmp/fake-camsim.XXXXXX)
cat >"$fake/camsim" <<'FAKE'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do [ "$1" = --ready ] && touch "$2"; shift; done
trap 'exit 1' TERM
sleep 60 & wait
FAKE
chmod +x "$fake/camsim"
"$lab" --name "$name" --camsim "$fake/camsim" --cameras 1 -- true 2>/dev/null
status=$?
rm -rf "$fake"
[ $status -eq 3 ] || fail "a simulator ending with a failure gave status $status, not 3"
gone

# A process the command leaves behind in the PC namespace ends with the lab.
left=$("$lab" --name "$name" --no-camsim -- bash -c 'sleep 300 >/dev/null 2>&1 & echo $!') || fail "lab command failed"
state=$(awk '{print $3}' "/proc/$left/stat" 2>/dev/null)
[ -z "$state" ] || [ "$state" = Z ] || fail "a process the command left behind outlived the lab"
gone

# A lab sent SIGTERM while its command runs ends at once, with the command, and cleans up.
"$lab" --name "$name" --no-camsim -- sleep 300 &
lab_pid=$!
for _ in $(seq 100); do ip netns list | grep -q "^lab-$name-cam" && break; sleep 0.05; done
sleep 0.2
SECONDS=0
kill -TERM "$lab_pid"
wait "$lab_pid"
status=$?
[ $status -eq 143 ] || fail "a lab sent SIGTERM gave status $status, not 143"
[ $SECONDS -lt 10 ] || fail "a lab sent SIGTERM waited for its command to end"
gone

# --ssh: an SSH server on the first camera address, whose user and systemctl stand-in
# exist only in its private mount namespace; the machine's own files stay as they were.
before=$(md5sum /etc/passwd /etc/shadow /etc/group "$(readlink -f "$(command -v systemctl || echo /usr/bin/systemctl)")")
out=$("$lab" --name "$name" --no-camsim --addresses 1 --ssh -- bash -c \
  'exec 3<>/dev/tcp/$LAB_SSH_HOST/22 && echo ssh-ok; grep -q "^$LAB_SSH_USER:" /etc/passwd && echo user-leaked; cat "$LAB_SSH_DIR/state/anprServer"') \
  2>/dev/null || fail "lab --ssh failed"
grep -q ssh-ok <<<"$out" || fail "no SSH server on the camera address: $out"
grep -q user-leaked <<<"$out" && fail "the test user reached the machine's /etc/passwd"
grep -qx active <<<"$out" || fail "no service state: $out"
[ "$before" = "$(md5sum /etc/passwd /etc/shadow /etc/group "$(readlink -f "$(command -v systemctl || echo /usr/bin/systemctl)")")" ] \
  || fail "the machine's account files or systemctl changed"
gone

# Each simulated camera's reply socket takes a port the system picks from its ephemeral
# range, in which the KORDEX V2 port lies. With that range squeezed to two ports, cameras of
# another family bound before the KORDEX V2 family would nearly always hold its port.
config=$(mktemp)
printf '[camera 1]\nfamily = kordexv2\n' >"$config"
for i in $(seq 2 12); do printf '[camera %d]\nfamily = kivo\n' "$i" >>"$config"; done
ready=$(mktemp -u)
out=$("$lab" --name "$name" --no-camsim --addresses 12 -- bash -c '
  ip netns exec "lab-$0-cam" sysctl -qw net.ipv4.ip_local_port_range="42000 42001" || exit 1
  ip netns exec "lab-$0-cam" "$1" --cameras 12 --config "$2" --ready "$3" 2>&1 & camsim=$!
  for _ in $(seq 200); do [ -e "$3" ] || ! kill -0 $camsim 2>/dev/null && break; sleep 0.1; done
  kill -TERM $camsim 2>/dev/null; wait $camsim' "$name" "$camsim" "$config" "$ready")
rm -f "$config" "$ready"
grep -q "12 camera(s) ready" <<<"$out" || fail "camsim did not start with a squeezed port range: $out"
gone

# --serve holds the lab until its input closes.
exec 4< <(sleep 1)
"$lab" --name "$name" --camsim "$camsim" --cameras 1 --serve <&4 >/dev/null || fail "--serve failed"
gone
echo "lab script: ok"
