/*
 * Tests reading and writing the globals file: its place next to the presets folder, the exact XML
 * text written for the defaults, and how reading handles absent, unparseable or out-of-range
 * content. A read either fills the settings and returns true, or returns false and leaves them
 * untouched. Values that are read are clamped or replaced by defaults field by field. A failed
 * write must report false and leave nothing new behind. Each test works in its own fresh folder.
 */
#include "core/globals/GlobalSettingsFile.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using ombrex::test::freshFolder;

// Exact equality over the listed fields, saveAudio included. Floats are compared with ==, so the
// tests use values that read back unchanged.
bool sameSettings (const GlobalSettings& a, const GlobalSettings& b)
{
    return a.saveAudio == b.saveAudio && a.toolTips == b.toolTips && a.uiWidth == b.uiWidth
        && a.uiHeight == b.uiHeight && a.panelColor == b.panelColor && a.mpeMode == b.mpeMode
        && a.pbOverride == b.pbOverride && a.pbOverrideRange == b.pbOverrideRange
        && a.atSmoothing == b.atSmoothing && a.atAttack == b.atAttack && a.atRelease == b.atRelease
        && a.standaloneMidiChannel == b.standaloneMidiChannel;
}

// EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
// returns a value.
GlobalSettings readFrom (const juce::String& content)
{
    const auto file = freshFolder ("globals").getChildFile ("Ombrex_globals.txt");
    EXPECT_TRUE (file.replaceWithText (content));
    GlobalSettings settings;
    EXPECT_TRUE (readGlobalSettings (file, settings)) << content;
    return settings;
}

juce::StringArray filesIn (const juce::File& folder)
{
    juce::StringArray names;
    // Top level only, files and folders alike, so any leftover file or folder would show.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    // Sorted case-sensitively, so the comparisons do not depend on directory order.
    names.sort (false);
    return names;
}
} // namespace

TEST (GlobalSettingsFile, LiesBesideThePresetsFolder)
{
    const juce::File presets ("/data/Velloran/Ombrex/Presets");
    // The file goes in the presets folder's parent, not inside the presets folder.
    EXPECT_EQ (globalsFileFor (presets).getFullPathName(), "/data/Velloran/Ombrex/Ombrex_globals.txt");
}

TEST (GlobalSettingsFile, DefaultsAreWrittenInTheFrameworksXmlTextForm)
{
    const auto folder = freshFolder ("write");
    const auto file = folder.getChildFile ("Ombrex_globals.txt");
    ASSERT_TRUE (writeGlobalSettings (file, GlobalSettings()));

    // The framework's XML text form: CRLF line ends, a blank line after the declaration, and the
    // attribute list wrapped and aligned. The defaults are 1200×554, tooltips on, range 48 and
    // pressure times of 50.0 ms; saveAudio is not written.
    EXPECT_EQ (file.loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<OmbrexGlobals uiWidth=\"1200\" uiHeight=\"554\" toolTips=\"1\" panelColor=\"0\" mpeMode=\"0\"\r\n"
               "               pbOverride=\"0\" pbOverrideRange=\"48\" atSmoothing=\"0\" atAttack=\"50.0\"\r\n"
               "               atRelease=\"50.0\" standaloneMidiChannel=\"0\"/>\r\n");
    // Only the target file exists afterwards, with no temporary file left.
    EXPECT_EQ (filesIn (folder), juce::StringArray ("Ombrex_globals.txt"));
}

TEST (GlobalSettingsFile, AbsentOrUnparseableFilesLeaveTheSettingsAlone)
{
    const auto folder = freshFolder ("unreadable");
    GlobalSettings settings;
    settings.uiWidth = 777;
    settings.panelColor = 3;

    const auto check = [&] (const juce::File& file)
    {
        // Each check reads into a copy, so the values 777 and 3 show whether anything was
        // overwritten.
        auto copy = settings;
        EXPECT_FALSE (readGlobalSettings (file, copy)) << file.getFileName();
        EXPECT_TRUE (sameSettings (copy, settings));
    };

    check (folder.getChildFile ("absent.txt"));
    // A folder exists but is not a file, so reading it must fail just like an absent file.
    check (folder); // a folder, not a file

    for (const auto* content : { "", "not xml at all", "<<>>" })
    {
        const auto file = folder.getChildFile ("broken.txt");
        SCOPED_TRACE (content);
        ASSERT_TRUE (file.replaceWithText (content));
        check (file);
        // Reading never rewrites the broken file.
        EXPECT_EQ (file.loadFileAsString(), content);
    }
}

TEST (GlobalSettingsFile, AbsentAttributesReadAsOffExceptTheRangeAndPressureTimes)
{
    // Only the size is given. The other fields read as off, so toolTips is false despite its
    // default of true, except the range of 48 and the pressure times of 50, which keep their
    // defaults.
    const auto settings = readFrom ("<OmbrexGlobals uiWidth=\"1300\" uiHeight=\"600\"/>");
    GlobalSettings expected;
    expected.uiWidth = 1300;
    expected.uiHeight = 600;
    expected.toolTips = false;
    EXPECT_TRUE (sameSettings (settings, expected));
}

TEST (GlobalSettingsFile, ValuesAreBroughtIntoTheirValidRanges)
{
    const struct
    {
        const char* content;
        GlobalSettings expected;
    } rows[] = {
        // A missing, garbage or non-positive size gives the default size.
        { "<OmbrexGlobals uiHeight=\"700\" toolTips=\"1\"/>", {} },
        { "<OmbrexGlobals uiWidth=\"wide\" uiHeight=\"700\" toolTips=\"1\"/>", {} },
        { "<OmbrexGlobals uiWidth=\"-5\" uiHeight=\"-5\" toolTips=\"1\"/>", {} },
    };

    // The height of 700 is dropped as well: an unusable width resets both sizes, leaving settings
    // equal to default-constructed ones.
    for (const auto& row : rows)
        EXPECT_TRUE (sameSettings (readFrom (row.content), row.expected)) << row.content;

    const struct
    {
        const char* content;
        int width, height, panelColor, pbOverrideRange;
        float atAttack, atRelease;
        int midiChannel;
    } clampRows[] = {
        { "<OmbrexGlobals uiWidth=\"5000\" uiHeight=\"100\" panelColor=\"9\" pbOverrideRange=\"500\" "
          "atAttack=\"-5\" atRelease=\"1e9\" standaloneMidiChannel=\"17\"/>",
          2000, 277, 4, 96, 0.0f, 500.0f, 16 },
        { "<OmbrexGlobals uiWidth=\"100\" uiHeight=\"5000\" panelColor=\"-3\" pbOverrideRange=\"-1\" "
          "atAttack=\"nan\" atRelease=\"inf\" standaloneMidiChannel=\"-1\"/>",
          600, 923, 0, 1, 50.0f, 50.0f, 0 }, // non-finite pressure times fall back to 50
        // The Settings view's ranges: no bend range of 0, pressure times in whole milliseconds.
        { "<OmbrexGlobals pbOverrideRange=\"0\" atAttack=\"42.6\" atRelease=\"900\"/>",
          1200, 554, 0, 1, 43.0f, 500.0f, 0 },
    };

    // Row one is above each upper bound and row two below each lower bound: width 600 to 2000,
    // height 277 to 923, panel 0 to 4, range 1 to 96, pressure times 0 to 500 and channel 0 to 16.
    // Row three rounds 42.6 to 43 and raises 0 to 1, and its absent sizes give 1200×554.
    for (const auto& row : clampRows)
    {
        SCOPED_TRACE (row.content);
        const auto settings = readFrom (row.content);
        EXPECT_EQ (settings.uiWidth, row.width);
        EXPECT_EQ (settings.uiHeight, row.height);
        EXPECT_EQ (settings.panelColor, row.panelColor);
        EXPECT_EQ (settings.pbOverrideRange, row.pbOverrideRange);
        EXPECT_EQ (settings.atAttack, row.atAttack);
        EXPECT_EQ (settings.atRelease, row.atRelease);
        EXPECT_EQ (settings.standaloneMidiChannel, row.midiChannel);
    }

    // Unparseable numbers give panel 0 and range 1 (the same result as a range of 0), an attack of
    // 0 rather than the fallback of 50, and toolTips off.
    const auto garbage = readFrom ("<OmbrexGlobals uiWidth=\"800\" uiHeight=\"400\" panelColor=\"red\" "
                                   "pbOverrideRange=\"many\" atAttack=\"slow\" toolTips=\"sure\"/>");
    EXPECT_EQ (garbage.panelColor, 0);
    EXPECT_EQ (garbage.pbOverrideRange, 1);
    EXPECT_EQ (garbage.atAttack, 0.0f);
    EXPECT_FALSE (garbage.toolTips);

    // Exponents the framework's reading wrapped (to 10 ms and 0.2 ms).
    const auto huge = readFrom ("<OmbrexGlobals atAttack=\"1e4294967297\" atRelease=\"2e-4294967297\"/>");
    // The huge exponent gives the non-finite fallback of 50, and the vanishing one gives 0.
    EXPECT_EQ (huge.atAttack, 50.0f);
    EXPECT_EQ (huge.atRelease, 0.0f);
}

TEST (GlobalSettingsFile, AnyRootTagIsRead)
{
    // The root's name is not checked; only its attributes are read.
    const auto settings = readFrom ("<SomethingElse uiWidth=\"800\" uiHeight=\"400\" toolTips=\"1\" mpeMode=\"1\"/>");
    EXPECT_EQ (settings.uiWidth, 800);
    EXPECT_EQ (settings.uiHeight, 400);
    EXPECT_TRUE (settings.toolTips);
    EXPECT_TRUE (settings.mpeMode);
}

TEST (GlobalSettingsFile, WrittenSettingsReadBackAndSaveAudioIsDropped)
{
    const auto file = freshFolder ("roundtrip").getChildFile ("Ombrex_globals.txt");
    ASSERT_TRUE (file.replaceWithText ("<OmbrexGlobals saveAudio=\"1\" uiWidth=\"900\" uiHeight=\"415\"/>"));

    GlobalSettings settings;
    ASSERT_TRUE (readGlobalSettings (file, settings));
    // saveAudio is read from the file, even though writing never stores it.
    EXPECT_TRUE (settings.saveAudio);

    settings.toolTips = true;
    settings.panelColor = 4;
    settings.mpeMode = true;
    settings.pbOverride = true;
    settings.pbOverrideRange = 2;
    settings.atSmoothing = true;
    settings.atAttack = 12.0f; // whole milliseconds, as the Settings view sets them
    settings.atRelease = 333.0f;
    settings.standaloneMidiChannel = 10;
    ASSERT_TRUE (writeGlobalSettings (file, settings));
    // saveAudio is left out of the written file, even though it is true here.
    EXPECT_FALSE (file.loadFileAsString().contains ("saveAudio"));

    GlobalSettings readBack;
    ASSERT_TRUE (readGlobalSettings (file, readBack));
    // saveAudio reads back as off, so it is cleared before comparing; every other field survives
    // the round trip.
    settings.saveAudio = false;
    EXPECT_TRUE (sameSettings (readBack, settings));
}

TEST (GlobalSettingsFile, AFailedWriteReportsItAndLeavesNothingBehind)
{
    const auto folder = freshFolder ("unwritable");

    // The parent folder does not exist, so the write fails and creates nothing, not even that
    // folder.
    EXPECT_FALSE (writeGlobalSettings (folder.getChildFile ("missing/Ombrex_globals.txt"), GlobalSettings()));
    EXPECT_TRUE (filesIn (folder).isEmpty());

    // A folder in the file's place cannot be replaced; it stays as it was.
    const auto inTheWay = folder.getChildFile ("Ombrex_globals.txt");
    ASSERT_TRUE (inTheWay.createDirectory());
    ASSERT_TRUE (inTheWay.getChildFile ("keep.txt").replaceWithText ("kept"));
    EXPECT_FALSE (writeGlobalSettings (inTheWay, GlobalSettings()));
    // Only the folder that was in the way remains, with its content intact, and no side file was
    // left beside it.
    EXPECT_EQ (filesIn (folder), juce::StringArray ("Ombrex_globals.txt"));
    EXPECT_EQ (inTheWay.getChildFile ("keep.txt").loadFileAsString(), "kept");
}
