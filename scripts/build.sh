#!/usr/bin/env bash
# Configures and builds Ombrex into a build folder (default: build/).
#   scripts/build.sh [build-folder] [extra CMake arguments...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
build="${1:-$here/build}"
shift || true
jobs="$(nproc 2>/dev/null || echo 2)"
source "$here/scripts/ci_options.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${ombrex_ci_options[@]}" "$@"
cmake --build "$build" -j "$jobs"
