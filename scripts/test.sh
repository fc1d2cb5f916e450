#!/usr/bin/env bash
# Builds Ombrex with its tests and runs them all.
#   scripts/test.sh               Release build in build/
#   scripts/test.sh --sanitize    AddressSanitizer and UndefinedBehaviorSanitizer build in build-asan/
#                                 (it links the JUCE library of build/, configuring that tree first
#                                 where it is not: the sanitizers instrument our code only)
#   scripts/test.sh --race        the race check under ThreadSanitizer in build-tsan/ (scripts/race.sh)
#   scripts/test.sh --windows     the Windows plug-in and its tests, cross-built in build-windows/
#                                 (scripts/build-windows.sh) and run under wine
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ "${1:-}" = "--race" ]; then
    shift
    exec "$here/scripts/race.sh" "$@"
fi
jobs="$(nproc 2>/dev/null || echo 2)"

if [ "${1:-}" = "--windows" ]; then
    "$here/scripts/build-windows.sh" Ombrex ombrex_windows_tests
    source "$here/scripts/wine-session.sh"
    trap ombrex_wine_end EXIT
    ombrex_wine_begin "$here/build-windows/wine-prefix"
    ctest --test-dir "$here/build-windows" --output-on-failure -j "$jobs"
    exit
fi

if [ "${1:-}" = "--sanitize" ]; then
    build="$here/build-asan"
    "$here/scripts/setup.sh"
    if [ ! -f "$here/build/CMakeCache.txt" ]; then
        cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
    fi
    "$here/scripts/build.sh" "$build" -DOMBREX_SANITIZE=ON -DOMBREX_BUILD_BENCHMARKS=OFF \
        -DOMBREX_JUCE_BUILD_TREE="$here/build"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
else
    build="$here/build"
    "$here/scripts/build.sh" "$build"
fi

ctest --test-dir "$build" --output-on-failure -j "$jobs"
