#!/usr/bin/env bash
# Installs a build into a temporary prefix and builds host programs against it, as a user would:
# with find_package(qel), with pkg-config, and one translation unit of every installed header.
# Also checks that no library exports an internal symbol.
# Usage: scripts/check_install.sh <build dir>
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?build dir}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")

echo "install: exported symbols"
for lib in "$prefix"/lib/libqel*.so; do
  bad=$(nm -DC --defined-only "$lib" | grep -E '_internal::|\(anonymous namespace\)' || true)
  if [ -n "$bad" ]; then
    echo "$lib exports internal symbols:"; echo "$bad" | head -20; exit 1
  fi
done
if find "$prefix/include" -path '*/internal/*' | grep -q .; then
  echo "internal headers were installed"; exit 1
fi

echo "install: find_package(qel)"
cmake -S tests/consumer -B "$work/consumer" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
"$work/consumer/probe"

echo "install: pkg-config"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# shellcheck disable=SC2046
"$cxx" -o "$work/probe_pc" tests/consumer/probe.cpp \
  $(pkg-config --cflags --libs qelnumorix qelterrix qelstoix qelvistrix)
LD_LIBRARY_PATH="$prefix/lib" "$work/probe_pc"

echo "install: every installed header in one translation unit"
{
  (cd "$prefix/include" && find qel -name '*.h' | sort | sed 's/.*/#include <&>/')
  echo 'int main() { return 0; }'
} >"$work/all.cpp"
# shellcheck disable=SC2046
"$cxx" -fsyntax-only -Wall -Wextra -Werror $(pkg-config --cflags qelnumorix) "$work/all.cpp"
echo "install: ok"
