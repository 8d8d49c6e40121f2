#!/usr/bin/env bash
# Runs the README's vistello-cli session as printed, in the demo's command-line session, and
# compares what each command prints with the README's text. There, "  ..." stands for any run
# of indented lines (report lines, tool output, the follow's waits); an update log's name
# carries the time of the run, so only its camera is compared.
#
#   readme_session_test.sh REPO BUILD_DIR
set -euo pipefail
repo=$1
build=$2
if [ "$(id -u)" -ne 0 ]; then echo "skipped: the lab needs root"; exit 77; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The session's block: the first fenced block after the paragraph that introduces it.
awk '/^A session against camsim/ {found = 1} found && /^```/ {if (inside) exit; inside = 1; next} inside' \
  "$repo/README.md" >"$work/session"
grep -q '^\$ vistello-cli ' "$work/session" || { echo "readme session: no session found in the README"; exit 1; }

# One file per command, and the README's text that follows it.
awk -v dir="$work" '
  /^\$ / {n++; print substr($0, 3) > (dir "/command." n); printf "" > (dir "/expected." n); next}
  n {print > (dir "/expected." n)}' "$work/session"

# Runs every command in the session's folder; each one's output ends with a line of its own.
cat >"$work/run" <<'RUN'
for command in "$1"/command.*; do
  n=${command##*.}
  bash -c "$(cat "$command")" >"$1/actual.$n" 2>&1 </dev/null || true
done
RUN
XDG_STATE_HOME=$work/state VISTELLO_DEMO_BUILT=$(cd "$build" && pwd) QT_QPA_PLATFORM=offscreen \
  "$repo/scripts/demo" --cli -- bash "$work/run" "$work" >"$work/demo.out" 2>&1 ||
  { echo "readme session: the demo failed"; cat "$work/demo.out"; exit 1; }

normalise() {
  sed -E 's#^Log: .*/(update-[0-9A-Za-z-]+)-[0-9]{8}-[0-9]{6}(-[0-9]+)?\.log$#Log: \1.log#' "$1"
}

# Expected lines must come in order; "  ..." takes the indented and empty lines up to the next
# one (the library writes its report lines and the blank after them beside the program's own).
matches() {
  awk '
    NR == FNR {want[++w] = $0; next}
    {have[++h] = $0}
    END {
      j = 1
      for (i = 1; i <= w; i++) {
        if (want[i] == "  ...") {
          while (j <= h && (substr(have[j], 1, 2) == "  " || have[j] == "") && !(i < w && have[j] == want[i + 1])) j++
          continue
        }
        if (j > h || have[j] != want[i]) {
          printf "line %d: expected \"%s\", got \"%s\"\n", i, want[i], (j > h ? "(end)" : have[j])
          exit 1
        }
        j++
      }
      while (j <= h && have[j] == "") j++
      if (j <= h) {printf "more than the README shows: \"%s\"\n", have[j]; exit 1}
    }' "$1" "$2"
}

result=0
# The logs to hand to support outlive the demo, in the caller's state folder.
for camera in 00-50-C2-52-01-0A 00-50-C2-52-01-0B; do
  if ! ls "$work/state/vistello/update-$camera-"*.log >/dev/null 2>&1; then
    echo "readme session: the update log of $camera is not kept after the demo"
    result=1
  fi
done
for command in "$work"/command.*; do
  n=${command##*.}
  normalise "$work/expected.$n" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' >"$work/want"
  normalise "$work/actual.$n" >"$work/have"
  if ! why=$(matches "$work/want" "$work/have"); then
    echo "readme session: \$ $(cat "$command")"
    echo "  $why"
    sed 's/^/  | /' "$work/actual.$n"
    result=1
  fi
done
[ $result -eq 0 ] && echo "readme session: $(ls "$work"/command.* | wc -l) commands print what the README shows"
exit $result
