#!/usr/bin/env bash
# Builds and runs every test, as CI does:
#   source checks (clang-format, layering),
#   gcc with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors: every test,
#   clang 14, optimised, warnings as errors: every test,
#   ThreadSanitizer: the tests that start threads,
#   an install into a temporary prefix with host programs built against it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
step() { echo "=== $* ($(date +%T))"; }

step "source checks"
scripts/check_format.sh
scripts/check_layering.sh

# Under CI a test whose input package (rdkit-data, ...) is missing fails instead of skipping:
# deps.sh above installed them all. Set here, as CI runs this script and may not set it.
export CI=true
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

step "gcc, AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs"
ctest --preset test -j "$jobs"

step "clang 14"
cmake --preset clang >/dev/null
cmake --build --preset clang -j "$jobs"
ctest --preset clang -j "$jobs"

step "ThreadSanitizer"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"

step "install and host programs"
scripts/check_install.sh build/clang
step "all green"
