// The settings document: the XML text of a preset file and of the clipboard, read every way
// the plug-in reads one: pasted from the clipboard (the preset browser's paste), as a preset
// file applied by the processor (the default preset, the host's program list), by the
// browser and by the host's preset load, and named for the program list. A document that is
// applied must save and read back to the same values and name; one that is refused must
// change no value.
#include "fuzz/support/FuzzSupport.h"

#include "core/parameters/ParameterIDs.h"
#include "core/processor/OmbrexAudioProcessor.h"
#include "core/state/SafeXml.h"
#include "core/state/SettingsDocument.h"
#include "presets/library/PresetFileOperations.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

using namespace ombrex::fuzz;

namespace
{
struct Sound
{
    std::vector<float> values;
    juce::String presetName;
};

/** A clipboard that holds whatever the run puts there. */
struct FuzzClipboard final : public vl::PresetClipboard
{
    void copyText (const juce::String& newText) override { text = newText; }
    juce::String getText() override { return text; }
    juce::String text;
};

struct Setup
{
    juce::ScopedJuceInitialiser_GUI juce;
    OmbrexAudioProcessor processor;
    vl::PresetLibrary library { processor, processor.presetsFolder };
    FuzzClipboard* clipboard = new FuzzClipboard();
    vl::PresetFileOperations operations { library, std::make_unique<vl::NativePresetFileChooser>(),
                                          std::unique_ptr<vl::PresetClipboard> (clipboard) };
    juce::File presetFile = processor.presetsFolder.getChildFile ("User").getChildFile ("Fuzzed.vlpreset");
};

Setup& setup()
{
    static auto* made = new Setup();
    return *made;
}

Sound soundOf (OmbrexAudioProcessor& processor)
{
    Sound sound { {}, processor.currentPresetName };

    for (int i = 0; i < numParameters; ++i)
    {
        auto* parameter = processor.valueTreeState.getParameter (parameterIdString (i));
        const auto value = processor.valueTreeState.getRawParameterValue (parameterIdString (i))->load();
        const auto& range = parameter->getNormalisableRange();
        require (std::isfinite (value) && value >= range.start && value <= range.end,
                 "every parameter finite and inside its range");
        sound.values.push_back (value);
    }

    return sound;
}

void requireSameSound (const Sound& a, const Sound& b, const char* what)
{
    require (a.presetName == b.presetName, what);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& range = setup().processor.valueTreeState.getParameter (parameterIdString (i))->getNormalisableRange();
        require (std::abs (a.values[(size_t) i] - b.values[(size_t) i]) <= 1.0e-5f * (range.end - range.start), what);
    }
}

/** Whether the processor takes the element as a settings document. */
bool isSettingsDocument (const juce::XmlElement* element)
{
    return element != nullptr && settingsDocumentParameters (*element, setup().processor.stateTag) != nullptr;
}

/** After a document was applied: saved as the preset library saves a preset and read back
    as a pasted copy is read, it gives the same sound and name. */
void requireRoundTrip()
{
    auto& processor = setup().processor;
    const auto loaded = soundOf (processor);

    juce::XmlElement saved (processor.stateTag);
    processor.saveStateToXml (saved, {});
    const auto reread = vl::parseXmlText (presetFileText (saved));
    require (isSettingsDocument (reread.get()), "a saved document was refused");

    processor.currentPresetName = "changed";
    processor.loadStateFromXml (reread.get(), {});
    requireSameSound (loaded, soundOf (processor), "a saved document read back to another sound");
}

/** Whether a preset file of these bytes holds the same text as a pasted copy of them: a file
    may start with a byte-order mark and is read as Windows-1252 when it is not UTF-8. */
bool readsAsPastedText (const uint8_t* data, size_t size)
{
    const bool byteOrderMark = (size >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff)))
                               || (size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf);
    return ! byteOrderMark && juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data), (int) size);
}
} // namespace

void ombrex::fuzz::prepareTarget()
{
    setup();
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = setup().processor;
    auto& operations = setup().operations;
    const auto& file = setup().presetFile;

    // Pasted, as the clipboard hands over text.
    setup().clipboard->text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    auto before = soundOf (processor);
    const bool pasted = operations.pasteFromClipboard();

    if (pasted)
        requireRoundTrip();
    else
        requireSameSound (before, soundOf (processor), "refused pasted text changed the sound");

    // As a preset file.
    placeFile (file, data, size);
    require (vl_AudioProcessor::presetNameFromFile (file).isNotEmpty(), "a preset without a name in the program list");

    before = soundOf (processor);
    const bool loaded = processor.loadPresetFile (file, 0);

    if (readsAsPastedText (data, size))
        require (loaded == pasted, "a preset file and a pasted copy of the same text read differently");

    if (loaded)
        requireRoundTrip();
    else
        requireSameSound (before, soundOf (processor), "a refused preset file changed the sound");

    // Applied by the browser and loaded by the host ("clap.preset-load"), which read it the
    // same way.
    before = soundOf (processor);
    require (operations.applyPresetFile (file) == loaded, "the browser and the processor read a preset file differently");
    const auto path = file.getFullPathName();
    require (processor.presetLoadFromLocation (CLAP_PRESET_DISCOVERY_LOCATION_FILE, path.toRawUTF8(), nullptr) == loaded,
             "the host's preset load and the processor read a preset file differently");
    before.presetName = processor.currentPresetName;
    requireSameSound (before, soundOf (processor), "applying a preset file again gave another sound");
    return 0;
}
