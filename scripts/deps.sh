#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail
pkgs=(g++ clang-14 clang-format-14 cmake ninja-build pkg-config binutils googletest libgtest-dev
  libbenchmark-dev zlib1g-dev libssl-dev libexpat1-dev libpng-dev libjpeg62-turbo-dev libfreetype-dev
  fonts-dejavu-core libisal-dev libdeflate-dev libhwy-dev libopenblas-dev libgeographiclib-dev libfftw3-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
