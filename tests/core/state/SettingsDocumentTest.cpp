/*
 * Checks the settings document helpers: sanitisedParameterState, which turns a parsed Parameters
 * element into a ValueTree against a live parameter list, presetFileText and writePresetFile,
 * which give a preset's exact text form, decodeHostState, which unpacks a host state block, and
 * readIntAttribute. A host state here is the four bytes "VC2!", a 32-bit length written by
 * writeInt, then the XML text, and the decoder has to cope with that length being wrong. The
 * sanitising tests share one FixtureParameters, so what they expect depends on the parameters'
 * current values, which one test changes partway through.
 */
#include "core/state/SafeXml.h"
#include "core/state/SettingsDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// A small parameter set with each kind of range the documents meet.
struct FixtureParameters
{
    // Each kind of range appears once: Cutoff is a skewed float from 10 to 20000 that starts at
    // 20000, Tilt is a linear float from -100 to 100 that starts at 0, Range is a choice of four
    // with index 1 chosen, and LFO Sync is a bool that starts off.
    FixtureParameters()
    {
        owned.add (new juce::AudioParameterFloat (juce::ParameterID ("Cutoff", 100), "Cutoff",
                                                  juce::NormalisableRange<float> (10.0f, 20000.0f, 0.0f, 0.23f), 20000.0f));
        owned.add (new juce::AudioParameterFloat (juce::ParameterID ("Tilt", 100), "Tilt",
                                                  juce::NormalisableRange<float> (-100.0f, 100.0f), 0.0f));
        owned.add (new juce::AudioParameterChoice (juce::ParameterID ("Range", 100), "Range",
                                                   juce::StringArray { "16'", "8'", "4'", "2'" }, 1));
        owned.add (new juce::AudioParameterBool (juce::ParameterID ("LFO Sync", 100), "LFO Sync", false));

        // list holds the same four parameters in the same order without owning them, because
        // sanitisedParameterState takes an array of plain parameter pointers; owned frees them.
        for (auto* p : owned)
            list.add (p);
    }

    juce::OwnedArray<juce::AudioProcessorParameter> owned;
    juce::Array<juce::AudioProcessorParameter*> list;
};

// Reads each child's id and value into a map, so the order of the children is lost here, and if
// two children had the same id the later one would win.
std::map<juce::String, double> valuesOf (const juce::ValueTree& state)
{
    std::map<juce::String, double> values;
    for (const auto& child : state)
        values[child["id"].toString()] = (double) child["value"];
    return values;
}

TEST (SettingsDocument, SanitisesEveryParameterValue)
{
    struct Case { const char* what; const char* param; double expected; };
    // The expected values follow four rules: a value outside the range is clamped to it (99999
    // gives 20000, -1000 gives -100); any value that is not a plain finite decimal leaves the
    // parameter at its current value (Cutoff 20000, Tilt 0); a choice is rounded to a step and
    // then clamped to the last index (2.7 gives 3, 7 gives 3); and if an id repeats, the last one
    // wins.
    const Case cases[] = {
        { "plain value",            R"(<PARAM id="Cutoff" value="1200.0"/>)",    1200.0 },
        { "blanks around",          R"(<PARAM id="Cutoff" value=" 440 "/>)",     440.0 },
        { "exponent",               R"(<PARAM id="Cutoff" value="1.5e3"/>)",     1500.0 },
        { "above the range",        R"(<PARAM id="Cutoff" value="99999"/>)",     20000.0 },
        { "huge",                   R"(<PARAM id="Cutoff" value="1e308"/>)",     20000.0 },
        { "below the range",        R"(<PARAM id="Tilt" value="-1000"/>)",       -100.0 },
        { "no value",               R"(<PARAM id="Cutoff"/>)",                   20000.0 },
        { "empty value",            R"(<PARAM id="Tilt" value=""/>)",            0.0 },
        { "not a number",           R"(<PARAM id="Tilt" value="loud"/>)",        0.0 },
        { "trailing text",          R"(<PARAM id="Tilt" value="12dB"/>)",        0.0 },
        { "nan",                    R"(<PARAM id="Tilt" value="nan"/>)",         0.0 },
        { "infinity",               R"(<PARAM id="Tilt" value="inf"/>)",         0.0 },
        { "beyond a double",        R"(<PARAM id="Tilt" value="1e999"/>)",       0.0 },
        { "hexadecimal",            R"(<PARAM id="Tilt" value="0x10"/>)",        0.0 },
        { "choice between steps",   R"(<PARAM id="Range" value="2.7"/>)",        3.0 },
        { "choice above",           R"(<PARAM id="Range" value="7"/>)",          3.0 },
        { "bool",                   R"(<PARAM id="LFO Sync" value="1.0"/>)",     1.0 },
        { "tag in lower case",      R"(<param id="Tilt" value="25"/>)",          25.0 },
        { "last of repeats counts", R"(<PARAM id="Tilt" value="5"/><PARAM id="Tilt" value="6"/>)", 6.0 },
    };

    FixtureParameters fixture;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The test's fixed texts are given straight to the framework's parser, so this checks only
        // the sanitising step.
        const auto parameters = juce::parseXML (juce::String ("<Parameters>") + c.param + "</Parameters>");
        ASSERT_NE (parameters, nullptr);

        const auto state = sanitisedParameterState (*parameters, fixture.list, "Parameters");
        const auto values = valuesOf (state);
        // The case's id comes from the first PARAM; in the repeat case both elements carry Tilt,
        // so the value checked is the one the second element set.
        const auto id = parameters->getFirstChildElement()->getStringAttribute ("id");

        EXPECT_EQ (state.getType().toString(), "Parameters");
        // There is always one child per parameter, whatever the document holds, so even a
        // single-PARAM document gives four.
        EXPECT_EQ (state.getNumChildren(), 4);
        EXPECT_DOUBLE_EQ (values.at (id), c.expected);
    }
}

// Known ids keep the order they have in the document; the unknown "Chorus Mix" is dropped, and so
// is the Other element, because only PARAM elements count even when their id matches.
TEST (SettingsDocument, KeepsTheDocumentsOrderAndDropsWhatNoParameterHas)
{
    FixtureParameters fixture;
    const auto parameters = juce::parseXML (R"(<Parameters>
        <PARAM id="Tilt" value="10"/><PARAM id="Chorus Mix" value="30"/><Other id="Range" value="0"/>
        <PARAM id="Cutoff" value="500"/></Parameters>)");

    const auto state = sanitisedParameterState (*parameters, fixture.list, "Parameters");

    juce::StringArray ids;
    for (const auto& child : state)
        ids.add (child["id"].toString());

    // The two missing ones follow, in byte order, at their current values.
    EXPECT_EQ (ids, juce::StringArray ({ "Tilt", "Cutoff", "LFO Sync", "Range" }));
    EXPECT_DOUBLE_EQ (valuesOf (state).at ("Range"), 1.0);
    EXPECT_DOUBLE_EQ (valuesOf (state).at ("LFO Sync"), 0.0);

    // owned[2] is Range and owned[3] is LFO Sync; setting both to normalised 1.0 moves Range to
    // its last index, 3, and switches LFO Sync on. The rerun shows that missing parameters take
    // their current values, not their defaults.
    fixture.owned[2]->setValueNotifyingHost (1.0f);
    fixture.owned[3]->setValueNotifyingHost (1.0f);
    const auto later = valuesOf (sanitisedParameterState (*parameters, fixture.list, "Parameters"));
    EXPECT_DOUBLE_EQ (later.at ("Range"), 3.0);
    EXPECT_DOUBLE_EQ (later.at ("LFO Sync"), 1.0);
}

// The expected text form is an XML declaration for UTF-8, a blank line, CRLF line ends and a
// two-space indent; attributes past 60 columns wrap onto a new line under the first attribute.
TEST (SettingsDocument, PresetFileTextIsTheDefaultTextForm)
{
    juce::XmlElement document ("OmbrexSettings");
    document.setAttribute ("PresetName", "A Preset Name That Is Long Enough To Wrap The Next Attribute");
    document.setAttribute ("Version", settingsDocumentVersion);
    document.createNewChildElement ("Parameters")->createNewChildElement ("PARAM")->setAttribute ("id", "Tilt");

    const auto text = presetFileText (document);

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<OmbrexSettings PresetName="));
    // The wrapped line is indented 16 spaces, the length of "<OmbrexSettings " (1 + 14 + 1
    // characters), so Version lines up under PresetName.
    EXPECT_TRUE (text.contains ("\"\r\n                Version=\"65536\">"));   // wrapped past 60 columns
    EXPECT_TRUE (text.contains ("\r\n  <Parameters>\r\n    <PARAM id=\"Tilt\"/>"));
    // Once every CRLF is removed, no LF may be left, which proves no line ends with a bare LF.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    const auto file = juce::File::createTempFile (".vlpreset");
    // writePresetFile has to write exactly the text presetFileText returns, byte for byte.
    ASSERT_TRUE (writePresetFile (file, document));
    EXPECT_EQ (file.loadFileAsString(), text);
    file.deleteFile();
}

// storedLength is written separately from the text, so a case can state a length that does not
// match the XML that follows it.
juce::MemoryBlock hostState (const juce::String& xml, int storedLength)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt (storedLength);
    out << xml;
    return out.getMemoryBlock();
}

/** A host state around bytes that need not be UTF-8. */
juce::MemoryBlock hostStateOfBytes (const char* bytes)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) std::strlen (bytes));
    out.write (bytes, std::strlen (bytes));
    return out.getMemoryBlock();
}

TEST (SettingsDocument, DecodesOnlyWellFormedHostStates)
{
    const juce::String xml = "<OmbrexSettings PresetName=\"X\"/>";
    const auto good = hostState (xml, xml.length());
    const juce::String withChild = "<OmbrexSettings><Parameters><PARAM id=\"Cutoff\"/></Parameters></OmbrexSettings>";

    struct Case { const char* what; juce::MemoryBlock data; bool parses; };
    // A stored length beyond the end of the data still decodes, so the decoder reads only what is
    // there. Zero and negative lengths fail, and so does a length of 30, which ends inside
    // withChild before its elements close. "eight bytes" holds only the header and the length.
    const Case cases[] = {
        { "well formed",            good,                                   true },
        { "length beyond the data", hostState (xml, 1 << 30),               true },
        { "zero length",            hostState (xml, 0),                     false },
        { "negative length",        hostState (xml, -5),                    false },
        { "cut inside the content", hostState (withChild, 30),              false },
        { "wrong header",           [&] { auto b = good; static_cast<char*> (b.getData())[0] = 'X'; return b; }(), false },
        { "eight bytes",            juce::MemoryBlock (good.getData(), 8),  false },
        { "empty",                  juce::MemoryBlock(),                    false },
        // The framework's string functions read text that is not UTF-8 past its end.
        { "a byte that is not UTF-8", hostStateOfBytes ("<OmbrexSettings><Parameters>\xb1</Parameters></OmbrexSettings>"),
          false },
        { "a lead byte at the end",   hostStateOfBytes ("<OmbrexSettings PresetName=\"\xf0"), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto element = decodeHostState (c.data.getData(), (int) c.data.getSize());
        EXPECT_EQ (element != nullptr, c.parses);
    }
}

// The rules: a decimal is truncated toward zero (646.7 gives 646), values outside int are clamped
// to its minimum or maximum, and text that is empty, not a number or nan gives the fallback, 7.
TEST (SettingsDocument, ReadsIntegerAttributesSafely)
{
    struct Case { const char* value; int expected; };
    const Case cases[] = { { "1400", 1400 }, { "-3", -3 }, { "646.7", 646 }, { "1e12", std::numeric_limits<int>::max() },
                           { "-1e12", std::numeric_limits<int>::min() }, { "wide", 7 }, { "nan", 7 }, { "", 7 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        juce::XmlElement element ("S");
        element.setAttribute ("uiWidth", c.value);
        EXPECT_EQ (readIntAttribute (element, "uiWidth", 7), c.expected);
    }

    // An attribute that is missing also gives the fallback.
    EXPECT_EQ (readIntAttribute (juce::XmlElement ("S"), "uiWidth", 7), 7);
}
} // namespace
