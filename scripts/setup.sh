#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Ombrex needs.
# Safe to run again: packages already present are left alone.
#   scripts/setup.sh              the Linux build and its tests
#   scripts/setup.sh --windows    also the Windows cross build and wine (scripts/build-windows.sh)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git python3
  juce-modules-source
  libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev zlib1g-dev
  libx11-dev libxtst-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev
  libasound2-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-quicksand fonts-dotgothic16 fonts-mplus
  qtractor xvfb xauth procps
  e2fsprogs mount
  clang-14 libfuzzer-14-dev libclang-rt-14-dev
  libtsan2
)

if [ "${1:-}" = "--windows" ]; then
  packages+=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
    wine wine64 dpkg-dev
    # What wine only recommends but its X11 driver and its fonts want, installed without the
    # rest of its recommendations (the X extensions above bring their own libraries).
    fonts-wine libxxf86vm1
  )
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done

# libcurl for the downloads (HTTPS): either flavour of its development files will do, and the
# two cannot be installed side by side.
installed libcurl4-openssl-dev || installed libcurl4-gnutls-dev || missing+=(libcurl4-openssl-dev)

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
