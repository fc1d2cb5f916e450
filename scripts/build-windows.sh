#!/usr/bin/env bash
# Cross-builds the Windows plug-in, build-windows/Ombrex.clap: a 64-bit DLL, linked statically,
# whose one export is clap_entry. libpng and libjpeg are cross-built first, from Debian's source
# packages (scripts/windows-deps.sh); programs of the build run under wine, in a prefix and an
# Xvfb display of the build folder's own.
#   scripts/build-windows.sh [targets...]     (default: the plug-in alone)
# OMBREX_WINDOWS_BENCHMARKS=ON also configures the engine's benchmarks (scripts/bench-windows.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh" --windows
build="$here/build-windows"
jobs="${OMBREX_JOBS:-$(nproc 2>/dev/null || echo 2)}"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(Ombrex)

benchmarks="${OMBREX_WINDOWS_BENCHMARKS:-OFF}"
OMBREX_JOBS="$jobs" "$here/scripts/windows-deps.sh" "$build/deps" "$([ "$benchmarks" = ON ] && echo --benchmark)"

mkdir -p "$build"
source "$here/scripts/wine-session.sh"
trap ombrex_wine_end EXIT
ombrex_wine_begin "$build/wine-prefix"

source "$here/scripts/ci_options.sh"
juce_dir="$(dirname "$(dpkg -L juce-modules-source | grep -m1 '/JUCEConfig.cmake$')")"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
    -DJUCE_DIR="$juce_dir" -DOMBREX_WINDOWS_DEPS="$build/deps/prefix" \
    -DOMBREX_BUILD_BENCHMARKS="$benchmarks" "${ombrex_ci_options[@]}" > "$build/configure.log" \
    || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

# The export table holds clap_entry alone, and the DLL needs none of mingw's run-time DLLs.
dump="$(x86_64-w64-mingw32-objdump -p "$build/Ombrex.clap")"
exports="$(awk '/\[Ordinal\/Name Pointer\] Table/ { on = 1; next } on && /^$/ { on = 0 } on { print $NF }' <<< "$dump")"
if [ "$exports" != "clap_entry" ]; then
    echo "build-windows: Ombrex.clap exports \"$exports\", not clap_entry alone" >&2
    exit 1
fi
if grep -iE 'DLL Name: (libstdc|libgcc|libwinpthread|zlib|libz|libpng|libjpeg)' <<< "$dump"; then
    echo "build-windows: Ombrex.clap needs a run-time DLL beside it" >&2
    exit 1
fi
echo "$build/Ombrex.clap"
