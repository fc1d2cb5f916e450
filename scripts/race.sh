#!/usr/bin/env bash
# The race check: the plug-in and the test host alone, built with ThreadSanitizer (JUCE
# included) in build-tsan/, each of our sources compiled on its own (a source that misses an
# include fails here, and so in CI), then the test host's race command drives the plug-in
# from three threads at once (audio; the host's main thread with state, presets and the
# editor; a thread that creates instances), once with the host driving the message loop and
# once with our own message thread, each on a bare X server of its own. A sanitizer report, a
# failed call or an X error fails it. Also run as `scripts/test.sh --race`.
#   scripts/race.sh [--seconds S]     seconds of each run (25)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build-tsan"
jobs="$(nproc 2>/dev/null || echo 2)"

seconds=25
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        -h|--help) sed -n '2,9p' "${BASH_SOURCE[0]}"; exit 0 ;;
        *) echo "race.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done

"$here/scripts/setup.sh"
source "$here/scripts/ci_options.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOMBREX_SANITIZE_THREAD=ON \
      -DOMBREX_UNITY_BUILD=OFF -DOMBREX_BUILD_BENCHMARKS=OFF -DBUILD_TESTING=OFF "${ombrex_ci_options[@]}" > /dev/null
build_start=$SECONDS
cmake --build "$build" -j "$jobs" --target Ombrex ombrex-host
echo "race check built in $((SECONDS - build_start)) s"

# Never the user's own presets folder or globals file.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_DATA_HOME="$scratch/data"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$here/scripts/tsan.supp"

# Runs a command as the leader of a session of its own and waits for it. The leader writes
# its process id, which is the session's id, to $session_file: setsid forks whenever the
# caller is a process-group leader (with job control on), so `$!` would name setsid instead.
session_file="$scratch/session"
in_session() {
    rm -f "$session_file"
    setsid --wait sh -c 'echo $$ > "$0" && exec "$@"' "$session_file" "$@"
}

passed=0
failed=0
for loop in yes no; do
    log="$scratch/race-$loop.log"
    start=$SECONDS
    status=0
    # In a session of its own, so that nothing it leaves behind outlives the run: the
    # framework forks a settings query whenever its desktop is made, and a child forked
    # under ThreadSanitizer can spin for ever on a lock another thread held at the fork.
    in_session xvfb-run -a -s "-screen 0 2560x1600x24" "$build/tools/ombrex-host" race "$build/Ombrex.clap" \
        --seconds "$seconds" --host-loop "$loop" --desktop-atoms no > "$log" 2>&1 || status=$?
    session="$(cat "$session_file" 2>/dev/null || true)"
    if [ -n "$session" ] && left="$(pgrep -s "$session")"; then
        echo "race host-loop=$loop: ending $(echo "$left" | wc -l) process(es) the run left behind"
        pkill -KILL -s "$session" || true
    fi
    if [ "$status" -eq 0 ] && ! grep -q "ThreadSanitizer" "$log"; then
        passed=$((passed + 1))
        echo "race host-loop=$loop: passed in $((SECONDS - start)) s: $(grep '^race-done' "$log")"
    else
        failed=$((failed + 1))
        echo "race host-loop=$loop: FAILED (exit $status) after $((SECONDS - start)) s"
        grep -v '^preset-loaded' "$log" | tail -n 150
    fi
done

echo "race: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
