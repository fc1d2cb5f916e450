// A large library's rebuild on a thread of its own: what asks for one while it runs, and what
// waits for it, when the library goes first.
#include "tests/presets/library/LibraryFixtures.h"
#include "tests/support/MessageLoop.h"

#include <functional>

namespace ombrex::test
{
namespace
{
TEST (BackgroundRebuild, RequestsWhileOneRunsAreMergedAndWhatWaitsSeesTheRebuildItWaitedFor)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    LibraryBench bench;
    writePreset (bench.folder, "User/Early.vlpreset", "Early");
    bench.library.folderChanged();
    bench.library.backgroundRebuildFrom = 0;

    juce::StringArray ran;
    const auto late = bench.file ("User/Late.vlpreset");
    const auto knowsLate = [&] { return bench.library.presetFiles.contains (late) ? "with Late" : "without Late"; };

    bench.library.updateFromDisk (false);
    bench.library.whenRebuilt ([&]
    {
        ran.add (juce::String ("first, next ") + (bench.library.isRebuilding() ? "running" : "done"));
    });
    writePreset (bench.folder, "User/Late.vlpreset", "Late");
    bench.processor.currentPresetName = "Late";
    bench.library.updateFromDisk (true, late);
    bench.library.updateFromDisk (false);
    bench.library.whenRebuilt ([&] { ran.add (juce::String ("second ") + knowsLate()); });

    EXPECT_TRUE (ran.isEmpty());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! bench.library.isRebuilding(); }));
    EXPECT_EQ (ran, juce::StringArray ("first, next running", "second with Late"));
    EXPECT_EQ (bench.library.getCurrentPresetFile(), late);
    EXPECT_EQ (bench.processor.getProgramFile (1), late);   // the program list was asked for once of the two

    // With nothing running, what waits runs at once.
    bench.library.whenRebuilt ([&] { ran.add ("now"); });
    EXPECT_EQ (ran.size(), 3);
}

// What the user makes current while a rebuild runs (a save, a row, a step, a move) is current
// at once, for the star and the arrows, and stays current once the rebuild is in, unless the
// host loads another preset meanwhile.
TEST (BackgroundRebuild, WhatIsMadeCurrentMeanwhileIsCurrentAtOnceAndOnceItIsIn)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    struct Case
    {
        const char* what;
        std::function<void (LibraryBench&)> meanwhile;
        const char* current;   // at once and after, or "" for the host's choice
    };

    const auto save = [] (LibraryBench& bench, const char* name)
    {
        writePreset (bench.folder, juce::String ("User/") + name + ".vlpreset", name);
        bench.processor.currentPresetName = name;
        bench.library.updateFromDisk (true, bench.file (juce::String ("User/") + name + ".vlpreset"));
    };

    const Case cases[] = {
        { "a save", [&] (LibraryBench& b) { save (b, "Saved"); }, "User/Saved.vlpreset" },
        { "a save, then a row chosen", [&] (LibraryBench& b)
          {
              save (b, "Saved");
              b.processor.currentPresetName = "B";
              b.library.makeCurrent (b.file ("User/B.vlpreset"), 0);   // a stale row's index
          }, "User/B.vlpreset" },
        { "a row chosen, then a save", [&] (LibraryBench& b)
          {
              b.processor.currentPresetName = "B";
              b.library.makeCurrent (b.file ("User/B.vlpreset"));
              save (b, "Saved");
          }, "User/Saved.vlpreset" },
        { "a save, then the host's load", [&] (LibraryBench& b)
          {
              save (b, "Saved");
              b.processor.currentPresetName = "A";
              b.processor.currentProgram = 0;
          }, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LibraryBench bench;
        writePreset (bench.folder, "User/A.vlpreset", "A");
        writePreset (bench.folder, "User/B.vlpreset", "B");
        bench.processor.currentPresetName = "A";
        bench.library.folderChanged();
        bench.library.backgroundRebuildFrom = 0;
        const auto a = bench.file ("User/A.vlpreset");
        ASSERT_EQ (bench.library.getCurrentPresetFile(), a);

        bench.library.updateFromDisk (false);   // the star's rebuild, say
        c.meanwhile (bench);
        const auto expected = juce::String (c.current).isEmpty() ? a : bench.file (c.current);
        EXPECT_TRUE (bench.library.isRebuilding());
        EXPECT_EQ (bench.library.getCurrentPresetFile(), expected);

        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! bench.library.isRebuilding(); }));
        EXPECT_EQ (bench.library.getCurrentPresetFile(), expected);
        EXPECT_EQ (bench.library.presetFiles[bench.processor.currentProgram], expected);
    }
}

TEST (BackgroundRebuild, ALibraryGoneWhileItsRebuildRunsDropsWhatWaited)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    DocumentProcessor processor;
    const auto folder = freshFolder ("gone");
    writePreset (folder, "User/One.vlpreset", "One");
    auto library = std::make_unique<vl::PresetLibrary> (processor, folder);
    library->backgroundRebuildFrom = 0;

    bool ran = false;
    library->updateFromDisk (true);
    library->whenRebuilt ([&ran] { ran = true; });
    library.reset();
    runMessageLoopFor (100);
    EXPECT_FALSE (ran);
}
} // namespace
} // namespace ombrex::test
