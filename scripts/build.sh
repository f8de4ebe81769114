#!/usr/bin/env bash
# Builds the libraries, examples and benchmarks (Release) and runs the example host program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release
cmake --build --preset release
build/release/examples/qel_demo
