#!/usr/bin/env bash
# The program core must run where there is no display: no symbol it needs may come from
# Qt Gui or Qt Widgets.
#   core_links_no_widgets.sh CORE_ARCHIVE QT_GUI_LIBRARY QT_WIDGETS_LIBRARY
set -euo pipefail
core=$1; shift
needed=$(nm -u "$core" | awk '{print $NF}' | sort -u)
offered=$(nm -D --defined-only "$@" | awk 'NF == 3 {print $3}' | sed 's/@.*//' | sort -u)
both=$(comm -12 <(echo "$needed") <(echo "$offered"))
if [ -n "$both" ]; then
  echo "the core needs symbols of Qt Gui or Qt Widgets:"
  echo "$both" | c++filt | head -n 20
  exit 1
fi
echo "the core needs nothing of Qt Gui or Qt Widgets ($(echo "$needed" | wc -l) undefined symbols checked)"
