#!/usr/bin/env bash
# The program's layers, read from the includes: every file includes only its own layer and
# the layers below it, and only the window includes Qt Widgets (in the SDK too). The SDK's
# own layers are checked by tests/sdk_layers_test.sh, which runs without the program as well.
#   layers_test.sh SOURCE_DIR QT_WIDGETS_INCLUDE_DIR
set -uo pipefail
src=$1
widgets_dir=$2
cd "$src" || exit 2

# The layers each layer may include, its own among them. The public headers of libnolmak
# (nolmak/...) and the program's generated version header belong to no layer.
declare -A allowed=(
  [app/base]="base"
  [app/kordex]="kordex base"
  [app/kordexv2]="kordexv2 base"
  [app/kivo]="kivo base"
  [app/core]="core kordex kordexv2 kivo base"
  [app/window]="window core base"
  [app/cli]="cli core kordex kordexv2 kivo base"
)
failures=0
quoted_include='include[[:space:]]*"([^"]*)"'
angle_include='include[[:space:]]*<([^>]*)>'
fail() { echo "$1"; failures=$((failures + 1)); }

# A folder of sources outside the table would escape every rule.
while IFS= read -r folder; do
  [ -n "${allowed[$folder]+known}" ] || fail "$folder: sources in a folder that is no layer"
done < <(find app -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -printf '%h\n' |
           cut -d/ -f1-2 | sort -u)

for layer in "${!allowed[@]}"; do
  [ -d "$layer" ] || { fail "$layer: no such folder"; continue; }
  while IFS= read -r hit; do
    [[ $hit =~ $quoted_include ]] || continue
    header=${BASH_REMATCH[1]}
    case $header in
      nolmak/* | UVersion.h) continue ;;
      */*) ;;
      *) # a header beside the file: its own layer
        continue ;;
    esac
    top=${header%%/*}
    if [[ " ${allowed[$layer]} " != *" $top "* ]]; then
      fail "${hit%%:[[:space:]]#*}: $layer includes $header, of a layer it may not use"
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$layer" --include='*.h' --include='*.hpp' \
             --include='*.c' --include='*.cpp')
done

# Qt Widgets: every header name that Qt Widgets installs, included as <QName> or <QtWidgets/...>.
[ -d "$widgets_dir" ] || { echo "no Qt Widgets headers at $widgets_dir"; exit 2; }
declare -A widget_header=()
for name in $(ls "$widgets_dir" | grep -E '^Q[A-Za-z0-9]+$'); do widget_header[$name]=1; done
[ "${#widget_header[@]}" -gt 50 ] || { echo "too few Qt Widgets headers at $widgets_dir"; exit 2; }
while IFS= read -r hit; do
  [[ $hit =~ $angle_include ]] || continue
  header=${BASH_REMATCH[1]}
  if [[ $header == QtWidgets* || -n "${widget_header[$header]+yes}" ]]; then
    fail "$hit: Qt Widgets outside the window folder"
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' app sdk --include='*.h' --include='*.cpp' \
           --include='*.c' | grep -v '^app/window/')

if [ "$failures" -gt 0 ]; then
  echo "$failures include(s) against the layers"
  exit 1
fi
echo "every include follows the layers (${#allowed[@]} layers, ${#widget_header[@]} Qt Widgets headers known)"
