#!/usr/bin/env bash
# Pictures of the editor window: builds the plug-in, opens its editor in the test host under a
# private X server once for each of the five panel colours at the default 1200 x 554, writes
# them to build/screenshots/, and refreshes the one the README shows (docs/screenshot.png,
# the grey panel).
#   scripts/screenshots.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/build.sh" "$here/build"

shots="$here/build/screenshots"
mkdir -p "$shots" "$here/docs"

# A home of its own, so the real presets and settings are never touched.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_DATA_HOME="$scratch/data"
globals="$XDG_DATA_HOME/Velloran/Ombrex/Ombrex_globals.txt"
mkdir -p "$(dirname "$globals")"

names=(grey blue red black ono-sendai)
for index in 0 1 2 3 4; do
    printf '<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n<OmbrexGlobals uiWidth="1200" uiHeight="554" toolTips="1" panelColor="%d"\r\n               mpeMode="0" pbOverride="0" pbOverrideRange="48" atSmoothing="0"\r\n               atAttack="50.0" atRelease="50.0" standaloneMidiChannel="0"/>\r\n' \
        "$index" > "$globals"
    png="$shots/panel-$index-${names[$index]}.png"
    xvfb-run -a -s "-screen 0 2560x1600x24" "$here/build/tools/ombrex-host" gui "$here/build/Ombrex.clap" --png "$png" > /dev/null
    echo "Wrote $png"
done

cp "$shots/panel-0-grey.png" "$here/docs/screenshot.png"
echo "Refreshed $here/docs/screenshot.png"
