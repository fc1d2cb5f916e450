/*
 * Runs the preset library against the real processor and the factory content it installs. It
 * rebuilds the list, checks that the processor's programs mirror it name for name, loads a factory
 * preset, changes the cutoff, saves a new user file, and reloads both presets to prove the saved
 * value comes back. The fake chooser and clipboard keep the file operations away from real
 * dialogs.
 */
#include "core/processor/OmbrexAudioProcessor.h"
#include "tests/presets/library/LibraryFixtures.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
using namespace ombrex::test;

float cutoffOf (OmbrexAudioProcessor& processor)
{
    return processor.valueTreeState.getRawParameterValue (parameterIdString (paramCutoff))->load();
}

// The library over the factory content the real processor installs: its flat list is the
// program list, and a preset saved from it brings back every value it was saved with.
TEST (ProductLibrary, FactoryContentThroughTheRealProcessor)
{
    // Declared first so it is destroyed last, after the processor and library that use the
    // framework.
    const juce::ScopedJuceInitialiser_GUI juce;
    OmbrexAudioProcessor processor;
    vl::PresetLibrary library (processor, processor.presetsFolder);
    vl::PresetFileOperations operations (library, std::make_unique<FakeFileChooser>(), std::make_unique<FakeClipboard>());

    library.rebuildLibrary();
    ASSERT_EQ (library.presetFiles.size(), 101);
    ASSERT_EQ (processor.getNumPrograms(), 101);

    for (int i = 0; i < library.presetFiles.size(); ++i)
        EXPECT_EQ (processor.getProgramName (i), library.presetFiles[i].getFileNameWithoutExtension());

    const auto bass = library.presetsFolder.getChildFile ("Factory/BASS/Capsule Gang.vlpreset");
    ASSERT_TRUE (operations.applyPresetFile (bass));
    EXPECT_EQ (processor.currentPresetName, "Capsule Gang");

    auto* cutoff = processor.valueTreeState.getParameter (parameterIdString (paramCutoff));
    cutoff->setValueNotifyingHost (0.3f);
    const auto saved = cutoffOf (processor);

    const auto mine = library.presetsFolder.getChildFile ("User/Mine.vlpreset");
    ASSERT_TRUE (operations.savePresetToFile (mine));
    EXPECT_EQ (library.presetFiles.size(), 102);
    EXPECT_EQ (library.getCurrentPresetFile(), mine);
    EXPECT_EQ (processor.getProgramName (processor.currentProgram), "Mine");

    ASSERT_TRUE (operations.applyPresetFile (bass));
    // The factory preset must restore a different cutoff; otherwise the final equality would pass
    // without proving anything.
    EXPECT_NE (cutoffOf (processor), saved);
    ASSERT_TRUE (operations.applyPresetFile (mine));
    EXPECT_EQ (cutoffOf (processor), saved);
    EXPECT_EQ (processor.currentPresetName, "Mine");
}
} // namespace
