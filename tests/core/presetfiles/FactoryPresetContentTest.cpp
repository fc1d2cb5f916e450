/*
 * Checks the content of the installed factory presets against the real parameter layout.
 * installedPresets unpacks the embedded presets into a temporary folder. parameterFacts builds the
 * layout through a silent processor and records each parameter's range and whether it steps in
 * whole numbers. The tests then parse every preset file as XML and compare its PARAM entries with
 * those facts. The first test demands complete, sorted, in-range factory documents; the second
 * fixes the user default as an older document with unknown ids and entries without a value.
 */
#include "core/presetfiles/FactoryPresetInstaller.h"
#include "core/state/SafeXml.h"
#include "tests/core/parameters/ParameterTreeFixture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
juce::File installedPresets()
{
    const auto presets = juce::File (juce::String (ombrex::test::makeTempFolder ("content"))).getChildFile ("Presets");
    // The installer's result is ignored here; a failed install shows up as missing files in the
    // counts the tests assert.
    installFactoryPresets (presets);
    return presets;
}

/** Parameters by id; choice and bool parameters step in whole numbers. */
struct ParameterFacts
{
    juce::NormalisableRange<float> range;
    bool integral = false;
};

/** The ranges of the real parameter layout. */
std::map<juce::String, ParameterFacts> parameterFacts()
{
    ombrex::test::SilentProcessor processor;
    // Building the tree attaches the layout's parameters to the processor, which is why they are
    // read back through processor.getParameters().
    juce::AudioProcessorValueTreeState tree { processor, nullptr, "Parameters", buildParameterLayout() };
    std::map<juce::String, ParameterFacts> facts;

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // Choice and bool parameters only hold whole numbers, so presets must store them without a
        // fractional part.
        const bool integral = dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr
                           || dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr;
        facts[ranged->getParameterID()] = { ranged->getNormalisableRange(), integral };
    }

    return facts;
}

TEST (FactoryPresetContent, EveryFactoryPresetIsACompleteDocumentInRange)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto facts = parameterFacts();
    // 42 is the layout's parameter count; the per-file id checks below rely on the same number.
    ASSERT_EQ (facts.size(), 42u);

    const auto presets = installedPresets();
    // Only the Factory subfolder is searched, so the user default is not among these files.
    const auto files = presets.getChildFile ("Factory").findChildFiles (juce::File::findFiles, true, "*.vlpreset");
    ASSERT_EQ (files.size(), 100);

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getRelativePathFrom (presets).toStdString());
        const auto document = vl::parseXmlFile (file);
        ASSERT_NE (document, nullptr);

        EXPECT_EQ (document->getTagName(), "OmbrexSettings");
        EXPECT_EQ (document->getStringAttribute ("PresetName"), file.getFileNameWithoutExtension());
        // The factory documents carry this version string, which the second test contrasts with
        // the user default's.
        EXPECT_EQ (document->getStringAttribute ("Version"), "65536");

        const auto* parameters = document->getChildByName ("Parameters");
        ASSERT_NE (parameters, nullptr);

        juce::StringArray ids;
        for (const auto* param : parameters->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = param->getStringAttribute ("id");
            ids.add (id);

            const auto found = facts.find (id);
            ASSERT_NE (found, facts.end()) << id;

            // parseDecimal gives no value for text that is not a number, which fails the file
            // instead of comparing an unparsed value.
            const auto value = vl::parseDecimal (param->getStringAttribute ("value"));
            ASSERT_TRUE (value.has_value()) << id;
            EXPECT_GE (*value, found->second.range.start) << id;
            EXPECT_LE (*value, found->second.range.end) << id;

            if (found->second.integral)
            {
                EXPECT_EQ (*value, std::floor (*value)) << id;
            }
        }

        // All 42, once each, in byte order of their ids.
        auto sorted = ids;
        // Sorting a copy case-sensitively and comparing it with the original checks the file's
        // order. Removing duplicates afterwards catches an id written twice, which a count of 42
        // alone would let through.
        sorted.sort (false);
        EXPECT_EQ (ids.size(), 42);
        EXPECT_EQ (ids, sorted);
        sorted.removeDuplicates (false);
        EXPECT_EQ (sorted.size(), 42);
    }
}

TEST (FactoryPresetContent, DefaultUserPresetIsAnOlderDocument)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto facts = parameterFacts();
    const auto document = vl::parseXmlFile (installedPresets().getChildFile ("User/Default.vlpreset"));
    ASSERT_NE (document, nullptr);

    // The user default carries a different, older version string than the factory files.
    EXPECT_EQ (document->getStringAttribute ("Version"), "2305");

    int unknownIds = 0, withoutValue = 0;
    for (const auto* param : document->getChildByName ("Parameters")->getChildWithTagNameIterator ("PARAM"))
    {
        unknownIds += facts.count (param->getStringAttribute ("id")) == 0 ? 1 : 0;
        withoutValue += param->hasAttribute ("value") ? 0 : 1;
    }

    // Two ids the current layout does not know and at least two entries lacking a value attribute
    // mark this document as written for an earlier layout.
    EXPECT_EQ (unknownIds, 2);
    EXPECT_GE (withoutValue, 2);
}
} // namespace
