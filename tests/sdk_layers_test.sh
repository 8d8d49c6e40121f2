#!/usr/bin/env bash
# The SDK's layers call downwards only: front, client, transport, codec, runtime,
# each a folder of the SDK. Every quoted include names a folder; a file may include
# its own layer and those below it, and the public headers (include/nolmak) only each
# other. Only the client and the front see the public headers.
#   sdk_layers_test.sh SDK_FOLDER
set -uo pipefail
sdk=${1:?usage: sdk_layers_test.sh SDK_FOLDER}

declare -A rank=([runtime]=0 [codec]=1 [transport]=2 [client]=3 [front]=4)

faults=0
checked=0
fault() {
  echo "$1"
  faults=$((faults + 1))
}

while IFS= read -r -d '' file; do
  relative=${file#"$sdk"/}
  layer=${relative%%/*}
  if [ "$layer" != include ] && [ -z "${rank[$layer]:-}" ]; then
    fault "$relative: lies in no layer"
    continue
  fi
  while IFS=: read -r line target; do
    checked=$((checked + 1))
    folder=${target%%/*}
    where="$relative:$line: includes \"$target\""
    if [ "$folder" = "$target" ]; then
      fault "$where, which names no layer"
    elif [ "$layer" = include ]; then
      [ "$folder" = nolmak ] || fault "$where: a public header includes only the public headers"
    elif [ "$folder" = nolmak ]; then
      [ "${rank[$layer]}" -ge "${rank[client]}" ] || fault "$where: the public headers are for the client and the front"
    elif [ -z "${rank[$folder]:-}" ]; then
      fault "$where, which is no layer"
    elif [ "${rank[$folder]}" -gt "${rank[$layer]}" ]; then
      fault "$where: the $layer layer includes the $folder layer above it"
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
    sed -E 's/^([0-9]+):[^"]*"([^"]+)".*/\1:\2/')
done < <(find "$sdk" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cpp' \) -print0 | sort -z)

if [ "$checked" -eq 0 ]; then
  echo "no include found under $sdk"
  exit 1
fi
if [ "$faults" -ne 0 ]; then
  echo "$faults include(s) against the layer order front, client, transport, codec, runtime"
  exit 1
fi
echo "$checked includes follow the layer order front, client, transport, codec, runtime"
