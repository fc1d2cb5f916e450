// How long a host waits for the editor window: from the processor's createEditor to the
// first painted frame of the whole panel (painted into an image, as the window's first paint
// draws it), at the default 1200 x 554, on a plain panel and on the weathered Ono-Sendai
// panel, whose weathering is rendered on the first paint.
#include "bench/ScratchDataFolder.h"
#include "core/processor/OmbrexAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
void createToFirstPaintedFrame (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    OmbrexAudioProcessor processor;
    processor.globalSettings.panelColor = (int) state.range (0);

    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        const auto frame = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (frame.getPixelAt (600, 277));

        state.PauseTiming();
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        state.ResumeTiming();
    }

    state.SetLabel (state.range (0) == 4 ? "Ono-Sendai panel" : "grey panel");
}

void repaintOfTheWholePanel (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    OmbrexAudioProcessor processor;
    processor.globalSettings.panelColor = (int) state.range (0);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    juce::Image frame (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (frame);
        editor->paintEntireComponent (g, true);
    }

    processor.editorBeingDeleted (editor.get());
    state.SetLabel (state.range (0) == 4 ? "Ono-Sendai panel" : "grey panel");
}

BENCHMARK (createToFirstPaintedFrame)->Arg (0)->Arg (4)->Unit (benchmark::kMillisecond);
BENCHMARK (repaintOfTheWholePanel)->Arg (0)->Arg (4)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv) { return runBenchmarksInScratchDataFolder (argc, argv); }
