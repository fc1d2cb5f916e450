// The remote-control pages and the preset load that the plug-in adapter asks the processor for.
#include "core/processor/OmbrexAudioProcessor.h"
#include "core/state/SafeXml.h"
#include "platform/clap/abi/PresetExtensions.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace
{
/** The real processor, with the program-list search opened up for the checks. */
struct Processor : OmbrexAudioProcessor
{
    using vl_AudioProcessor::findProgram;
};

// Each test gets a fresh JUCE GUI initialiser and processor, and the helpers below build, write
// and load preset files against it.
class CapabilityAnswersTest : public testing::Test
{
protected:
    // Declared before the processor so that, by member order, JUCE is initialised before the
    // processor is built and torn down only after it is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    Processor processor;

    // Loads the way a host would: a file location holding the absolute path in UTF-8, with a null
    // load key.
    bool load (const juce::File& file)
    {
        return processor.presetLoadFromLocation (CLAP_PRESET_DISCOVERY_LOCATION_FILE,
                                                 file.getFullPathName().toRawUTF8(), nullptr);
    }

    // Reads the raw atomic value of the "Cutoff" parameter, in its own units rather than
    // normalised; the tests compare it against the Hz written into a document.
    float cutoff() { return processor.valueTreeState.getRawParameterValue ("Cutoff")->load(); }

    // Builds the smallest preset text the tests need: the given root tag with PresetName and
    // Version attributes, and a Parameters element holding one PARAM for Cutoff.
    static juce::String document (const juce::String& tag, const juce::String& name, float cutoffHz)
    {
        return "<?xml version=\"1.0\"?>\n<" + tag + " PresetName=\"" + name + "\" Version=\"65536\">"
               "<Parameters><PARAM id=\"Cutoff\" value=\"" + juce::String (cutoffHz) + "\"/></Parameters></" + tag + ">";
    }

    // Creates the parent folder and writes the text; failures are recorded with EXPECT rather than
    // ASSERT, so the file is returned and the test carries on.
    static juce::File write (const juce::File& file, const juce::String& text)
    {
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // Files named here sit in the User subfolder of the processor's presets folder, so a later
    // program-list search can reach them.
    juce::File userFile (const char* name) const
    {
        return processor.presetsFolder.getChildFile ("User").getChildFile (name);
    }
};
} // namespace

// Checks the eight remote-control pages in order: section, page id, page name and the parameter id
// in each of the eight slots.
TEST_F (CapabilityAnswersTest, EightRemoteControlPagesAsListed)
{
    struct Page
    {
        const char* name;
        std::vector<std::string> slots; // "" is an empty slot
    };
    // A parameter may sit on several pages, for example Cutoff on Main and VCF, or Volume on Main,
    // ENV / VCA and Output.
    const Page pages[] = {
        { "Main", { "Cutoff", "Resonance", "Env To Cutoff", "Attack", "Decay", "Sustain", "Release", "Volume" } },
        { "VCO",
          { "Range", "Pulse Width", "PW Mod Source", "Saw Level", "Pulse Level", "Sub Level", "Sub Type", "Noise Level" } },
        { "VCF",
          { "Cutoff", "Resonance", "Filter Drive", "Env To Cutoff", "LFO To Cutoff", "Key Tracking", "Vel To VCF",
            "Pre-Filter Sat" } },
        { "ENV / VCA", { "Attack", "Decay", "Sustain", "Release", "VCA Mode", "Vel To VCA", "Trigger Mode", "Volume" } },
        { "LFO",
          { "LFO Rate", "LFO Shape", "LFO Sync", "LFO Retrig", "LFO Delay", "LFO To Pitch", "LFO To Cutoff",
            "AT To LFO Rate" } },
        { "Keyboard", { "Voices", "Spread", "Age", "Tune", "Portamento", "Portamento Mode", "", "" } },
        { "Aftertouch",
          { "AT To VCF Freq", "AT To VCF Mod", "AT To VCO Mod", "AT To LFO Rate", "Vel To VCF", "Vel To VCA", "", "" } },
        { "Output", { "Volume", "Post Dist", "Tilt", "", "", "", "", "" } },
    };

    ASSERT_TRUE (processor.supportsRemoteControls());
    ASSERT_EQ (processor.remoteControlsPageCount(), 8u);

    for (uint32_t index = 0; index < 8; ++index)
    {
        SCOPED_TRACE (pages[index].name);
        juce::String section, name;
        // Seeded with 99, which no page index can equal, so the check below proves that the fill
        // call wrote the id.
        uint32_t id = 99;
        // Zero-initialised so that a slot the fill leaves untouched reads as null, which maps to
        // "" in the comparison.
        std::array<juce::AudioProcessorParameter*, 8> slots {};
        ASSERT_TRUE (processor.remoteControlsPageFill (index, section, id, name, slots));
        EXPECT_EQ (section, "Ombrex");
        EXPECT_EQ (id, index);
        EXPECT_EQ (name, pages[index].name);

        std::vector<std::string> ids;
        for (auto* parameter : slots)
        {
            // A slot must be either null or a parameter that carries an id; a parameter without an
            // id would fail the next check.
            auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
            EXPECT_EQ (withId == nullptr, parameter == nullptr);
            ids.push_back (withId != nullptr ? withId->paramID.toStdString() : "");
        }
        EXPECT_EQ (ids, pages[index].slots);
    }

    // The first index past the end and the largest uint32_t, which would wrap if incremented, must
    // both be refused.
    for (const uint32_t missing : { 8u, 0xffffffffu })
    {
        juce::String section, name;
        uint32_t id = 0;
        std::array<juce::AudioProcessorParameter*, 8> slots {};
        EXPECT_FALSE (processor.remoteControlsPageFill (missing, section, id, name, slots));
    }
}

// Loading a file that is in the program list must select that program, set the name and apply
// every parameter value in the file.
TEST_F (CapabilityAnswersTest, LoadingAPresetOfTheListSelectsItsProgram)
{
    const auto file = processor.presetsFolder.getChildFile ("Factory/FX/Phenomenology.vlpreset");
    // Requiring an index above 0 and then resetting to program 0 makes the later equality
    // observable rather than a coincidence.
    const auto index = processor.findProgram (file);
    ASSERT_GT (index, 0);
    processor.currentProgram = 0;

    ASSERT_TRUE (processor.supportsPresetLoad());
    EXPECT_TRUE (load (file));
    EXPECT_EQ (processor.currentProgram, index);
    // The same file, parsed directly, supplies the expected name and values.
    const auto preset = vl::parseXmlFile (file);
    EXPECT_EQ (processor.currentPresetName, preset->getStringAttribute ("PresetName"));

    // The parameters hold the preset's values.
    const auto* parameters = vl::findChildIgnoringCase (*preset, "Parameters");
    ASSERT_NE (parameters, nullptr);
    int checked = 0;
    for (const auto* param : parameters->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        const auto expected = (float) param->getDoubleAttribute ("value");
        ASSERT_NE (processor.valueTreeState.getRawParameterValue (id), nullptr) << id;
        // The tolerance scales with size: 1e-4 for values up to 1 in magnitude, and 2.0 for an
        // expected 20000.
        EXPECT_NEAR (processor.valueTreeState.getRawParameterValue (id)->load(), expected,
                     1.0e-4f * std::max (1.0f, std::abs (expected))) << id;
        ++checked;
    }
    // The number of PARAM entries checked must equal numParameters.
    EXPECT_EQ (checked, numParameters);

    // Through the load key when the location is empty.
    processor.currentProgram = 0;
    // The path now travels as the load key while the location is an empty string.
    EXPECT_TRUE (
        processor.presetLoadFromLocation (CLAP_PRESET_DISCOVERY_LOCATION_FILE, "", file.getFullPathName().toRawUTF8()));
    EXPECT_EQ (processor.currentProgram, index);
}

// A preset written after the processor was built is not in its list until a load rescans for it.
TEST_F (CapabilityAnswersTest, APresetSavedAfterTheScanIsFoundByRescanning)
{
    const auto programs = processor.getNumPrograms();
    const auto file = write (userFile ("Zz Saved Later.vlpreset"), document ("OmbrexSettings", "Saved Later", 1234.0f));
    // Confirms the file is not yet listed, so the later non-negative index can only come from a
    // rescan.
    ASSERT_LT (processor.findProgram (file), 0);

    EXPECT_TRUE (load (file));
    EXPECT_EQ (processor.currentProgram, processor.findProgram (file));
    EXPECT_GE (processor.currentProgram, 0);
    EXPECT_EQ (processor.currentPresetName, "Saved Later");
    EXPECT_NEAR (cutoff(), 1234.0f, 0.01f);
    // The count that getNumPrograms reports must be the same after the rescan as before.
    EXPECT_EQ (processor.getNumPrograms(), programs);
}

// A file outside the presets folder is applied, but the current program stays as it was.
TEST_F (CapabilityAnswersTest, APresetFromOutsideIsAppliedWithoutChangingTheProgram)
{
    const auto outside = juce::File (ombrex::test::makeTempFolder ("outside"));
    // The root tag is lower case here, so the load must accept the settings tag in any case.
    const auto file = write (outside.getChildFile ("Elsewhere.vlpreset"), document ("ombrexsettings", "Elsewhere", 777.0f));
    // A non-zero program, so that a load that reset or reselected it would show.
    processor.currentProgram = 3;

    EXPECT_TRUE (load (file));
    EXPECT_EQ (processor.currentProgram, 3);
    EXPECT_EQ (processor.currentPresetName, "Elsewhere");
    EXPECT_NEAR (cutoff(), 777.0f, 0.01f);
}

// Each unusable input must return false and leave the program, the name and Cutoff as they were.
TEST_F (CapabilityAnswersTest, WhatCannotBeAppliedIsAFailureAndChangesNothing)
{
    const auto outside = juce::File (ombrex::test::makeTempFolder ("outside"));
    const auto folder = outside.getChildFile ("Folder.vlpreset");
    ASSERT_TRUE (folder.createDirectory());
    const auto broken =
        write (outside.getChildFile ("Broken.vlpreset"), "<OmbrexSettings PresetName=\"Cut Short\"><Parameters>");
    const auto foreign = write (outside.getChildFile ("Foreign.vlpreset"), document ("SomethingElse", "Foreign", 500.0f));
    // The padding alone is maxXmlFileBytes spaces, so the whole file exceeds the cap by the length
    // of the rest of the document.
    const auto oversize = write (outside.getChildFile ("Huge.vlpreset"),
                                 document ("OmbrexSettings", "Huge", 500.0f).replace ("<Parameters>",
                                     "<Parameters>" + juce::String::repeatedString (" ", (int) vl::maxXmlFileBytes)));
    // A broken file inside the presets folder reaches the program list on the rescan.
    const auto brokenProgram = write (userFile ("Broken Program.vlpreset"), "not a document");
    const auto noParameters = write (userFile ("No Parameters.vlpreset"), "<OmbrexSettings PresetName=\"No Parameters\"/>");
    const auto fifo = outside.getChildFile ("Fifo.vlpreset");
    // A named pipe with no writer: opening it for reading would block, so the test can only finish
    // if the load refuses it.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // A relative path is refused, whatever it would resolve against.
    const auto relative = std::string ("User/Default.vlpreset");
    const auto missing = outside.getChildFile ("Missing.vlpreset").getFullPathName().toStdString();

    // One refused request: the location kind, the location and load-key strings, and whether both
    // pointers are passed as null.
    struct Case
    {
        const char* what;
        uint32_t kind;
        std::string location, loadKey;
        bool nullLocation;
    };
    const auto path = [] (const juce::File& f) { return f.getFullPathName().toStdString(); };
    const Case cases[] = {
        { "a folder", 0, path (folder), "", false },
        { "a missing file", 0, missing, "", false },
        { "a file that does not parse", 0, path (broken), "", false },
        { "another document", 0, path (foreign), "", false },
        { "a file above the size cap", 0, path (oversize), "", false },
        { "a broken file of the program list", 0, path (brokenProgram), "", false },
        { "a settings document without parameters", 0, path (noParameters), "", false },
        { "a FIFO", 0, path (fifo), "", false },
        { "a relative path", 0, relative, "", false },
        { "another location kind", CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, path (foreign), "", false },
        { "no location and no load key", 0, "", "", true },
        { "empty location and load key", 0, "", "", false },
    };

    // One snapshot before the loop; every case is compared with it, so a case that partly applied
    // a preset before failing would show as a changed name or Cutoff.
    processor.currentProgram = 5;
    const auto nameBefore = processor.currentPresetName;
    const auto cutoffBefore = cutoff();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (processor.presetLoadFromLocation (c.kind, c.nullLocation ? nullptr : c.location.c_str(),
                                                        c.nullLocation ? nullptr : c.loadKey.c_str()));
        EXPECT_EQ (processor.currentProgram, 5);
        EXPECT_EQ (processor.currentPresetName, nameBefore);
        EXPECT_FLOAT_EQ (cutoff(), cutoffBefore);
    }
}
