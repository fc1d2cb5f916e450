#!/usr/bin/env bash
# The main job: builds the plug-in, installs it into ~/.clap and renders a short phrase of a
# factory preset through the test host to a WAV file.
#   scripts/run.sh ["Category/Preset Name"]      (default: LEAD/Blipvert)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/build.sh" "$here/build"

mkdir -p "$HOME/.clap"
cp "$here/build/Ombrex.clap" "$HOME/.clap/Ombrex.clap"
# The embedded fonts' licences go with every copy of the plug-in.
mkdir -p "$HOME/.clap/Ombrex-licences"
cp "$here/build/licences/"*.txt "$HOME/.clap/Ombrex-licences/"
echo "Installed $HOME/.clap/Ombrex.clap"

preset="${1:-LEAD/Blipvert}"
out="$here/out"
mkdir -p "$out"
wav="$out/$(basename "$preset").wav"
"$here/build/tools/ombrex-host" render "$HOME/.clap/Ombrex.clap" \
    --preset "Factory/$preset" --phrase demo --out "$wav"
echo "Rendered $wav"
