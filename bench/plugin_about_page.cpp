// What the About page costs the host while it shows: on each 33 ms tick the hidden game steps
// and repaints its part of the page, which the host's window then paints (the editor window
// painted into an image, clipped to that part, as a window's paint is). At 600, 1200 and 2000
// wide, on the title screen (the camera wandering) and while playing (driving forward).
// "frames_per_cpu_s" is frames painted per second of one core's time; "core_percent" is the
// share of one core the page takes at the game's 30 frames a second.
#include "bench/ScratchDataFolder.h"
#include "bench/ThreadCpuClock.h"
#include "core/processor/OmbrexAudioProcessor.h"
#include "editor/OmbrexAudioProcessorEditor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
constexpr double framesPerSecond = 1000.0 / 33.0;

void aboutPageFrames (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    OmbrexAudioProcessor processor;
    const auto width = (int) state.range (0);
    const bool playing = state.range (1) != 0;

    std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
    auto& editor = dynamic_cast<OmbrexAudioProcessorEditor&> (*window);
    editor.setSize (width, (int) std::lround (width / 2.166847));
    editor.buttonClicked (editor.findButton ("ABOUT"));
    auto& game = editor.getAboutView()->getGame();

    WraithKeys keys;
    if (playing)
    {
        game.rules().startGame();
        keys.arrows.up = true;
        editor.getAboutView()->timerCallback(); // the page's face for a running game
    }

    juce::Image frame (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);
    const auto dirty = game.getBoundsInParent();

    double cpuSeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = threadCpuSeconds();
        if (playing)
            game.rules().interference = 0; // the enemies never end the game
        game.rules().step (keys);
        {
            juce::Graphics g (frame);
            g.reduceClipRegion (dirty);
            editor.paintEntireComponent (g, true);
        }
        cpuSeconds += threadCpuSeconds() - start;
    }

    const auto fps = (double) state.iterations() / cpuSeconds;
    state.counters["frames_per_cpu_s"] = fps;
    state.counters["core_percent"] = 100.0 * framesPerSecond / fps;
    state.SetLabel (std::to_string (editor.getWidth()) + " x " + std::to_string (editor.getHeight())
                    + (playing ? ", playing" : ", title screen"));
    processor.editorBeingDeleted (window.get());
}

// The same 20 seconds of the game in every run: 600 frames from a fresh page.
BENCHMARK (aboutPageFrames)
    ->ArgsProduct ({ { 600, 1200, 2000 }, { 0, 1 } })
    ->ArgNames ({ "width", "playing" })
    ->Iterations (600)
    ->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv) { return runBenchmarksInScratchDataFolder (argc, argv); }
