// The instrument through the adapter's process, as a host drives it: notes and every
// parameter changing in every block, with the editor closed and open (its controls then
// hear of the host's values on the audio thread), touch the heap not once.
#include "core/processor/OmbrexAudioProcessor.h"
#include "tests/platform/clap/ClapFixtures.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/PrivateXServer.h"
#include "tools/host/X11Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace ombrex::test;

namespace
{
constexpr uint32_t blockSize = 256;

struct ParameterRange
{
    clap_id id;
    double min, max;
};

std::vector<ParameterRange> parameterRanges (const Instance& instance)
{
    const auto* params = instance.ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    std::vector<ParameterRange> ranges;
    for (uint32_t i = 0; params != nullptr && i < params->count (instance.plugin); ++i)
    {
        clap_param_info_t info {};
        if (params->get_info (instance.plugin, i, &info))
            ranges.push_back ({ info.id, info.min_value, info.max_value });
    }
    return ranges;
}

/** Blocks of events, built before counting: each ends the two notes of the block before,
    starts two, and moves every parameter between a quarter and three quarters of its range. */
std::vector<EventList> eventCycle (const std::vector<ParameterRange>& parameters)
{
    std::vector<EventList> cycle (16);
    const auto key = [] (size_t step) { return (int16_t) (36 + step * 7 % 48); };

    for (size_t i = 0; i < cycle.size(); ++i)
    {
        auto& events = cycle[i];
        const auto previous = (i + cycle.size() - 1) % cycle.size();
        events.noteOff (0, key (previous));
        events.noteOff (0, (int16_t) (key (previous) + 12));
        events.noteOn (5, key (i));
        events.noteOn (5, (int16_t) (key (i) + 12));

        const auto position = i % 2 == 0 ? 0.25 : 0.75;
        for (size_t p = 0; p < parameters.size(); ++p)
        {
            const auto& range = parameters[p];
            events.paramValue ((uint32_t) (10 + p * 5), range.id, range.min + position * (range.max - range.min));
        }
    }
    return cycle;
}

/** An output list that takes every event and keeps none. */
const clap_output_events_t discardingOutput { nullptr, [] (const clap_output_events_t*, const clap_event_header_t*)
                                              { return true; } };

/** The editor in a window of a host's on the test's own X server, or made without one. */
class OpenEditor
{
public:
    explicit OpenEditor (const Instance& instance)
        : instance (instance), gui (instance.ext<clap_plugin_gui_t> (CLAP_EXT_GUI))
    {
        EXPECT_TRUE (gui->create (instance.plugin, CLAP_WINDOW_API_X11, false));

        if (! privateXServer())
            return;

        std::string error;
        x = ombrex::host::X11Host::open (error);
        if (x == nullptr)
        {
            ADD_FAILURE() << error;
            return;
        }
        uint32_t width = 0, height = 0;
        EXPECT_TRUE (gui->get_size (instance.plugin, &width, &height));
        clap_window_t parent {};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = window = x->createWindow (width, height);
        EXPECT_TRUE (gui->set_parent (instance.plugin, &parent));
        EXPECT_TRUE (gui->show (instance.plugin));
    }

    ~OpenEditor()
    {
        gui->destroy (instance.plugin);
        if (x != nullptr)
            x->destroy (window);
    }

    OpenEditor (const OpenEditor&) = delete;
    OpenEditor& operator= (const OpenEditor&) = delete;

private:
    const Instance& instance;
    const clap_plugin_gui_t* gui;
    std::unique_ptr<ombrex::host::X11Host> x;
    unsigned long window = 0;
};
} // namespace

TEST (PluginAdapterAllocation, NotesAndEveryParameterThroughProcessAllocateNothing)
{
    if (! allocationCountingAvailable())
        GTEST_SKIP() << "allocations cannot be counted in this build";
    // Before the framework's first window, whose display it then connects to.
    privateXServer();

    const struct
    {
        const char* what;
        bool editorOpen;
        bool hostDrivesLoop;
    } cases[] = {
        { "editor closed", false, false },
        { "editor open, our own message thread", true, false },
        { "editor open, the host's loop", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FakeHost host;
        host.offerLoopDriving = c.hostDrivesLoop;
        auto instance = Instance::make<OmbrexAudioProcessor> (host);
        instance->start (48000.0, blockSize);

        const auto parameters = parameterRanges (*instance);
        ASSERT_EQ (parameters.size(), 42u);
        const auto cycle = eventCycle (parameters);

        std::unique_ptr<OpenEditor> editor;
        if (c.editorOpen)
            editor = std::make_unique<OpenEditor> (*instance);

        std::vector<float> left (blockSize), right (blockSize);
        float* channels[] = { left.data(), right.data() };
        clap_audio_buffer_t output {};
        output.data32 = channels;
        output.channel_count = 2;
        clap_process_t process {};
        process.frames_count = blockSize;
        process.audio_outputs = &output;
        process.audio_outputs_count = 1;
        process.out_events = &discardingOutput;

        // A block at a time with a pause between, as a host's audio thread calls: the
        // message thread meanwhile takes up whatever the blocks handed it.
        constexpr int blocks = 400;
        std::atomic<bool> done { false };
        std::size_t allocations = 0;
        float loudest = 0.0f;
        std::thread audio ([&]
        {
            for (int b = 0; b < blocks; ++b)
            {
                process.in_events = cycle[(size_t) b % cycle.size()].input();
                {
                    const ScopedAllocationCounter counter;
                    instance->plugin->process (instance->plugin, &process);
                    allocations += counter.count();
                }
                for (const auto* channel : channels)
                    for (uint32_t i = 0; i < blockSize; ++i)
                        loudest = std::max (loudest, std::abs (channel[i]));
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
            done = true;
        });
        while (c.hostDrivesLoop && ! done)
            instance->pumpLoop (host, 5);
        audio.join();

        EXPECT_EQ (allocations, 0u);
        EXPECT_GT (loudest, 0.01f) << "the notes never sounded";

        editor.reset();
        instance->plugin->stop_processing (instance->plugin);
        instance->plugin->deactivate (instance->plugin);
    }
}
