#!/usr/bin/env bash
# Long fuzzing sessions with libFuzzer (clang 14, AddressSanitizer and UndefinedBehaviorSanitizer),
# not part of CI: CI replays the corpus through the sanitizer builds in seconds.
#
#   scripts/fuzz.sh [-t seconds] [-j parallel] [target...]
#
# Builds the targets of tests/fuzz in build/fuzz and runs each for the given time (default 600 s),
# at most -j at once (default 1: the machine is shared). Targets default to all of them. New
# inputs go to build/fuzz/corpus/<target> (the seeds of tests/fuzz/corpus/<target> are read, never
# written); findings go to build/fuzz/findings/<target>/. A finding, once fixed, is committed as
# tests/fuzz/corpus/<target>/regress-<what>, so every CI run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
parallel=1
while getopts "t:j:" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in tests/fuzz/corpus/*/; do targets+=("$(basename "$f")"); done
fi

cmake -S . -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DQEL_SANITIZE=address,undefined \
  -DQEL_FUZZ=ON -DQEL_BUILD_TESTS=ON -DQEL_BUILD_BENCH=OFF -DQEL_BUILD_EXAMPLES=OFF >/dev/null
cmake --build build/fuzz -j 4 --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_one() {
  local t=$1
  mkdir -p "build/fuzz/corpus/$t" "build/fuzz/findings/$t"
  # 10 s a run at most: every reader takes a few milliseconds for inputs of a few kilobytes, so
  # anything slower is a hang.
  local rc=0 dict=()
  # A dictionary of the format's words, where the target has one (tags and matrix XML share one).
  for d in "tests/fuzz/$t.dict" "tests/fuzz/markup.dict"; do
    if [ -f "$d" ] && { [ "$d" = "tests/fuzz/$t.dict" ] || [ "$t" = tags ] || [ "$t" = matrixxml ]; }; then
      dict=(-dict="$d")
      break
    fi
  done
  "build/fuzz/tests/fuzz/fuzz_$t" "build/fuzz/corpus/$t" "tests/fuzz/corpus/$t" \
    "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/findings/$t/" >>"build/fuzz/findings/$t/log.txt" 2>&1 || rc=$?
  echo "$t: exit $rc, $(grep -E "^stat::number_of_executed_units" "build/fuzz/findings/$t/log.txt" | tail -1 | tr -s " ")"
  return 0
}

running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait
findings=$(find build/fuzz/findings -type f ! -name log.txt)
if [ -n "$findings" ]; then
  echo "findings:"
  echo "$findings"
else
  echo "no findings"
fi
