#pragma once

#include "core/parameters/ParameterIDs.h"
#include "editor/look/FontRoles.h"

#include <juce_core/juce_core.h>

#include <array>
#include <iterator>
#include <vector>

/** Every text the editor draws, each with the font role it is drawn in, in the order the
    panels list them; the panel's controls carry theirs (tooltips, switch rows, cap words)
    with their places in layout units. Painting code takes its texts from here and nowhere
    else, because JUCE 7 draws nothing for a glyph that a typeface lacks: a test checks every
    entry against the embedded font of its role. Texts are UTF-8; `text()` makes a String. */
namespace editorText
{
juce::String text (const char* utf8);

//==============================================================================
// The panel.

struct SectionTitle
{
    float centre;
    const char* title;
    const char* onoSendaiTitle; // on the Ono-Sendai panel
};

inline constexpr FontRole titleRole = fontSemibold;
inline constexpr FontRole onoSendaiTitleRole = fontJapanese;

inline constexpr std::array<SectionTitle, 6> sectionTitles { {
    { 7.5f, "LFO", "低周波" },
    { 24.75f, "VCO", "発振器" },
    { 46.45f, "SOURCE MIXER", "音源ミキサー" },
    { 68.5f, "VCF", "フィルター" },
    { 80.75f, "VCA", "増幅器" },
    { 91.5f, "ENV", "包絡線" },
} };

/** The product line under the logo, in the section titles' roles. */
inline constexpr const char* panelTitle = "VevuvIrorurarizo";
inline constexpr const char* onoSendaiPanelTitle = "マイクロシンセサイザー";

/** A caption centred on x `centre` in a row at `y`. */
struct Caption
{
    const char* text;
    float centre;
    float y;
};

inline constexpr FontRole captionRole = fontRegular;

inline constexpr std::array<Caption, 17> upperCaptions { {
    { "RATE", 3.6f, 3.1f }, { "DELAY", 7.35f, 3.1f }, { "SHAPE", 12.0f, 3.1f }, { "MOD", 17.6f, 3.1f },
    { "RANGE", 22.9f, 3.1f }, { "PULSE WIDTH", 28.1f, 3.1f }, { "SUB OSC", 46.3f, 3.1f }, { "NOISE", 56.0f, 3.1f },
    { "FREQ", 60.7f, 3.1f }, { "RES", 64.55f, 3.1f }, { "ENV", 68.4f, 3.1f }, { "MOD", 72.25f, 3.1f },
    { "KYBD", 76.1f, 3.1f }, { "A", 86.5f, 3.1f }, { "D", 89.85f, 3.1f }, { "S", 93.2f, 3.1f }, { "R", 96.55f, 3.1f },
} };

inline constexpr std::array<Caption, 9> middleCaptions { {
    { "SYNC", 3.6f, 17.7f }, { "RETRIG", 3.6f, 25.0f }, { "TUNE", 14.0f, 17.7f }, { "PORTAMENTO", 22.5f, 17.7f },
    { "MODE", 29.9f, 17.7f }, { "TRIGGER", 68.5f, 17.7f }, { "VEL-VCA", 75.5f, 17.7f }, { "VEL-VCF", 82.5f, 17.7f },
    { "VOLUME", 92.0f, 17.7f },
} };

/** A text in its own rectangle. */
struct PlacedText
{
    const char* text;
    float x, y, w, h;
};

/** The ends of the Tune knob's scale. Neither Quicksand nor M PLUS 1 has the musical signs
    (Quicksand would draw an empty box); DotGothic16 has both. */
inline constexpr FontRole accidentalRole = fontPixel;
inline constexpr PlacedText flatSign { "♭", 10.5f, 25.7f, 3.0f, 1.4f };
inline constexpr PlacedText sharpSign { "♯", 14.5f, 25.7f, 3.0f, 1.4f };

/** The Portamento knob's scale ends, and the MIN and MAX ends of three knob scales. */
inline constexpr FontRole scaleWordRole = fontRegular;
inline constexpr std::array<PlacedText, 2> portamentoScale { { { "SHORT", 18.1f, 25.8f, 4.0f, 1.2f },
                                                                 { "LONG", 22.9f, 25.8f, 4.0f, 1.2f } } };
struct KnobScale
{
    float centre, spread, y;
};
inline constexpr const char* minimumWord = "MIN";
inline constexpr const char* maximumWord = "MAX";
inline constexpr std::array<KnobScale, 3> minMaxScales {
    { { 75.5f, 2.0f, 25.8f }, { 82.5f, 2.0f, 25.8f }, { 92.0f, 3.2f, 27.5f } }
};

/** The lamps' words, left-aligned beside their lamps. */
inline constexpr FontRole lampWordRole = fontRegular;
inline constexpr PlacedText midiLampWord { "MIDI", 39.3f, 26.1f, 3.5f, 1.6f };
inline constexpr PlacedText mtsLampWord { "MTS", 44.7f, 26.1f, 3.0f, 1.6f };

/** The preset display: the preset's name and the words on its keys, in the pixel font. */
inline constexpr FontRole presetDisplayRole = fontPixel;
inline constexpr const char* upKeyWord = "UP";
inline constexpr const char* downKeyWord = "DOWN";

//==============================================================================
// The panel's controls.

inline constexpr FontRole tooltipRole = fontRegular; // the tooltip window's typeface is made from this role's file

enum class FaderAccent
{
    orange,
    green
};

struct PanelFader
{
    NumericalParamID parameter;
    FaderAccent accent;
    float x;
    const char* tooltip;
};

inline constexpr float faderY = 4.9f, faderWidth = 4.4f, faderHeight = 10.9f;

inline constexpr std::array<PanelFader, 17> panelFaders { {
    { paramLfoRate, FaderAccent::green, 1.4f, "Rate: speed of the LFO" },
    { paramLfoDelay, FaderAccent::orange, 5.15f, "Delay: fade-in time for the LFO after a note starts" },
    { paramLfoToPitch, FaderAccent::green, 15.4f, "Mod: LFO vibrato depth" },
    { paramPulseWidth, FaderAccent::orange, 24.1f, "Pulse Width: width of the pulse wave, or depth of its modulation" },
    { paramPulseLevel, FaderAccent::orange, 34.5f, "Pulse wave level" },
    { paramSawLevel, FaderAccent::orange, 38.45f, "Sawtooth level" },
    { paramSubLevel, FaderAccent::orange, 42.4f, "Sub oscillator level" },
    { paramNoiseLevel, FaderAccent::orange, 53.8f, "Noise level" },
    { paramCutoff, FaderAccent::orange, 58.5f, "Freq: filter cutoff frequency" },
    { paramResonance, FaderAccent::orange, 62.35f, "Res: filter resonance" },
    { paramEnvToCutoff, FaderAccent::orange, 66.2f, "Env: envelope modulation of the filter cutoff" },
    { paramLfoToCutoff, FaderAccent::green, 70.05f, "Mod: LFO modulation of the filter cutoff" },
    { paramKeyTracking, FaderAccent::orange, 73.9f, "Kybd: keyboard tracking of the filter cutoff" },
    { paramAttack, FaderAccent::orange, 84.3f, "Envelope attack time" },
    { paramDecay, FaderAccent::orange, 87.65f, "Envelope decay time" },
    { paramSustain, FaderAccent::orange, 91.0f, "Envelope sustain level" },
    { paramRelease, FaderAccent::orange, 94.35f, "Envelope release time" },
} };

/** One lever-switch row: its label (may be empty; "\n" splits two lines), its icon
    (0 for none) and the parameter value it selects. */
struct SwitchRow
{
    const char* label;
    int icon;
    int value;
};

inline constexpr FontRole switchLabelRole = fontRegular;

inline constexpr SwitchRow lfoShapeRows[] { { "", 1, 0 }, { "", 2, 1 }, { "", 7, 2 }, { "", 8, 3 } };
inline constexpr SwitchRow rangeRows[] { { "2'", 0, 3 }, { "4'", 0, 2 }, { "8'", 0, 1 }, { "16'", 0, 0 } };
inline constexpr SwitchRow pwmSourceRows[] { { "LFO", 0, 1 }, { "MAN", 0, 0 }, { "ENV", 0, 2 } };
inline constexpr SwitchRow subTypeRows[] { { "-1 OCT", 2, 0 }, { "-2 OCT", 2, 1 }, { "-2 OCT", 3, 2 } };
inline constexpr SwitchRow vcaModeRows[] { { "", 0, 0 }, { "", 0, 1 } };
inline constexpr SwitchRow onOffRows[] { { "ON", 0, 1 }, { "OFF", 0, 0 } };
inline constexpr SwitchRow portamentoModeRows[] { { "ON", 0, 2 }, { "AUTO", 0, 1 }, { "OFF", 0, 0 } };
inline constexpr SwitchRow triggerModeRows[] { { "GATE", 0, 0 }, { "GATE +\nTRIG", 0, 1 }, { "LFO", 0, 2 } };

/** A lever switch of the panel: its rows' texts and its tooltip, with its place. */
struct PanelSwitchTexts
{
    NumericalParamID parameter;
    const SwitchRow* rows;
    int numRows;
    int side; // 1: lever column at the right
    float rowPitch;
    float x, y, w, h;
    const char* tooltip;
};

inline constexpr std::array<PanelSwitchTexts, 9> panelSwitches { {
    { paramLfoShape, lfoShapeRows, (int) std::size (lfoShapeRows), 0, 2.2f, 9.6f, 4.9f, 5.0f, 10.9f,
      "LFO waveform: triangle, square, stepped random, or noise" },
    { paramRange, rangeRows, (int) std::size (rangeRows), 1, 2.2f, 18.0f, 4.9f, 6.5f, 10.9f,
      "Range: octave range of the oscillator" },
    { paramPwmSource, pwmSourceRows, (int) std::size (pwmSourceRows), 0, 2.6f, 28.3f, 4.9f, 6.2f, 10.9f,
      "Pulse width modulation source: LFO, manual, or envelope" },
    { paramSubType, subTypeRows, (int) std::size (subTypeRows), 0, 3.0f, 46.4f, 4.9f, 7.5f, 10.9f,
      "Sub oscillator type" },
    { paramVcaMode, vcaModeRows, (int) std::size (vcaModeRows), 0, 3.0f, 79.15f, 7.4f, 3.2f, 5.9f,
      "VCA mode: envelope or gate" },
    { paramLfoSync, onOffRows, (int) std::size (onOffRows), 0, 2.6f, 2.0f, 19.3f, 5.9f, 5.4f,
      "Sync: lock the LFO rate to host tempo" },
    { paramLfoRetrig, onOffRows, (int) std::size (onOffRows), 0, 2.6f, 2.0f, 26.6f, 5.9f, 5.4f,
      "Retrig: restart the LFO with each note" },
    { paramPortamentoMode, portamentoModeRows, (int) std::size (portamentoModeRows), 0, 2.6f, 27.9f, 19.3f, 5.9f, 8.4f,
      "Portamento mode: always on, auto (legato only), or off" },
    { paramTriggerMode, triggerModeRows, (int) std::size (triggerModeRows), 0, 2.6f, 65.4f, 19.3f, 7.6f, 8.4f,
      "Trigger mode: gate, gate plus trigger, or LFO retrigger" },
} };

struct PanelKnob
{
    NumericalParamID parameter;
    bool arc;
    float tickInset;
    float x, y, w, h;
    const char* tooltip;
};

inline constexpr std::array<PanelKnob, 5> panelKnobs { {
    { paramTune, true, 0.0f, 11.3f, 20.8f, 5.4f, 5.4f, "Tune: master tuning, plus or minus 50 cents" },
    { paramPortamento, false, 0.0f, 19.8f, 20.8f, 5.4f, 5.4f, "Portamento: glide time between notes" },
    { paramVelToVca, false, 0.0f, 72.8f, 20.8f, 5.4f, 5.4f, "Vel-VCA: velocity control of loudness" },
    { paramVelToVcf, false, 0.0f, 79.8f, 20.8f, 5.4f, 5.4f, "Vel-VCF: velocity control of filter cutoff" },
    { paramVolume, false, 0.25f, 87.5f, 19.0f, 9.0f, 9.0f, "Volume: output level" },
} };

/** The editor's text buttons: the component id its handler compares, the word its painted
    cap shows (none for the three that are never shown), and its place (none: no bounds). */
struct PanelButton
{
    const char* id;
    const char* cap;
    bool shown;
    float x, y, w, h;
    const char* tooltip;
};

inline constexpr FontRole capRole = fontRegular;

inline constexpr std::array<PanelButton, 9> panelButtons { {
    { "ABOUT", "ABOUT", true, 20.2f, 28.65f, 5.1f, 3.4f, "About: plugin info and credits" },
    { "SETTINGS", "SETTINGS", true, 27.6f, 28.65f, 5.1f, 3.4f, "Settings: Audio device configuration and preferences" },
    { "EXTRAS", "MODS", true, 65.9f, 28.65f, 5.1f, 3.4f, "Mods: Additional sound parameters, stored in the preset" },
    { "FAVORITE", nullptr, false, 0, 0, 0, 0, "Toggle favorite status for current preset" },
    { "UNDO", nullptr, false, 0, 0, 0, 0, "Undo last parameter change" },
    { "REDO", nullptr, false, 0, 0, 0, 0, "Redo last undone parameter change" },
    { "OCTDOWN", "OCT -", true, 86.4f, 35.5333f, 5.1f, 3.4f, "Shift the keyboard down one octave" },
    { "OCTUP", "OCT +", true, 92.9f, 35.5333f, 5.1f, 3.4f, "Shift the keyboard up one octave" },
    { "LATCH", "LATCH", true, 86.4f, 40.5333f, 5.1f, 3.4f, "Latch: pressed keys hold until pressed again" },
} };

/** The entry of `panelButtons` with this component id; the first entry for an unknown id. */
const PanelButton& panelButtonWithId (const char* id) noexcept;

//==============================================================================
// The pop-up choice list: its display in the Regular role, its open list in the Light role,
// both in lower case. The Settings view's panel-colour choice shows the panel colours' names.

inline constexpr FontRole popUpRole = fontRegular;
inline constexpr FontRole popUpListRole = fontLight;

//==============================================================================
// The Settings view.
namespace settings
{
inline constexpr FontRole headingRole = fontSemibold;
inline constexpr const char* preferencesHeading = "PREFERENCES";
inline constexpr const char* midiHeading = "MIDI";

inline constexpr FontRole labelRole = fontRegular;
inline constexpr const char* showTooltips = "Show Tooltips";
inline constexpr const char* panelColor = "Panel Color";
inline constexpr const char* mpeMode = "MPE Mode";
inline constexpr const char* pitchBendOverride = "Pitch Bend Override";
inline constexpr const char* pbRange = "PB RANGE";
inline constexpr const char* pressureSmoother = "Pressure Smoother";
inline constexpr const char* attack = "ATTACK";
inline constexpr const char* release = "RELEASE";
inline constexpr const char* semitonesSuffix = " ST";
inline constexpr const char* millisecondsSuffix = " MS";
inline constexpr const char* save = "SAVE";
inline constexpr const char* close = "CLOSE";

inline constexpr const char* tooltipsTip = "Show these tooltips";
inline constexpr const char* panelColourTip = "Panel color";
inline constexpr const char* mpeTip = "MPE Mode: per-note pitch bend and pressure from MPE controllers";
inline constexpr const char* pbOverrideTip = "Pitch Bend Override: use the PB Range knob instead of the controller's range";
inline constexpr const char* pbRangeTip = "Pitch bend range in semitones, when Override is on";
inline constexpr const char* atSmoothTip = "Pressure Smoother: smooth incoming aftertouch";
inline constexpr const char* attackTip = "Pressure Smoother rise time";
inline constexpr const char* releaseTip = "Pressure Smoother fall time";
inline constexpr const char* saveTip = "Save these settings as the defaults for new instances";
inline constexpr const char* closeTip = "Close this panel; unsaved settings stay with this instance";
} // namespace settings

//==============================================================================
// The Extras view.
namespace extras
{
inline constexpr FontRole headingRole = fontSemibold;
inline constexpr const char* voiceHeading = "VOICE";
inline constexpr const char* outputHeading = "OUTPUT";
inline constexpr const char* aftertouchHeading = "AFTERTOUCH";

inline constexpr FontRole labelRole = fontRegular; // also the knobs' value texts
inline constexpr const char* mono = "MONO";
inline constexpr const char* poly = "POLY";
inline constexpr const char* voiceMode = "VOICE MODE";
inline constexpr const char* close = "CLOSE";

/** The ten knobs: parameter, caption (centred on x `centre`), tooltip. */
struct ExtrasKnob
{
    NumericalParamID parameter;
    const char* caption;
    float centre;
    const char* tooltip;
};

inline constexpr std::array<ExtrasKnob, 10> knobs { {
    { paramSpread, "SPREAD", 16.5f, "Spread: pans each voice apart in the stereo field (poly only)" },
    { paramAge, "AGE", 24.5f, "Age: random per-voice drift on the analog controls, like old voice cards" },
    { paramPreFilterSat, "PRE-FILTER SAT", 39.0f, "Pre-Filter Sat: drive into the mixer soft clipper, ahead of the filter" },
    { paramFilterDrive, "FILTER DRIVE", 49.0f, "Filter Drive: saturation inside the filter feedback path" },
    { paramPostDist, "POST DIST", 59.0f, "Post Dist: distortion after the VCA" },
    { paramTilt, "TILT EQ", 69.0f, "Tilt EQ: darker to the left, brighter to the right" },
    { paramAtToVcoMod, "VCO MOD", 5.0f, "Pressure adds LFO vibrato depth" },
    { paramAtToVcfMod, "VCF MOD", 13.0f, "Pressure adds LFO modulation of the filter cutoff" },
    { paramAtToVcfFreq, "VCF FREQ", 21.0f, "Pressure opens the filter cutoff" },
    { paramAtToLfoRate, "LFO RATE", 29.0f, "Pressure speeds up the LFO" },
} };

inline constexpr const char* closeTip = "Close this panel";
inline constexpr const char* polyTip = "Voice mode: mono or 8-voice poly";
} // namespace extras

//==============================================================================
// The About view and its game.
namespace about
{
inline constexpr FontRole buttonRole = fontRegular;
inline constexpr const char* exit = "EXIT";

/** The page's texts: the version, the product line (the panel's title) and the credits,
    then the system information of the support report, all in the Light role. */
inline constexpr FontRole textRole = fontLight;
inline constexpr const char* versionPrefix = "v";
inline constexpr std::array<const char*, 6> credits { {
    "Design, sound and code: Velloran, Inc.",
    "Fonts, each under the SIL Open Font License 1.1:",
    "Quicksand, © 2011 The Quicksand Project Authors",
    "DotGothic16, © 2020 The DotGothic16 Project Authors",
    "M+ FONTS, © 2002-2022 The M+ FONTS Project Authors",
    "Built with JUCE",
} };

inline constexpr const char* pluginTypeLabel = "Plugin Type: ";
inline constexpr const char* hostNameLabel = "Host Name: ";
inline constexpr const char* operatingSystemLabel = "Operating System: ";
inline constexpr const char* deviceLabel = "Device Description: ";
inline constexpr const char* cpuLabel = "CPU: ";

/** The framework's wrapper types by number. */
inline constexpr std::array<const char*, 9> wrapperTypeNames { {
    "Undefined", "VST", "VST3", "AU", "AUv3", "AAX", "Standalone", "Unity", "LV2",
} };

inline constexpr const char* unknownHost = "Unknown";
inline constexpr const char* unknownSystem = "Unknown OS";
#if JUCE_WINDOWS
inline constexpr std::array<const char*, 8> windowsVersions { {
    "Windows 2000", "Windows XP", "Windows Vista", "Windows 7", "Windows 8.0", "Windows 8.1", "Windows 10", "Windows 11",
} };
inline constexpr const char* deviceDescription = "Windows (Desktop)";
#else
inline constexpr const char* linuxSystem = "Linux";
inline constexpr const char* deviceDescription = "Linux (Desktop)";
#endif

inline constexpr const char* webTip = "Opens a browser window to the Velloran web site.";
inline constexpr const char* communityTip = "Opens a browser with an invite to the Velloran Discord server.";
inline constexpr const char* mailTip =
    "Opens an email, addressed to the Velloran support address, pre-populated with system info.";

/** The game's screen texts, in the pixel font; scores and sectors are decimal digits. */
inline constexpr FontRole gameRole = fontPixel;
inline constexpr const char* gameTitle = "W R A I T H";
inline constexpr const char* gameSignalLost = "SIGNAL LOST    SCORE ";
inline constexpr const char* gameStart = "CLICK TO START";
inline constexpr const char* gameHelp = "ARROWS STEER   SPACE FIRES   ESC EXITS";
inline constexpr const char* gameSector = "SECTOR ";
inline constexpr const char* gameDigits = "0123456789";
} // namespace about

//==============================================================================
// The preset browser: the command buttons' labels (drawn in the browser's bold typeface, the
// Semibold role) by component id, their tooltips (ids 0-7; Close has none), and the labels
// buttons 3 and 4 take while a preset is selected (their own labels while a folder is).
namespace browser
{
inline constexpr FontRole labelRole = fontSemibold;
inline constexpr std::array<const char*, 9> buttonLabels { {
    "Copy To Clipboard", "Paste From Clipboard", "Import Preset / Zip", "Export Folder As Zip", "Delete Folder",
    "Save Preset", "Download Factory Content", "Cancel", "Close",
} };
inline constexpr std::array<const char*, 8> buttonTooltips { {
    "Copies current state of the plugin to the system clipboard.",
    "Paste contents of the system clipboard to the plugin.",
    "Opens a native file chooser to select a single preset, or a zip file containing presets. "
    "The zip will be unzipped to the current selected folder.",
    "Opens a native file chooser to select a destination, then exports currently selected folder "
    "(as a zip) or single preset.",
    "Deletes currently selected folder or preset.",
    "Saves current state of the plugin to the selected folder. "
    "You will get the opportunity to name the preset in the next step.",
    "Downloads the factory preset package and installs it to the appropriate location. "
    "(Approximately 280mb of data transfer)",
    "Restore the plugin to its state before the browser was opened and close.",
} };
inline constexpr const char* exportPresetLabel = "Export Single Preset";
inline constexpr const char* deletePresetLabel = "Delete Preset";
/** The buttons whose faces are icons, not labels. */
inline constexpr int copyButton = 0, pasteButton = 1;
} // namespace browser

//==============================================================================

/** One text as it is drawn: the role of its font and the text, with where it is used. */
struct DrawnText
{
    FontRole role;
    juce::String text;
    juce::String use;
};

/** Every fixed text of the tables above, as drawn: two-line labels as their two lines,
    pop-up choices in lower case. */
std::vector<DrawnText> allDrawnTexts();
} // namespace editorText
