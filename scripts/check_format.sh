#!/usr/bin/env bash
# Fails when a C++ source differs from what clang-format (version 14, .clang-format) makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format-14 --dry-run --Werror
echo "format: ok"
