#!/usr/bin/env bash
# Fails when a folder includes one above it, or a host-visible header includes an internal one.
# The order, from the base up: qel/platform (rtl below graphics and controls), qel/base, qel/math,
# then qel/geo and qel/chem (neither includes the other), then qel/design.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0

# forbid <folder> <pattern of include paths it must not name>
forbid() {
  local hits
  hits=$(grep -rnE --include='*.h' --include='*.cpp' "#include [\"<]($2)" "$1" || true)
  if [ -n "$hits" ]; then
    echo "layering: $1 must not include $2:"; echo "$hits"; status=1
  fi
}
forbid qel/platform/rtl 'qel/platform/(graphics|controls)/|qel/(base|math|geo|chem|design)/'
forbid qel/platform 'qel/(base|math|geo|chem|design)/'
forbid qel/base 'qel/(math|geo|chem|design)/'
forbid qel/math 'qel/(geo|chem|design)/'
forbid qel/geo 'qel/(chem|design)/'
forbid qel/chem 'qel/(geo|design)/'
forbid qel/design 'qel/(geo|chem)/'

# Host-visible headers never include an internal one.
hits=$(find qel -name '*.h' -not -path '*/internal/*' -print0 |
  xargs -0 grep -nE '#include ["<]qel/.*/internal/' || true)
if [ -n "$hits" ]; then
  echo "layering: host-visible headers include internal ones:"; echo "$hits"; status=1
fi

# An internal header belongs to its unit: only that unit's own files include it.
while IFS= read -r line; do
  file=${line%%:*}
  inc=$(sed -E 's/.*#include ["<](qel\/[^">]*)[">].*/\1/' <<<"$line")
  unit_dir=${inc%%/internal/*}
  case "$file" in
    "$unit_dir"/*) ;;
    *) echo "layering: $file includes $inc of another unit"; status=1 ;;
  esac
done < <(grep -rnE --include='*.h' --include='*.cpp' '#include ["<]qel/.*/internal/' qel || true)

[ $status -eq 0 ] && echo "layering: ok"
exit $status
