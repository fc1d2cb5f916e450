#!/usr/bin/env bash
# The engine's benchmark (eight busy voices), the Windows build under wine beside the Linux
# build, taking turns on one core: prints both figures, median of five runs each, and fails
# when the Windows build renders at less than 0.9 times the Linux build's speed (wine adds
# nothing to arithmetic: a gap means another code path, such as the AVX2 lanes not chosen).
#   scripts/bench-windows.sh [core]        (default: the last core)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
core="${1:-$(($(nproc) - 1))}"

OMBREX_WINDOWS_BENCHMARKS=ON "$here/scripts/build-windows.sh" bench_engine_voices
if [ ! -f "$here/build/CMakeCache.txt" ]; then
    "$here/scripts/setup.sh"
    cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
fi
cmake --build "$here/build" --target bench_engine_voices

source "$here/scripts/wine-session.sh"
trap ombrex_wine_end EXIT
ombrex_wine_begin "$here/build-windows/wine-prefix"

out="$here/build-windows/bench"
mkdir -p "$out"
filter='--benchmark_filter=eightBusyVoices$'
for run in 1 2 3 4 5; do
    taskset -c "$core" "$here/build/bench/bench_engine_voices" "$filter" --benchmark_format=json \
        > "$out/linux-$run.json" 2>/dev/null
    taskset -c "$core" wine "$here/build-windows/bench_engine_voices.exe" "$filter" --benchmark_format=json \
        > "$out/windows-$run.json" 2>/dev/null < /dev/null
done

python3 - "$out" <<'PY'
import json, statistics, sys
out = sys.argv[1]
def factor(name):
    values = []
    for run in range(1, 6):
        [bench] = json.load(open("%s/%s-%d.json" % (out, name, run)))["benchmarks"]
        values.append(bench["realtime_factor"])
    return statistics.median(values), bench["ns_per_voice_sample"]
linux, linux_ns = factor("linux")
windows, windows_ns = factor("windows")
ratio = windows / linux
print("eight busy voices: Linux %.0f times real time (%.1f ns per voice-sample), Windows under wine %.0f (%.1f ns):"
      " %.2f times the Linux speed" % (linux, linux_ns, windows, windows_ns, ratio))
sys.exit(0 if ratio >= 0.9 else 1)
PY
