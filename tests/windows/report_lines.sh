# shellcheck shell=bash
# Sourced by the comparisons of Windows runs with Linux runs.
#
# A transcript's report lines: line ends without CR, and neither the lab's own lines nor
# diagnostic lines ("[ERROR] - ..."), which tell, for example, whether the camera or the PC
# closed a connection first.
report_lines() { tr -d '\r' <"$1" | grep -v -e '^camsim: ' -e '^\[[A-Z]*\] - '; }
