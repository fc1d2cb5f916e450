// The settings document and host state through the real processor.
#include "core/state/SafeXml.h"
#include "core/state/SettingsDocument.h"
#include "tests/core/processor/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ombrex::test;

namespace
{
// Raw stored values of every parameter in index order, so that two processors compare as one
// vector.
std::vector<float> parameterValues (OmbrexAudioProcessor& processor)
{
    std::vector<float> values;
    for (int i = 0; i < numParameters; ++i)
        values.push_back (processor.valueTreeState.getRawParameterValue (parameterIdString (i))->load());
    return values;
}

/** Every parameter finite and inside its range. */
void expectSaneValues (OmbrexAudioProcessor& processor)
{
    for (int i = 0; i < numParameters; ++i)
    {
        auto* parameter = processor.valueTreeState.getParameter (parameterIdString (i));
        const auto value = processor.valueTreeState.getRawParameterValue (parameterIdString (i))->load();
        // The range's start and end are in the parameter's own units, the same units as the raw
        // value.
        const auto& range = parameter->getNormalisableRange();

        EXPECT_TRUE (std::isfinite (value)) << parameterIdString (i);
        EXPECT_GE (value, range.start) << parameterIdString (i);
        EXPECT_LE (value, range.end) << parameterIdString (i);
    }
}

TEST (ProcessorState, SaveThenRestoreGivesTheSameSoundAndEditorSize)
{
    ProcessorHarness source;
    // The values cover several kinds: a frequency, an index, a negative value, a switch and a
    // level.
    source.setParameter (paramCutoff, 1234.5f);
    source.setParameter (paramRange, 3.0f);
    source.setParameter (paramTilt, -42.0f);
    source.setParameter (paramLfoSync, 1.0f);
    source.setParameter (paramVolume, 0.5f);
    source.processor.currentPresetName = "Round Trip";
    source.processor.globalSettings.uiWidth = 1400;
    source.processor.globalSettings.uiHeight = 646;

    juce::MemoryBlock state;
    source.processor.getStateInformation (state);

    ProcessorHarness restored;
    // The width is set to something else first, so a width of 1400 after restoring can only have
    // come from the state.
    restored.processor.globalSettings.uiWidth = 900;
    restored.processor.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_EQ (parameterValues (restored.processor), parameterValues (source.processor));
    EXPECT_EQ (restored.processor.currentPresetName, "Round Trip");
    EXPECT_EQ (restored.processor.globalSettings.uiWidth, 1400);
    EXPECT_EQ (restored.processor.globalSettings.uiHeight, 646);
    // Restoring must leave nothing to undo.
    EXPECT_FALSE (restored.processor.undoManager.canUndo());

    // The stored form: attributes in order, the size after the version.
    const auto xml = juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8, (int) state.getSize() - 9);
    EXPECT_TRUE (xml.contains ("<OmbrexSettings PresetName=\"Round Trip\" Version=\"65536\" "
                               "uiWidth=\"1400\" uiHeight=\"646\">"))
        << xml.substring (0, 120);
}

TEST (ProcessorState, PresetFileRoundTrip)
{
    ProcessorHarness source;
    source.setParameter (paramDecay, 777.0f);
    source.setParameter (paramVoices, 1.0f);
    source.processor.currentPresetName = "Saved";

    // The root tag is the processor's own stateTag, which the loader accepts.
    juce::XmlElement document (source.processor.stateTag);
    source.processor.saveStateToXml (document, {});
    const auto file = juce::File::createTempFile (".vlpreset");
    ASSERT_TRUE (writePresetFile (file, document));

    ProcessorHarness target;
    // A fresh processor loads the file; its parameter values and preset name must match the
    // source.
    EXPECT_TRUE (target.processor.loadPresetFile (file, 0));
    EXPECT_EQ (parameterValues (target.processor), parameterValues (source.processor));
    EXPECT_EQ (target.processor.currentPresetName, "Saved");
    file.deleteFile();
}

TEST (ProcessorState, DocumentRulesOfTheLoader)
{
    ProcessorHarness harness;
    auto& processor = harness.processor;
    // Reads the stored Cutoff on each call, so each check sees the value after the latest load.
    const auto cutoff = [&] { return processor.valueTreeState.getRawParameterValue ("Cutoff")->load(); };
    // The parsed element lives until the end of the full expression, so loadStateFromXml gets a
    // pointer that stays valid for its whole run.
    const auto load = [&] (const char* text) { processor.loadStateFromXml (vl::parseXmlText (text).get(), {}); };

    // Another tag, no "Parameters", or "Parameters" written otherwise: nothing changes.
    processor.currentPresetName = "Before";
    const auto cutoffBefore = cutoff();
    // Each of these loads is turned away for a different reason: a foreign tag, no Parameters
    // child, then Parameters in lower case; after them comes a null element.
    load ("<Other PresetName=\"X\"><Parameters><PARAM id=\"Cutoff\" value=\"100\"/></Parameters></Other>");
    load ("<OmbrexSettings PresetName=\"X\"/>");
    load ("<OmbrexSettings PresetName=\"X\"><parameters><PARAM id=\"Cutoff\" value=\"100\"/></parameters></OmbrexSettings>");
    processor.loadStateFromXml (nullptr, {});
    EXPECT_EQ (processor.currentPresetName, "Before");
    EXPECT_EQ (cutoff(), cutoffBefore);

    // The root's tag ignoring case; no name gives an empty name; undo has nothing left.
    harness.setParameter (paramCutoff, 500.0f);
    // A transaction that holds a property change makes canUndo true, so the later check shows that
    // loading clears the undo history.
    processor.undoManager.beginNewTransaction();
    processor.valueTreeState.state.setProperty ("marker", 1, &processor.undoManager);
    load ("<ombrexsettings><Parameters><PARAM id=\"Cutoff\" value=\"100\"/></Parameters></ombrexsettings>");
    EXPECT_EQ (processor.currentPresetName, "");
    EXPECT_EQ (cutoff(), 100.0f);
    EXPECT_FALSE (processor.undoManager.canUndo());
}

// A document that names only some parameters leaves the others where they are; a named one
// whose value cannot be used takes its default.
TEST (ProcessorState, APartialDocumentKeepsTheValuesItDoesNotName)
{
    ProcessorHarness harness;
    auto& processor = harness.processor;
    const auto value = [&] (const char* id) { return processor.valueTreeState.getRawParameterValue (id)->load(); };

    // These go through setParameter and its normalised conversion, so Decay is compared with a
    // small tolerance rather than exactly.
    harness.setParameter (paramDecay, 900.0f);
    harness.setParameter (paramTilt, 40.0f);
    harness.setParameter (paramCutoff, 500.0f);
    // Names Cutoff with a usable value and Tilt with text that is not a number; Decay is not named
    // at all.
    processor.loadStateFromXml (vl::parseXmlText ("<OmbrexSettings><Parameters><PARAM id=\"Cutoff\" value=\"2000\"/>"
                                                  "<PARAM id=\"Tilt\" value=\"loud\"/></Parameters></OmbrexSettings>")
                                    .get(),
                                {});
    EXPECT_FLOAT_EQ (value ("Cutoff"), 2000.0f);
    // Tilt's unusable value gives its default, 0, rather than keeping 40.
    EXPECT_FLOAT_EQ (value ("Tilt"), 0.0f);
    EXPECT_NEAR (value ("Decay"), 900.0f, 0.001f);

    // An empty Parameters element changes nothing.
    processor.loadStateFromXml (vl::parseXmlText ("<OmbrexSettings><Parameters/></OmbrexSettings>").get(), {});
    EXPECT_NEAR (value ("Decay"), 900.0f, 0.001f);
    EXPECT_FLOAT_EQ (value ("Cutoff"), 2000.0f);

    // What is kept is also what the next save writes.
    juce::XmlElement saved ("OmbrexSettings");
    processor.saveStateToXml (saved, {});
    // The saved document holds one PARAM per id, found here by its id attribute.
    const auto* decay = saved.getChildByName ("Parameters")->getChildByAttribute ("id", "Decay");
    ASSERT_NE (decay, nullptr);
    EXPECT_NEAR (decay->getDoubleAttribute ("value"), 900.0, 0.001);
}

TEST (ProcessorState, EditorSizeFromTheHostState)
{
    struct Case { const char* attributes; int width, height; };
    // A usable size is kept, while a missing, zero, negative or non-numeric size falls back to
    // 1200 by 554. The width is held between 600 and 2000. Each expected height stays near the
    // same fraction of its width (554 of 1200, 923 of 2000, 277 of 600), and a bad width resets
    // the height too, even a usable one.
    const Case cases[] = {
        { "uiWidth=\"1400\" uiHeight=\"646\"", 1400, 646 },
        { "",                                  1200, 554 },
        { "uiWidth=\"0\" uiHeight=\"646\"",    1200, 554 },
        { "uiWidth=\"-5\" uiHeight=\"-5\"",    1200, 554 },
        { "uiWidth=\"99999\" uiHeight=\"99999999999\"", 2000, 923 },
        { "uiWidth=\"10\" uiHeight=\"10\"",    600, 277 },
        { "uiWidth=\"wide\" uiHeight=\"nan\"", 1200, 554 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        ProcessorHarness harness;
        juce::MemoryBlock state;
        // The root tag is foreign, so only the size attributes can be taken from it;
        // copyXmlToBinary wraps it in the binary form that setStateInformation reads.
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (juce::String ("<Foreign ") + c.attributes + "/>"), state);
        harness.processor.setStateInformation (state.getData(), (int) state.getSize());

        EXPECT_EQ (harness.processor.globalSettings.uiWidth, c.width);
        EXPECT_EQ (harness.processor.globalSettings.uiHeight, c.height);
    }
}

// Whatever a host state holds, the instance keeps working: parameters finite and in range,
// the output finite.
TEST (ProcessorState, HostileHostStatesLeaveTheInstanceWorking)
{
    // 100000 nested opening tags that are never closed.
    const std::string deep = juce::String::repeatedString ("<Parameters>", 100000).toStdString();
    const std::string params = "<OmbrexSettings PresetName=\"Hostile\"><Parameters>";
    const std::string end = "</Parameters></OmbrexSettings>";

    // The documents cover text cut off inside an attribute, a document left unclosed, out-of-range
    // and non-finite numbers, PARAMs missing their id or value, a wrong root tag, no Parameters,
    // deep nesting, a long run of unterminated attributes, bytes that are not UTF-8 and a zero
    // byte inside the text.
    const std::string documents[] = {
        "<OmbrexSettings PresetName=\"Cut",
        params + "<PARAM id=\"Cutoff\" value=\"1e999\"/><PARAM id=\"Tilt\" value=\"-1e300\"/>",
        params + "<PARAM id=\"Cutoff\" value=\"NaN\"/><PARAM id=\"Volume\" value=\"inf\"/>"
                 "<PARAM id=\"Range\" value=\"-inf\"/>" + end,
        params + "<PARAM id=\"Cutoff\" value=\"1e999\"/><PARAM id=\"Resonance\" value=\"1e38\"/>"
                 "<PARAM id=\"Voices\" value=\"9e9\"/>" + end,
        params + "<PARAM id=\"Cutoff\"/><PARAM value=\"5\"/><PARAM id=\"\" value=\"5\"/><PARAM/>" + end,
        params + "<PARAM id=\"LFO Rate\" value=\"-3\"/><PARAM id=\"Attack\" value=\"0x7fffffff\"/>" + end,
        "<WrongTag><Parameters><PARAM id=\"Cutoff\" value=\"nan\"/></Parameters></WrongTag>",
        "<OmbrexSettings PresetName=\"No Parameters\"/>",
        "<OmbrexSettings>" + deep,
        "<OmbrexSettings><Parameters>" + juce::String::repeatedString ("<PARAM id=\"Cutoff\" value=\"", 50000).toStdString(),
        std::string (2000, '\xff'),
        std::string ("<OmbrexSettings>\0<Parameters/></OmbrexSettings>", 46),
    };

    // One harness takes every document in turn, so each document must also leave a state the next
    // one can start from.
    ProcessorHarness harness;

    for (const auto& document : documents)
    {
        SCOPED_TRACE (document.substr (0, 80));

        juce::MemoryOutputStream out;
        // The binary form is built by hand in copyXmlToBinary's layout: a four-byte tag, the
        // length, then the bytes with no terminating zero. The raw bytes reach setStateInformation
        // even when they are not valid text.
        out.write ("VC2!", 4);
        out.writeInt ((int) document.size());
        out.write (document.data(), document.size());
        harness.processor.setStateInformation (out.getData(), (int) out.getDataSize());

        const auto text = juce::String::fromUTF8 (document.data(), (int) document.size());
        // The same bytes also take the text route: decoded as UTF-8, parsed and handed straight to
        // the loader.
        harness.processor.loadStateFromXml (vl::parseXmlText (text).get(), {});

        expectSaneValues (harness.processor);
        // Rendering a note after each document shows that the loaded values give finite audio, not
        // only finite parameters.
        const auto block = harness.processBlock (256, noteOn (60));
        EXPECT_TRUE (allFinite (block));
        // The note is released so it does not carry into the check for the next document.
        harness.processBlock (256, noteOff (60));
    }
}
} // namespace
