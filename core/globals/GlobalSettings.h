#pragma once

#include <juce_core/juce_core.h>

/** Settings that belong to the user rather than to a sound: editor size, tooltips, panel
    colour and the MIDI handling. Each instance keeps its own copy, read from the machine-wide
    globals file when it is created. */
struct GlobalSettings
{
    bool saveAudio = false;
    bool toolTips = true;
    int uiWidth = 1200;
    int uiHeight = 554;
    int panelColor = 0;
    bool mpeMode = false;
    bool pbOverride = false;
    int pbOverrideRange = 48;
    bool atSmoothing = false;
    float atAttack = 50.0f;
    float atRelease = 50.0f;
    int standaloneMidiChannel = 0;

    /** The values the Settings view offers; the globals file is held to them too, so the
        view always shows what is in force. */
    static constexpr int minimumPitchBendRange = 1, maximumPitchBendRange = 96; // semitones
    static constexpr float minimumPressureTime = 0.0f, maximumPressureTime = 500.0f; // whole milliseconds
};
