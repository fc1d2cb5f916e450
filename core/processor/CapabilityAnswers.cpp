/*
 * Answers two host capability queries. The first maps eight-knob remote-control pages onto
 * parameters: a fixed table of page names and parameter IDs, resolved through valueTreeState on
 * each fill. The second loads a preset from a location the host names. It first checks that the
 * file parses as a settings document, so a bad file fails before any state changes. It then
 * prefers selecting the matching program, rescanning the presets folder once if the file is not
 * yet listed, so the host's program index stays in step. A file outside the listing is applied
 * straight to the state instead.
 */
#include "core/processor/OmbrexAudioProcessor.h"
#include "core/state/SafeXml.h"
#include "core/state/SettingsDocument.h"
#include "platform/clap/abi/PresetExtensions.h"

namespace
{
struct RemoteControlsPage
{
    const char* name;
    std::array<NumericalParamID, 8> slots;
};

// The host's eight-knob pages; paramNone leaves a slot empty.
const std::array<RemoteControlsPage, 8> remoteControlsPages { {
    { "Main", { paramCutoff, paramResonance, paramEnvToCutoff, paramAttack,
                paramDecay, paramSustain, paramRelease, paramVolume } },
    { "VCO", { paramRange, paramPulseWidth, paramPwmSource, paramSawLevel,
               paramPulseLevel, paramSubLevel, paramSubType, paramNoiseLevel } },
    { "VCF", { paramCutoff, paramResonance, paramFilterDrive, paramEnvToCutoff,
               paramLfoToCutoff, paramKeyTracking, paramVelToVcf, paramPreFilterSat } },
    { "ENV / VCA", { paramAttack, paramDecay, paramSustain, paramRelease,
                     paramVcaMode, paramVelToVca, paramTriggerMode, paramVolume } },
    { "LFO", { paramLfoRate, paramLfoShape, paramLfoSync, paramLfoRetrig,
               paramLfoDelay, paramLfoToPitch, paramLfoToCutoff, paramAtToLfoRate } },
    { "Keyboard", { paramVoices, paramSpread, paramAge, paramTune,
                    paramPortamento, paramPortamentoMode, paramNone, paramNone } },
    { "Aftertouch", { paramAtToVcfFreq, paramAtToVcfMod, paramAtToVcoMod, paramAtToLfoRate,
                      paramVelToVcf, paramVelToVca, paramNone, paramNone } },
    { "Output", { paramVolume, paramPostDist, paramTilt, paramNone,
                  paramNone, paramNone, paramNone, paramNone } },
} };

// A null pointer from the host becomes an empty string, so the callers never have to check for
// null.
juce::String textFromHost (const char* text)
{
    return text != nullptr ? juce::String::fromUTF8 (text) : juce::String();
}
} // namespace

uint32_t OmbrexAudioProcessor::remoteControlsPageCount() const
{
    return (uint32_t) remoteControlsPages.size();
}

bool OmbrexAudioProcessor::remoteControlsPageFill (uint32_t pageIndex,
                                                   juce::String& sectionName,
                                                   uint32_t& pageId,
                                                   juce::String& pageName,
                                                   std::array<juce::AudioProcessorParameter*, 8>& parameters)
{
    // Any index past the eighth page is refused. pageId is simply the index, so the ids run from 0
    // to 7.
    if (pageIndex >= remoteControlsPageCount())
        return false;

    const auto& page = remoteControlsPages[pageIndex];
    sectionName = "Ombrex";
    pageId = pageIndex;
    pageName = page.name;

    // A paramNone slot is answered with nullptr. For example, the "Keyboard" page leaves its last
    // two knobs empty, and "Output" leaves five.
    for (size_t slot = 0; slot < parameters.size(); ++slot)
        parameters[slot] = page.slots[slot] == paramNone
                               ? nullptr
                               : valueTreeState.getParameter (parameterIdString (page.slots[slot]));

    return true;
}

bool OmbrexAudioProcessor::presetLoadFromLocation (uint32_t locationKind, const char* location, const char* loadKey)
{
    if (locationKind != CLAP_PRESET_DISCOVERY_LOCATION_FILE)
        return false;

    auto path = textFromHost (location);

    // When the location is empty, the load key is tried as the path instead.
    if (path.isEmpty())
        path = textFromHost (loadKey);

    // A host names preset files by full path; anything else would resolve against our
    // working folder.
    if (! juce::File::isAbsolutePath (path))
        return false;

    const juce::File file (path);

    // Checked before anything is selected, so that a file that cannot be applied is
    // reported as a failure in every case.
    const auto document = vl::parseXmlFile (file);

    // The file must parse and hold parameters under stateTag ("OmbrexSettings" from the
    // constructor); otherwise the load fails and nothing changes.
    if (document == nullptr || settingsDocumentParameters (*document, stateTag) == nullptr)
        return false;

    auto index = findProgram (file);

    if (index < 0)
    {
        // The folder is rescanned only when the file is not already a program, so a preset saved
        // since the last scan can still be selected by index.
        if (const auto folder = getScannedFolder(); folder.isDirectory())
        {
            scanPresetFolder (folder);
            index = findProgram (file);
        }
    }

    if (index >= 0)
    {
        setCurrentProgram (index);
        return true;
    }

    // A valid file that is not in the scanned folder is applied directly, with no program change,
    // and listeners are told that the preset changed.
    loadStateFromXml (document.get(), {});
    notifyPresetChanged();
    return true;
}
