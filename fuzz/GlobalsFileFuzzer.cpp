// The globals file "Ombrex_globals.txt", read as every new instance reads it. A file that is
// refused leaves the settings alone; one that is read gives settings inside their ranges,
// which write and read back unchanged.
#include "fuzz/support/FuzzSupport.h"

#include "core/globals/GlobalSettingsFile.h"
#include "core/presetfiles/PresetsFolder.h"

#include <cmath>

using namespace ombrex::fuzz;

namespace
{
bool operator== (const GlobalSettings& a, const GlobalSettings& b)
{
    return a.saveAudio == b.saveAudio && a.toolTips == b.toolTips && a.uiWidth == b.uiWidth && a.uiHeight == b.uiHeight
           && a.panelColor == b.panelColor && a.mpeMode == b.mpeMode && a.pbOverride == b.pbOverride
           && a.pbOverrideRange == b.pbOverrideRange && a.atSmoothing == b.atSmoothing && a.atAttack == b.atAttack
           && a.atRelease == b.atRelease && a.standaloneMidiChannel == b.standaloneMidiChannel;
}

bool insideRanges (const GlobalSettings& s)
{
    using Limits = EditorSizeLimits;
    const auto pressureTime = [] (float ms) { return std::isfinite (ms) && ms >= 0.0f && ms <= 5000.0f; };

    return s.uiWidth >= Limits::minimumWidth && s.uiWidth <= Limits::maximumWidth
           && s.uiHeight >= Limits::minimumHeight && s.uiHeight <= Limits::maximumHeight
           && s.panelColor >= 0 && s.panelColor <= 4 && s.pbOverrideRange >= 0 && s.pbOverrideRange <= 96
           && pressureTime (s.atAttack) && pressureTime (s.atRelease)
           && s.standaloneMidiChannel >= 0 && s.standaloneMidiChannel <= 16;
}

/** Settings no file gives, to see whether a refusal touched them. */
GlobalSettings untouchable()
{
    GlobalSettings s;
    s.saveAudio = true;
    s.uiWidth = -7;
    s.panelColor = 99;
    s.atAttack = -1.0f;
    return s;
}
} // namespace

void ombrex::fuzz::prepareTarget() {}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto file = globalsFileFor (presetsRootFolder());
    static const auto rewritten = file.getSiblingFile ("rewritten_globals.txt");
    placeFile (file, data, size);

    auto settings = untouchable();

    if (! readGlobalSettings (file, settings))
    {
        require (settings == untouchable(), "a refused globals file changed the settings");
        return 0;
    }

    require (insideRanges (settings), "settings read from a globals file outside their ranges");

    require (writeGlobalSettings (rewritten, settings), "could not write the globals file back");
    auto reread = untouchable();
    require (readGlobalSettings (rewritten, reread), "a globals file the plug-in wrote was refused");

    // "saveAudio" is read but never written.
    settings.saveAudio = false;
    require (reread == settings, "a globals file read back to other settings");
    return 0;
}
