# Sourced by the scripts that run Windows programs: a wine prefix of the build's own and an
# Xvfb display of its own (every wine process needs a display: one started without gets a
# null display driver, and so does its whole session, until that prefix's server ends).
# The prefix's services start first, their output elsewhere: started by a test they would
# keep its output pipe open until its time-out. ombrex_wine_end stops both.
#   ombrex_wine_begin PREFIX-FOLDER
ombrex_wine_begin() {
    export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    local display
    for display in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] || break
    done
    Xvfb ":$display" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
    ombrex_wine_xvfb=$!
    export DISPLAY=":$display"
    local waited=0
    until [ -e "/tmp/.X11-unix/X$display" ]; do
        sleep 0.1
        waited=$((waited + 1))
        if [ "$waited" -gt 100 ] || ! kill -0 "$ombrex_wine_xvfb" 2>/dev/null; then
            echo "wine-session: Xvfb did not start on :$display" >&2
            return 1
        fi
    done
    # A new prefix (about 15 s); its registry is on the disk once its server has ended.
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i >/dev/null 2>&1 </dev/null || true
        wineserver -w
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            echo "wine-session: wineboot made no prefix in $WINEPREFIX" >&2
            return 1
        fi
    fi
    wineserver -p
    wine cmd /c exit >/dev/null 2>&1 </dev/null
}

ombrex_wine_end() {
    wineserver -k 2>/dev/null || true
    if [ -n "${ombrex_wine_xvfb:-}" ]; then
        kill "$ombrex_wine_xvfb" 2>/dev/null || true
        wait "$ombrex_wine_xvfb" 2>/dev/null || true
    fi
}
