// "clap.params", "clap.state", remote controls and preset load through the adapter.
#include "platform/clap/ParameterMap.h"
#include "tests/platform/clap/ClapFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <stdexcept>

using namespace ombrex::test;
using vl::clap::ParameterMap;

namespace
{
// Counts every parameterValueChanged call and keeps the last normalised value it was given; the
// tests attach it to gain to check how many notifications one path produces, and the starting -1
// lies outside the 0 to 1 range, so an untouched listener is easy to spot.
struct CountingListener : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float value) override
    {
        ++calls;
        last = value;
    }
    void parameterGestureChanged (int, bool) override {}
    int calls = 0;
    float last = -1.0f;
};

// Ids are derived with ParameterMap::hashId from the parameter's id string, so these constants
// match what the adapter reports without relying on parameter order.
const clap_id gainId = ParameterMap::hashId ("Gain");
const clap_id waveId = ParameterMap::hashId ("Wave");
} // namespace

TEST (PluginAdapterParams, InfoShowsStableIdsGroupsRangesAndSteps)
{
    FakeHost host;
    auto instance = Instance::make (host);
    auto* p = instance->plugin;
    p->init (p);
    const auto* params = instance->ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);
    // The fixture processor exposes exactly two parameters, gain at index 0 and wave at index 1,
    // and every later lookup in this file relies on that order.
    ASSERT_EQ (params->count (p), 2u);

    clap_param_info_t info {};
    ASSERT_TRUE (params->get_info (p, 0, &info));
    EXPECT_EQ (info.id, gainId);
    EXPECT_STREQ (info.name, "Gain");
    EXPECT_STREQ (info.module, "Output");
    EXPECT_EQ (info.min_value, -60.0);
    EXPECT_EQ (info.max_value, 6.0);
    EXPECT_EQ (info.default_value, 0.0);
    // Gain is continuous, so it carries only the automatable flag; wave below also carries the
    // stepped flag because it is a choice of three.
    EXPECT_EQ (info.flags, (uint32_t) CLAP_PARAM_IS_AUTOMATABLE);

    ASSERT_TRUE (params->get_info (p, 1, &info));
    EXPECT_EQ (info.id, waveId);
    EXPECT_STREQ (info.module, "Oscillator");
    EXPECT_EQ (info.min_value, 0.0);
    EXPECT_EQ (info.max_value, 2.0);
    EXPECT_EQ (info.flags, (uint32_t) (CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED));

    // Failed lookups each write a line to stderr, so it is captured to check the messages as well
    // as the false results.
    testing::internal::CaptureStderr();
    // Index 2 is one past the last parameter, and a null info pointer fails even for a valid
    // index.
    EXPECT_FALSE (params->get_info (p, 2, &info));
    EXPECT_FALSE (params->get_info (p, 0, nullptr));
    double value = 0.0;
    // 12345 is not the hash of any parameter id here, so the lookup fails as an unknown id.
    EXPECT_FALSE (params->get_value (p, 12345, &value));
    EXPECT_FALSE (params->get_value (p, gainId, nullptr));
    const auto output = testing::internal::GetCapturedStderr();
    EXPECT_NE (output.find ("parameter index out of range"), std::string::npos);
    EXPECT_NE (output.find ("unknown parameter id"), std::string::npos);
}

TEST (PluginAdapterParams, ValueAndTextRoundTripInTheParametersOwnUnit)
{
    FakeHost host;
    auto instance = Instance::make (host);
    auto* p = instance->plugin;
    p->init (p);
    const auto* params = instance->ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);

    struct Case
    {
        clap_id id;
        double value;
        const char* text;
        double parsed;
    };

    // Each case formats a plain value, then parses the text back: 100 dB clamps to the 6 dB
    // maximum, wave 1.6 rounds to index 2 ("Saw"), and -3 clamps to index 0 ("Sine").
    const Case cases[] = {
        { gainId, -12.0, "-12.0000000", -12.0 },
        { gainId, 100.0, "6.0000000", 6.0 }, // clamped into the range
        { waveId, 1.0, "Square", 1.0 },
        { waveId, 1.6, "Saw", 2.0 },         // stepped values are rounded
        { waveId, -3.0, "Sine", 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The buffer is zeroed so that any text left unterminated after value_to_text would still
        // fail the comparison rather than read past the buffer.
        char text[64] {};
        ASSERT_TRUE (params->value_to_text (p, c.id, c.value, text, sizeof (text)));
        EXPECT_STREQ (text, c.text);

        double parsed = -99.0;
        ASSERT_TRUE (params->text_to_value (p, c.id, text, &parsed));
        EXPECT_NEAR (parsed, c.parsed, 1e-4);
    }

    // A four-byte buffer holds three characters and the terminator, so "Square" is cut to "Squ"
    // and the call still succeeds.
    char tiny[4] {};
    ASSERT_TRUE (params->value_to_text (p, waveId, 1.0, tiny, sizeof (tiny)));
    EXPECT_STREQ (tiny, "Squ");

    testing::internal::CaptureStderr();
    char text[64] {};
    // NaN, a null buffer and the unknown id 777 each fail; only the results matter here, so the
    // captured output is thrown away.
    EXPECT_FALSE (params->value_to_text (p, gainId, std::nan (""), text, sizeof (text)));
    EXPECT_FALSE (params->value_to_text (p, gainId, 0.0, nullptr, 10));
    EXPECT_FALSE (params->value_to_text (p, 777, 0.0, text, sizeof (text)));
    double parsed = 0.0;
    EXPECT_FALSE (params->text_to_value (p, gainId, nullptr, &parsed));
    EXPECT_FALSE (params->text_to_value (p, 777, "1", &parsed));
    testing::internal::GetCapturedStderr();

    *instance->processor().gain = -30.0f;
    // get_value returns the parameter in its own unit, so the -30 dB set directly on the processor
    // comes back as -30 rather than as a normalised value.
    double value = 0.0;
    ASSERT_TRUE (params->get_value (p, gainId, &value));
    EXPECT_NEAR (value, -30.0, 1e-4);
}

TEST (PluginAdapterParams, HostValueEventsReachTheParametersAndTheirListeners)
{
    FakeHost host;
    auto instance = Instance::make (host);
    instance->start();
    auto& processor = instance->processor();
    CountingListener listener;
    processor.gain->addListener (&listener);

    EventList events;
    // Events at times 0, 3, 4 and 5: the first two apply, while the unknown id and the NaN value
    // are each dropped with a logged line.
    events.paramValue (0, gainId, -24.0);
    events.paramValue (3, waveId, 2.0);
    events.paramValue (4, 999, 1.0);                   // unknown: ignored
    events.paramValue (5, gainId, std::nan (""));      // NaN: ignored
    OutputList out;
    testing::internal::CaptureStderr();
    // Capture stays open across on_main_thread below, so lines that are written there are included
    // in the check.
    instance->process (64, &events, &out);

    EXPECT_NEAR (processor.gain->get(), -24.0f, 1e-4);
    EXPECT_EQ (processor.wave->getIndex(), 2);
    // The fixture records gain in each block it renders, so -24 there shows that the event was
    // applied before rendering began.
    EXPECT_NEAR (processor.blocks.back().gainDb, -24.0f, 1e-4); // applied before the block
    // Only the event at time 0 changes gain and the NaN event is dropped, so the listener is
    // called exactly once, during process.
    EXPECT_EQ (listener.calls, 1);                              // listeners see it at once
    // Listeners receive the normalised value, so the expectation converts -24 dB through the
    // parameter's own range.
    EXPECT_NEAR (listener.last, processor.gain->convertTo0to1 (-24.0f), 1e-6);

    instance->plugin->on_main_thread (instance->plugin);
    const auto output = testing::internal::GetCapturedStderr();
    EXPECT_NE (output.find ("unknown parameter id"), std::string::npos);
    EXPECT_NE (output.find ("non-finite value ignored"), std::string::npos);

    // Values the host set are not sent back to it.
    EXPECT_TRUE (out.values.empty());
    // The listener is a local that dies before the instance, so it is removed first to keep the
    // parameter from holding a dangling pointer.
    processor.gain->removeListener (&listener);
}

TEST (PluginAdapterParams, FlushWhileInactiveAppliesAndNotifies)
{
    FakeHost host;
    auto instance = Instance::make (host);
    // The plugin is initialised but never activated, so flush is the only way events reach the
    // parameters in this test.
    instance->plugin->init (instance->plugin);
    CountingListener listener;
    instance->processor().gain->addListener (&listener);

    EventList events;
    events.paramValue (0, gainId, 3.0);
    OutputList out;
    instance->ext<clap_plugin_params_t> (CLAP_EXT_PARAMS)->flush (instance->plugin, events.input(), &out.out);

    EXPECT_NEAR (instance->processor().gain->get(), 3.0f, 1e-4);
    EXPECT_EQ (listener.calls, 1);
    // Values that came from the host are applied and reported to listeners, but they are not
    // echoed back as output events.
    EXPECT_TRUE (out.values.empty());
    instance->processor().gain->removeListener (&listener);
}

TEST (PluginAdapterParams, EditorGesturesReachTheHostAsOutputEvents)
{
    FakeHost host;
    auto instance = Instance::make (host);
    instance->plugin->init (instance->plugin);
    auto& gain = *instance->processor().gain;

    // A begin, set and end sequence, as an editor drag would make, queues two gesture events and
    // one value event for the host.
    gain.beginChangeGesture();
    gain.setValueNotifyingHost (gain.convertTo0to1 (-6.0f));
    gain.endChangeGesture();
    // While not processing, the adapter asks the host to flush; FakeHost counts those requests.
    EXPECT_GE (host.flushRequests, 1); // not processing: the host is asked to flush

    OutputList out;
    testing::internal::CaptureStderr();
    // A null input list is logged but does not stop the flush from writing the queued output
    // events.
    instance->ext<clap_plugin_params_t> (CLAP_EXT_PARAMS)->flush (instance->plugin, nullptr, &out.out);
    EXPECT_NE (testing::internal::GetCapturedStderr().find ("params flush: null event list"), std::string::npos);

    ASSERT_EQ (out.gestures.size(), 2u);
    // Gestures come out in the order they were made, begin before end, both carrying the gain id.
    EXPECT_EQ (out.gestures[0], std::make_pair ((uint16_t) CLAP_EVENT_PARAM_GESTURE_BEGIN, gainId));
    EXPECT_EQ (out.gestures[1], std::make_pair ((uint16_t) CLAP_EVENT_PARAM_GESTURE_END, gainId));
    ASSERT_EQ (out.values.size(), 1u);
    EXPECT_EQ (out.values[0].param_id, gainId);
    // The output value is in the parameter's plain unit (-6 dB), not in the normalised form that
    // was passed to setValueNotifyingHost.
    EXPECT_NEAR (out.values[0].value, -6.0, 1e-4);

    // While processing, the next block carries them.
    instance->plugin->activate (instance->plugin, 48000.0, 1, 64);
    instance->plugin->start_processing (instance->plugin);
    // Once processing has started, a change must not add a flush request, because the next process
    // call carries it instead.
    const int flushesBefore = host.flushRequests;
    gain.setValueNotifyingHost (gain.convertTo0to1 (-3.0f));
    EXPECT_EQ (host.flushRequests, flushesBefore);
    OutputList fromBlock;
    // The block has no input events, but its output list still receives the pending -3 dB value.
    instance->process (64, nullptr, &fromBlock);
    ASSERT_EQ (fromBlock.values.size(), 1u);
    EXPECT_NEAR (fromBlock.values[0].value, -3.0, 1e-4);
}

TEST (PluginAdapterParams, FlushWhileActiveReportsMisuseOnlyFromTheMainThread)
{
    // While active, flush may run on the audio thread, where nothing may be written.
    FakeHost host;
    auto instance = Instance::make (host);
    instance->start();
    const auto* params = instance->ext<clap_plugin_params_t> (CLAP_EXT_PARAMS);

    EventList events;
    events.paramValue (0, gainId, -12.0);
    testing::internal::CaptureStderr();
    // The output list is null while the instance is active: nothing appears on stderr at the time,
    // gain still takes the event, and the host is asked for a main-thread callback.
    params->flush (instance->plugin, events.input(), nullptr);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
    EXPECT_NEAR (instance->processor().gain->get(), -12.0f, 1e-4); // the events still apply
    EXPECT_GE (host.callbackRequests, 1);

    testing::internal::CaptureStderr();
    // The deferred message about the null list is written only when the host calls on_main_thread.
    instance->plugin->on_main_thread (instance->plugin);
    EXPECT_NE (testing::internal::GetCapturedStderr().find ("params flush: null event list"), std::string::npos);
}

namespace
{
// Streams that move one byte per call, as a stingy host might.
struct ByteStreams
{
    // Shared buffer: out appends to it, and in reads it back from readPosition.
    std::vector<char> bytes;
    size_t readPosition = 0;
    bool failWrites = false;

    // Writes at most one byte per call and reports 1, so save must keep calling until all of its
    // data is written; failWrites makes every call return -1.
    clap_ostream_t out { this, [] (const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t
                         {
                             auto& self = *static_cast<ByteStreams*> (s->ctx);
                             if (self.failWrites)
                                 return -1;
                             if (size == 0)
                                 return 0;
                             self.bytes.push_back (*static_cast<const char*> (data));
                             return 1;
                         } };

    // Reads at most one byte per call and returns 0 once all bytes are consumed, which load must
    // treat as the end of the state.
    clap_istream_t in { this, [] (const clap_istream_t* s, void* data, uint64_t size) -> int64_t
                        {
                            auto& self = *static_cast<ByteStreams*> (s->ctx);
                            if (self.readPosition >= self.bytes.size() || size == 0)
                                return 0;
                            *static_cast<char*> (data) = self.bytes[self.readPosition++];
                            return 1;
                        } };
};
} // namespace

TEST (PluginAdapterState, SaveAndLoadLoopOverOneByteStreams)
{
    FakeHost host;
    auto source = Instance::make (host);
    source->plugin->init (source->plugin);
    *source->processor().gain = -9.0f;
    *source->processor().wave = 2;

    ByteStreams streams;
    const auto* state = source->ext<clap_plugin_state_t> (CLAP_EXT_STATE);
    ASSERT_TRUE (state->save (source->plugin, &streams.out));
    // More than 5000 bytes means the one-byte streams are called thousands of times, so a save or
    // load loop that stops early would lose data.
    EXPECT_GT (streams.bytes.size(), 5000u);

    auto target = Instance::make (host);
    target->plugin->init (target->plugin);
    CountingListener listener;
    target->processor().gain->addListener (&listener);
    OutputList echo;
    ASSERT_TRUE (target->ext<clap_plugin_state_t> (CLAP_EXT_STATE)->load (target->plugin, &streams.in));
    // lastStateSize equal to the byte count shows that load read the stream to its end and passed
    // all of it to the processor in one piece.
    EXPECT_EQ (target->processor().lastStateSize, (int) streams.bytes.size());
    EXPECT_NEAR (target->processor().gain->get(), -9.0f, 1e-4);
    EXPECT_EQ (target->processor().wave->getIndex(), 2);
    // Loading changes gain from its default to -9 dB and notifies the listener exactly once.
    EXPECT_EQ (listener.calls, 1);

    // The loaded values are not sent back to the host.
    target->ext<clap_plugin_params_t> (CLAP_EXT_PARAMS)->flush (target->plugin, EventList().input(), &echo.out);
    EXPECT_TRUE (echo.values.empty());
    target->processor().gain->removeListener (&listener);
}

TEST (PluginAdapterState, BrokenStreamsFail)
{
    FakeHost host;
    auto instance = Instance::make (host);
    instance->plugin->init (instance->plugin);
    const auto* state = instance->ext<clap_plugin_state_t> (CLAP_EXT_STATE);

    ByteStreams failing;
    failing.failWrites = true;
    // The stream's first write returns -1, and save reports failure.
    EXPECT_FALSE (state->save (instance->plugin, &failing.out));

    ByteStreams empty;
    // A stream that ends at once fails the load before the processor is reached, so stateLoads
    // stays 0.
    EXPECT_FALSE (state->load (instance->plugin, &empty.in));
    EXPECT_EQ (instance->processor().stateLoads, 0);

    // The read callback ignores its context, so a null ctx is harmless; every read returns -1,
    // which load treats as an error.
    clap_istream_t erroring { nullptr, [] (const clap_istream_t*, void*, uint64_t) -> int64_t { return -1; } };
    testing::internal::CaptureStderr();
    EXPECT_FALSE (state->load (instance->plugin, &erroring));
    EXPECT_FALSE (state->save (instance->plugin, nullptr));
    EXPECT_FALSE (state->load (instance->plugin, nullptr));
    const auto output = testing::internal::GetCapturedStderr();
    EXPECT_NE (output.find ("state load: null stream"), std::string::npos);
    EXPECT_EQ (instance->processor().stateLoads, 0);
}

namespace
{
/** Throws from its state calls, as a processor that runs out of memory would. */
class ThrowingStateProcessor : public SineProcessor
{
public:
    // Both state calls throw, bad_alloc on save and runtime_error on load, so the adapter's catch
    // is reached on each path.
    void getStateInformation (juce::MemoryBlock&) override { throw std::bad_alloc(); }
    void setStateInformation (const void*, int) override { throw std::runtime_error ("state unreadable"); }
};
} // namespace

// An exception must not unwind into the host's C code: the call fails with one line, and the
// instance goes on answering.
TEST (PluginAdapterState, AThrowingProcessorFailsTheCallWithOneLine)
{
    FakeHost host;
    auto instance = Instance::make<ThrowingStateProcessor> (host);
    instance->plugin->init (instance->plugin);
    const auto* state = instance->ext<clap_plugin_state_t> (CLAP_EXT_STATE);

    ByteStreams saved;
    // The bytes are non-empty so that load gets past the empty-stream check and reaches
    // setStateInformation, where the throw happens.
    const std::string text = "1 0";
    saved.bytes.assign (text.begin(), text.end());
    testing::internal::CaptureStderr();
    EXPECT_FALSE (state->save (instance->plugin, &saved.out));
    EXPECT_FALSE (state->load (instance->plugin, &saved.in));
    // Each failing call writes exactly one line, containing the exception's what() text.
    EXPECT_EQ (testing::internal::GetCapturedStderr(),
               "state save: the call failed: std::bad_alloc\nstate load: the call failed: state unreadable\n");

    // After both exceptions the instance still answers queries and can be activated.
    EXPECT_EQ (instance->ext<clap_plugin_params_t> (CLAP_EXT_PARAMS)->count (instance->plugin), 2u);
    EXPECT_TRUE (instance->plugin->activate (instance->plugin, 48000.0, 1, 64));
    instance->plugin->deactivate (instance->plugin);
}

// A processor that can say it applied nothing has the host's load answer false; one that
// cannot is taken at its word, as before.
TEST (PluginAdapterState, ARefusedStateIsAFailedLoad)
{
    FakeHost host;
    auto capable = Instance::make<CapableSineProcessor> (host);
    auto plain = Instance::make (host);

    for (auto* instance : { capable.get(), plain.get() })
    {
        instance->plugin->init (instance->plugin);
        const auto* state = instance->ext<clap_plugin_state_t> (CLAP_EXT_STATE);
        // Only the capable processor can report that it applied nothing, so only it turns the
        // garbage load into a failure.
        const bool answers = instance == capable.get();

        ByteStreams saved;
        ASSERT_TRUE (state->save (instance->plugin, &saved.out));
        ByteStreams good;
        good.bytes = saved.bytes;
        EXPECT_TRUE (state->load (instance->plugin, &good.in));

        ByteStreams garbage;
        garbage.bytes = { 'n', 'o', 't', ' ', 'a', ' ', 's', 't', 'a', 't', 'e' };
        EXPECT_EQ (state->load (instance->plugin, &garbage.in), ! answers);
        // The capable processor counts only the good load (1), while the plain one counts both
        // loads (2), because it cannot refuse the garbage.
        EXPECT_EQ (instance->processor().stateLoads, answers ? 1 : 2);
    }
}

TEST (PluginAdapterCapabilities, RemoteControlPageCarriesTheParameterIds)
{
    FakeHost host;
    auto instance = Instance::make<CapableSineProcessor> (host);
    instance->plugin->init (instance->plugin);
    const auto* remote = instance->ext<clap_plugin_remote_controls_t> (CLAP_EXT_REMOTE_CONTROLS);
    ASSERT_EQ (remote->count (instance->plugin), 1u);

    clap_remote_controls_page_t page {};
    ASSERT_TRUE (remote->get (instance->plugin, 0, &page));
    EXPECT_STREQ (page.section_name, "Main");
    EXPECT_STREQ (page.page_name, "Sound");
    EXPECT_EQ (page.page_id, 7u);
    EXPECT_EQ (page.param_ids[0], gainId);
    // Slot 1 of the page has no parameter and carries CLAP_INVALID_ID; wave sits in slot 2.
    EXPECT_EQ (page.param_ids[1], CLAP_INVALID_ID);
    EXPECT_EQ (page.param_ids[2], waveId);
    EXPECT_FALSE (page.is_for_preset);

    testing::internal::CaptureStderr();
    // The only page is at index 0, so index 1 is out of range, and a null page pointer also fails.
    EXPECT_FALSE (remote->get (instance->plugin, 1, &page));
    EXPECT_FALSE (remote->get (instance->plugin, 0, nullptr));
    EXPECT_NE (testing::internal::GetCapturedStderr().find ("page index out of range"), std::string::npos);
}

TEST (PluginAdapterCapabilities, PresetLoadReportsToTheHost)
{
    FakeHost host;
    auto instance = Instance::make<CapableSineProcessor> (host);
    instance->plugin->init (instance->plugin);
    const auto* load = instance->ext<clap_plugin_preset_load_t> (CLAP_EXT_PRESET_LOAD_COMPAT);

    EXPECT_TRUE (load->from_location (instance->plugin, CLAP_PRESET_DISCOVERY_LOCATION_FILE, "good", nullptr));
    EXPECT_FALSE (load->from_location (instance->plugin, CLAP_PRESET_DISCOVERY_LOCATION_FILE, "bad", nullptr));
    EXPECT_FALSE (load->from_location (instance->plugin, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, nullptr));
    // One report per call, in order; the plugin-location call with a null location fails and is
    // reported with empty text after "error:".
    EXPECT_EQ (host.presetLoadReports, (std::vector<std::string> { "loaded:good", "error:bad", "error:" }));

    FakeHost silent;
    silent.offerPresetLoad = false;
    auto quiet = Instance::make<CapableSineProcessor> (silent);
    quiet->plugin->init (quiet->plugin);
    // With a host that does not offer preset load, loading "good" still succeeds, and the
    // extension is also found under CLAP_EXT_PRESET_LOAD as well as the compat id.
    EXPECT_TRUE (quiet->ext<clap_plugin_preset_load_t> (CLAP_EXT_PRESET_LOAD)
                     ->from_location (quiet->plugin, 0, "good", nullptr));
}

namespace
{
// A processor that reads its parameter as most do: through the parameter tree's raw value.
class TreeProcessor : public SineProcessor
{
public:
    // One float parameter "Level" with range 0 to 10 and default 1; level points at the tree's raw
    // atomic value for that parameter.
    TreeProcessor()
        : tree (*this, nullptr, "Tree",
                { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Level", 1 }, "Level",
                                                               juce::NormalisableRange<float> (0.0f, 10.0f), 1.0f) }),
          level (tree.getRawParameterValue ("Level"))
    {
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // Records the raw value that each rendered block sees, so the test can tell when a host
        // value became visible.
        seenLevels.push_back (level->load());
        buffer.clear();
    }

    juce::AudioProcessorValueTreeState tree;
    std::atomic<float>* level;
    std::vector<float> seenLevels;
};
} // namespace

TEST (PluginAdapterParams, HostValuesReachTheParameterTreesRawValuesInTheSameBlock)
{
    FakeHost host;
    auto instance = Instance::make<TreeProcessor> (host);
    instance->start();
    // The adapter owns the processor, and the cast gets the derived type so that seenLevels can be
    // read.
    auto& processor = dynamic_cast<TreeProcessor&> (instance->adapter().getProcessor());

    EventList events;
    events.paramValue (0, ParameterMap::hashId ("Level"), 7.5);
    instance->process (64, &events);

    ASSERT_EQ (processor.seenLevels.size(), 1u);
    // The one block already sees 7.5, the plain value, so the event reached the raw atomic before
    // processBlock ran.
    EXPECT_NEAR (processor.seenLevels[0], 7.5f, 1e-4);
}
