/*
 * Reads and writes the per-user settings as attributes of one XML element in a file beside the
 * presets folder. Reading fills a fresh GlobalSettings from the attributes, with a fallback for
 * each one that is missing. It then clamps every value into the range the Settings view offers,
 * and only at the end copies the result to the caller. So a missing or unparseable file leaves the
 * caller's settings untouched. Writing builds the element and replaces the file's text through
 * replaceFileWithText.
 */
#include "core/globals/GlobalSettingsFile.h"

#include "core/state/AtomicFileWrite.h"
#include "core/state/SafeXml.h"

#include <cmath>

namespace
{
constexpr int maximumPanelColor = 4;
constexpr int maximumMidiChannel = 16;

float clampPressureTime (float milliseconds) noexcept
{
    // NaN or infinity falls back to the struct's default time (50 ms) rather than being clamped.
    if (! std::isfinite (milliseconds))
        return GlobalSettings().atAttack;

    // Clamped to 0 to 500, then rounded to whole milliseconds: 612.4 becomes 500 and 12.6 becomes
    // 13.
    return std::round (juce::jlimit (GlobalSettings::minimumPressureTime, GlobalSettings::maximumPressureTime,
                                     milliseconds));
}
} // namespace

juce::File globalsFileFor (const juce::File& presetsFolder)
{
    // The file sits next to the presets folder, in its parent, not inside it.
    return presetsFolder.getParentDirectory().getChildFile ("Ombrex_globals.txt");
}

void clampEditorSize (int& width, int& height) noexcept
{
    using Limits = EditorSizeLimits;

    // A zero or negative side, including the 0 that readGlobalSettings gives for a missing size,
    // restores the default size before the limits apply.
    if (width <= 0 || height <= 0)
    {
        width = Limits::defaultWidth;
        height = Limits::defaultHeight;
    }

    width = juce::jlimit (Limits::minimumWidth, Limits::maximumWidth, width);
    height = juce::jlimit (Limits::minimumHeight, Limits::maximumHeight, height);
}

void clampToValidRanges (GlobalSettings& settings) noexcept
{
    clampEditorSize (settings.uiWidth, settings.uiHeight);
    // Panel colour is held to 0 to 4 and the standalone MIDI channel to 0 to 16.
    settings.panelColor = juce::jlimit (0, maximumPanelColor, settings.panelColor);
    settings.pbOverrideRange = juce::jlimit (GlobalSettings::minimumPitchBendRange, GlobalSettings::maximumPitchBendRange,
                                             settings.pbOverrideRange);
    settings.atAttack = clampPressureTime (settings.atAttack);
    settings.atRelease = clampPressureTime (settings.atRelease);
    settings.standaloneMidiChannel = juce::jlimit (0, maximumMidiChannel, settings.standaloneMidiChannel);
}

bool readGlobalSettings (const juce::File& file, GlobalSettings& settings)
{
    if (! file.existsAsFile())
        return false;

    const auto root = vl::parseXmlFile (file);

    if (root == nullptr)
        return false;

    GlobalSettings read;
    // A missing size reads as 0, which clampEditorSize turns into the default size.
    read.uiWidth = root->getIntAttribute ("uiWidth", 0);
    read.uiHeight = root->getIntAttribute ("uiHeight", 0);
    read.saveAudio = root->getBoolAttribute ("saveAudio", false);
    // A missing toolTips attribute reads as false, although a new GlobalSettings starts with
    // tooltips on.
    read.toolTips = root->getBoolAttribute ("toolTips", false);
    read.panelColor = root->getIntAttribute ("panelColor", 0);
    read.mpeMode = root->getBoolAttribute ("mpeMode", false);
    read.pbOverride = root->getBoolAttribute ("pbOverride", false);
    read.pbOverrideRange = root->getIntAttribute ("pbOverrideRange", 48);
    read.atSmoothing = root->getBoolAttribute ("atSmoothing", false);
    const auto pressureTime = [&root] (const char* name)
    {
        // A missing time falls back to 50; a present value is parsed with vl::readDouble and then
        // clamped by clampPressureTime.
        return root->hasAttribute (name) ? (float) vl::readDouble (root->getStringAttribute (name)) : 50.0f;
    };
    read.atAttack = pressureTime ("atAttack");
    read.atRelease = pressureTime ("atRelease");
    read.standaloneMidiChannel = root->getIntAttribute ("standaloneMidiChannel", 0);

    clampToValidRanges (read);
    settings = read;
    return true;
}

bool writeGlobalSettings (const juce::File& file, const GlobalSettings& settings)
{
    juce::XmlElement root ("OmbrexGlobals");
    root.setAttribute ("uiWidth", settings.uiWidth);
    root.setAttribute ("uiHeight", settings.uiHeight);
    root.setAttribute ("toolTips", settings.toolTips ? 1 : 0);
    root.setAttribute ("panelColor", settings.panelColor);
    root.setAttribute ("mpeMode", settings.mpeMode ? 1 : 0);
    root.setAttribute ("pbOverride", settings.pbOverride ? 1 : 0);
    root.setAttribute ("pbOverrideRange", settings.pbOverrideRange);
    root.setAttribute ("atSmoothing", settings.atSmoothing ? 1 : 0);
    root.setAttribute ("atAttack", (double) settings.atAttack);
    root.setAttribute ("atRelease", (double) settings.atRelease);
    root.setAttribute ("standaloneMidiChannel", settings.standaloneMidiChannel);

    // Success means replaceFileWithText reported that the file was replaced.
    return vl::replaceFileWithText (file, root.toString()).wasOk();
}
