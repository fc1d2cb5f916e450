// A large library's rebuild on a thread of its own: what asks for one while it runs, and what
// waits for it, when the library goes first.
#include "tests/presets/library/LibraryFixtures.h"
#include "tests/support/MessageLoop.h"

namespace ombrex::test
{
namespace
{
TEST (BackgroundRebuild, RequestsWhileOneRunsAreMergedAndWhatWaitsRunsAfterTheLast)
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
    bench.library.whenRebuilt ([&] { ran.add (juce::String ("first ") + knowsLate()); });
    writePreset (bench.folder, "User/Late.vlpreset", "Late");
    bench.processor.currentPresetName = "Late";
    bench.library.updateFromDisk (true, late);
    bench.library.whenRebuilt ([&] { ran.add (juce::String ("second ") + knowsLate()); });

    EXPECT_TRUE (ran.isEmpty());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! bench.library.isRebuilding(); }));
    EXPECT_EQ (ran, juce::StringArray ("first with Late", "second with Late"));
    EXPECT_EQ (bench.library.getCurrentPresetFile(), late);
    EXPECT_EQ (bench.processor.getProgramFile (1), late);   // the program list was asked for once of the two

    // With nothing running, what waits runs at once.
    bench.library.whenRebuilt ([&] { ran.add ("now"); });
    EXPECT_EQ (ran.size(), 3);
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
