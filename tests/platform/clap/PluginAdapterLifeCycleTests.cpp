// The adapter's life cycle through the plug-in record, and its answers to host misuse.
#include "tests/platform/clap/ClapFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

using namespace ombrex::test;

// Walks the full life cycle once (init, activate, start, one block, stop, reset, deactivate), then
// activates a second time at a new rate and block size.
TEST (PluginAdapterLifeCycle, ActivatePreparesTheProcessorAndDeactivateReleasesIt)
{
    FakeHost host;
    auto instance = Instance::make (host);
    auto* p = instance->plugin;
    ASSERT_NE (p, nullptr);
    EXPECT_STREQ (p->desc->id, "test.sine");

    ASSERT_TRUE (p->init (p));
    // activate gets a minimum of 32 and a maximum of 256 frames, and the checks below expect the
    // processor to be prepared with the maximum, not the minimum.
    ASSERT_TRUE (p->activate (p, 44100.0, 32, 256));
    // preparedRate and preparedBlock are what the fixture processor recorded when it was prepared;
    // getSampleRate and getBlockSize check that the same values were also set on the
    // juce::AudioProcessor itself.
    EXPECT_EQ (instance->processor().preparedRate, 44100.0);
    EXPECT_EQ (instance->processor().preparedBlock, 256);
    EXPECT_EQ (instance->processor().getSampleRate(), 44100.0);
    EXPECT_EQ (instance->processor().getBlockSize(), 256);

    ASSERT_TRUE (p->start_processing (p));
    // process is the fixture helper that hands the plug-in a record of the given frame count;
    // CONTINUE is the answer expected from an active, started instance.
    EXPECT_EQ (instance->process (256), CLAP_PROCESS_CONTINUE);
    p->stop_processing (p);
    p->reset (p);
    p->deactivate (p);
    // Exactly one release: stop_processing and reset before it must not release the processor
    // themselves.
    EXPECT_EQ (instance->processor().releaseCount, 1);

    // Activating again prepares again, with the new rate.
    ASSERT_TRUE (p->activate (p, 96000.0, 1, 64));
    // Two prepares, one per activate, so the preparation from the first activation is not kept and
    // reused.
    EXPECT_EQ (instance->processor().prepareCount, 2);
    EXPECT_EQ (instance->processor().preparedRate, 96000.0);
    p->deactivate (p);
}

// Each live instance holds one GuiSupport reference, and the JUCE message manager exists while any
// reference is held.
TEST (PluginAdapterLifeCycle, InstancesHoldTheGuiSupportUntilDestroyed)
{
    FakeHost host;
    EXPECT_EQ (vl::clap::GuiSupport::count(), 0);
    auto first = Instance::make (host);
    auto second = Instance::make (host);
    EXPECT_EQ (vl::clap::GuiSupport::count(), 2);
    EXPECT_NE (juce::MessageManager::getInstanceWithoutCreating(), nullptr);

    first->destroy();
    EXPECT_EQ (vl::clap::GuiSupport::count(), 1);
    // One instance left, so the message manager must survive the first destroy.
    EXPECT_NE (juce::MessageManager::getInstanceWithoutCreating(), nullptr);

    second->destroy();
    EXPECT_EQ (vl::clap::GuiSupport::count(), 0);
    // Only the destroy that drops the count to zero tears the message manager down.
    EXPECT_EQ (juce::MessageManager::getInstanceWithoutCreating(), nullptr);
}

// Each case drives a fresh instance into one misuse, asserts the call's return value or the state
// it leaves where there is one, and then looks for the expected report in captured stderr.
TEST (PluginAdapterLifeCycle, HostMisuseGetsADefinedAnswerAndOneLine)
{
    struct Case
    {
        const char* name;
        // Runs the bad calls and asserts their results itself; expectedLine is a substring
        // searched for in stderr, not the whole output.
        std::function<void (Instance&)> misuse;
        const char* expectedLine;
    };

    const Case cases[] = {
        { "activate before init",
          [] (Instance& i) { EXPECT_FALSE (i.plugin->activate (i.plugin, 48000.0, 1, 64)); },
          "activate: called before init" },
        { "init twice",
          [] (Instance& i) { i.plugin->init (i.plugin); EXPECT_TRUE (i.plugin->init (i.plugin)); },
          "init: called twice" },
        { "activate twice",
          [] (Instance& i)
          {
              i.plugin->init (i.plugin);
              EXPECT_TRUE (i.plugin->activate (i.plugin, 48000.0, 1, 64));
              EXPECT_FALSE (i.plugin->activate (i.plugin, 44100.0, 1, 64));
              // The refused second activate must leave the first preparation at 48000 in place
              // rather than re-preparing at 44100.
              EXPECT_EQ (i.processor().preparedRate, 48000.0);
          },
          "activate: called while already active" },
        { "activate at a NaN rate",
          [] (Instance& i)
          {
              i.plugin->init (i.plugin);
              // A NaN rate must be refused just as 0 is, with the same report line.
              EXPECT_FALSE (i.plugin->activate (i.plugin, std::nan (""), 1, 64));
          },
          "activate: sample rate out of range" },
        { "activate at rate 0",
          [] (Instance& i) { i.plugin->init (i.plugin); EXPECT_FALSE (i.plugin->activate (i.plugin, 0.0, 1, 64)); },
          "activate: sample rate out of range" },
        { "activate with no frames",
          [] (Instance& i) { i.plugin->init (i.plugin); EXPECT_FALSE (i.plugin->activate (i.plugin, 48000.0, 0, 0)); },
          "activate: maximum block size of 0" },
        { "process before activate",
          [] (Instance& i)
          {
              i.plugin->init (i.plugin);
              EXPECT_EQ (i.process (64), CLAP_PROCESS_ERROR);
              // The refused block never reaches the processor, so its list of recorded blocks
              // stays empty.
              EXPECT_TRUE (i.processor().blocks.empty());
          },
          "process: called while inactive" },
        { "process without start_processing",
          [] (Instance& i)
          {
              i.plugin->init (i.plugin);
              i.plugin->activate (i.plugin, 48000.0, 1, 64);
              // Active but never started, so this block is refused too.
              EXPECT_EQ (i.process (64), CLAP_PROCESS_ERROR);
              EXPECT_EQ (i.outputs[0][10], 0.0f); // cleared, not left as garbage
          },
          "process: called outside start_processing" },
        { "null process record",
          [] (Instance& i)
          {
              // start leaves the instance active and processing (the deactivate and destroy cases
              // below rely on that), so the null record is the only fault here.
              i.start();
              EXPECT_EQ (i.plugin->process (i.plugin, nullptr), CLAP_PROCESS_ERROR);
          },
          "process: null process record" },
        { "start_processing while inactive",
          [] (Instance& i) { i.plugin->init (i.plugin); EXPECT_FALSE (i.plugin->start_processing (i.plugin)); },
          "start_processing: called while inactive" },
        { "stop_processing while stopped",
          [] (Instance& i)
          {
              i.plugin->init (i.plugin);
              i.plugin->activate (i.plugin, 48000.0, 1, 64);
              // Stopping an instance that is active but was never started.
              i.plugin->stop_processing (i.plugin);
          },
          "stop_processing: called while not processing" },
        { "reset while inactive",
          [] (Instance& i) { i.plugin->init (i.plugin); i.plugin->reset (i.plugin); },
          "reset: called while inactive" },
        { "deactivate while inactive",
          [] (Instance& i) { i.plugin->init (i.plugin); i.plugin->deactivate (i.plugin); },
          "deactivate: called while inactive" },
        { "deactivate while processing",
          [] (Instance& i)
          {
              i.start();
              i.plugin->deactivate (i.plugin);
              // Deactivating while processing is reported yet still carried out: the processor is
              // released once.
              EXPECT_EQ (i.processor().releaseCount, 1);
          },
          "deactivate: called while processing" },
        { "destroy while active",
          [] (Instance& i) { i.start(); i.destroy(); },
          "destroy: called while active" },
        { "null extension id",
          [] (Instance& i) { EXPECT_EQ (i.plugin->get_extension (i.plugin, nullptr), nullptr); },
          "get_extension: null id" },
        { "null plug-in record",
          [] (Instance& i) { EXPECT_FALSE (i.plugin->init (nullptr)); },
          "init: null plug-in record" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeHost host;
        auto instance = Instance::make (host);
        // Capture begins after make, so only lines from the misuse and from destroy are searched.
        testing::internal::CaptureStderr();
        c.misuse (*instance);
        instance->destroy(); // reports what the audio thread recorded
        const auto output = testing::internal::GetCapturedStderr();
        // Printing the captured output on failure shows which lines did appear.
        EXPECT_NE (output.find (c.expectedLine), std::string::npos) << output;
    }
}

// Misuse on the audio thread prints nothing there; the adapter asks the host for a main-thread
// callback, and the report is printed when on_main_thread runs.
TEST (PluginAdapterLifeCycle, AudioThreadMisuseIsReportedLaterFromTheMainThread)
{
    FakeHost host;
    auto instance = Instance::make (host);
    instance->plugin->init (instance->plugin);

    testing::internal::CaptureStderr();
    instance->process (64);
    instance->process (64);
    // Nothing reaches stderr from either process call.
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
    // Two misuses, but the second does not ask for another callback.
    EXPECT_EQ (host.callbackRequests, 1);

    testing::internal::CaptureStderr();
    instance->plugin->on_main_thread (instance->plugin);
    // An exact match: the report carries the "CLAP host misuse: " prefix and is a single line,
    // although process was misused twice.
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "CLAP host misuse: process: called while inactive\n");
}

TEST (PluginAdapterLifeCycle, CreateRefusesAnUnusableHost)
{
    // Held around both create calls; the count of 1 checked at the end shows that neither refused
    // create kept a GuiSupport reference of its own.
    const vl::clap::ScopedGuiSupport creating;
    auto make = [] () -> std::unique_ptr<juce::AudioProcessor> { return std::make_unique<SineProcessor>(); };

    testing::internal::CaptureStderr();
    EXPECT_EQ (vl::clap::PluginAdapter::create (nullptr, Instance::descriptor(), make), nullptr);
    FakeHost old;
    // A host reporting major version 0 must be refused as incompatible.
    old.host.clap_version = { 0, 9, 0 };
    EXPECT_EQ (vl::clap::PluginAdapter::create (&old.host, Instance::descriptor(), make), nullptr);
    const auto output = testing::internal::GetCapturedStderr();
    EXPECT_NE (output.find ("create_plugin: null host"), std::string::npos);
    EXPECT_NE (output.find ("incompatible CLAP version"), std::string::npos);
    EXPECT_EQ (vl::clap::GuiSupport::count(), 1);
}

namespace
{
/** Records where and how it was built. */
class RecordingSineProcessor : public SineProcessor
{
public:
    // Each construction bumps the counter and overwrites the thread id and lock flag, so the
    // fields describe the most recent build.
    RecordingSineProcessor()
    {
        ++built;
        builtOn = std::this_thread::get_id();
        messageThreadHeld = juce::MessageManager::existsAndIsLockedByCurrentThread();
    }

    // Static, so the test can read them without reaching the processor the adapter builds.
    static inline std::atomic<int> built { 0 };
    static inline std::thread::id builtOn;
    static inline bool messageThreadHeld = false;
};
} // namespace

// create_plugin may come on any thread, under a lock of the host's: it builds nothing. init,
// on the main thread, builds the processor with the message thread held still, so that no
// timer of the half-built processor runs meanwhile; until then there is nothing to ask.
TEST (PluginAdapterLifeCycle, InitBuildsTheProcessorWithTheMessageThreadHeld)
{
    // Run once with the host offering to drive the event loop and once without; in both, init must
    // build the processor in the same way.
    for (const bool hostDrives : { false, true })
    {
        SCOPED_TRACE (hostDrives ? "host loop" : "own thread");
        FakeHost host;
        host.offerLoopDriving = hostDrives;
        RecordingSineProcessor::built = 0;
        std::unique_ptr<Instance> instance;
        // make runs on another thread, as create_plugin may; joining first makes instance safe to
        // read here.
        std::thread ([&] { instance = Instance::make<RecordingSineProcessor> (host); }).join();
        ASSERT_NE (instance->plugin, nullptr);
        // create built no processor.
        EXPECT_EQ (RecordingSineProcessor::built, 0);

        testing::internal::CaptureStderr();
        // Before init there is no processor to answer, so even the params extension is refused and
        // reported.
        EXPECT_EQ (instance->plugin->get_extension (instance->plugin, CLAP_EXT_PARAMS), nullptr);
        EXPECT_NE (testing::internal::GetCapturedStderr().find ("get_extension: called before init"), std::string::npos);

        ASSERT_TRUE (instance->plugin->init (instance->plugin));
        EXPECT_EQ (RecordingSineProcessor::built, 1);
        // Built on the thread that called init, not on the thread that created the plug-in.
        EXPECT_EQ (RecordingSineProcessor::builtOn, std::this_thread::get_id());
        EXPECT_TRUE (RecordingSineProcessor::messageThreadHeld);
        // After init the same query succeeds.
        EXPECT_NE (instance->plugin->get_extension (instance->plugin, CLAP_EXT_PARAMS), nullptr);
        instance->destroy();
    }
}

// One factory throws bad_alloc and one returns null; in both, init fails, later calls are refused,
// destroy still works, and the GuiSupport count comes back to its starting value.
TEST (PluginAdapterLifeCycle, AProcessorThatFailsToBuildFailsInitAndStillDestroys)
{
    using Make = std::unique_ptr<juce::AudioProcessor> (*)();
    const struct
    {
        const char* name;
        Make make;
    } cases[] = {
        { "throws", [] () -> std::unique_ptr<juce::AudioProcessor> { throw std::bad_alloc(); } },
        { "gives none", [] () -> std::unique_ptr<juce::AudioProcessor> { return nullptr; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeHost host;
        // Read before anything is taken, so the check at the end shows that the plug-in gave back
        // whatever reference it held.
        const auto countBefore = vl::clap::GuiSupport::count();
        const clap_plugin_t* plugin = nullptr;
        {
            // Released at the end of this block, right after create, leaving only the plug-in's
            // own hold.
            const vl::clap::ScopedGuiSupport creating;
            plugin = vl::clap::PluginAdapter::create (&host.host, Instance::descriptor(), c.make);
        }
        ASSERT_NE (plugin, nullptr);

        testing::internal::CaptureStderr();
        EXPECT_FALSE (plugin->init (plugin));
        // After a failed init, activate and get_extension are refused as if init had never been
        // called.
        EXPECT_FALSE (plugin->activate (plugin, 48000.0, 1, 64));
        EXPECT_EQ (plugin->get_extension (plugin, CLAP_EXT_STATE), nullptr);
        plugin->destroy (plugin);
        const auto said = testing::internal::GetCapturedStderr();
        // Both the throwing and the empty factory are reported with this phrase.
        EXPECT_NE (said.find ("could not be created"), std::string::npos) << said;
        EXPECT_EQ (vl::clap::GuiSupport::count(), countBefore);
    }
}

// Twelve extensions are offered to every instance, four more only to CapableSineProcessor, and
// none for the gui or an unknown id.
TEST (PluginAdapterLifeCycle, OffersTheExtensionsAndOnlyCapableProcessorsGetTheOptionalOnes)
{
    FakeHost host;
    auto plain = Instance::make (host);
    auto capable = Instance::make<CapableSineProcessor> (host);
    plain->plugin->init (plain->plugin);
    capable->plugin->init (capable->plugin);

    for (const auto* id : { CLAP_EXT_AUDIO_PORTS, CLAP_EXT_NOTE_PORTS, CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_LATENCY,
                            CLAP_EXT_TAIL, CLAP_EXT_RENDER, CLAP_EXT_TRACK_INFO, CLAP_EXT_TRACK_INFO_COMPAT,
                            CLAP_EXT_NOTE_NAME, CLAP_EXT_TIMER_SUPPORT, CLAP_EXT_POSIX_FD_SUPPORT })
    {
        EXPECT_NE (plain->plugin->get_extension (plain->plugin, id), nullptr) << id;
        EXPECT_NE (capable->plugin->get_extension (capable->plugin, id), nullptr) << id;
    }

    // The _COMPAT ids are queried alongside their plain ids, and both must follow the processor's
    // capability.
    for (const auto* id : { CLAP_EXT_REMOTE_CONTROLS, CLAP_EXT_REMOTE_CONTROLS_COMPAT, CLAP_EXT_PRESET_LOAD,
                            CLAP_EXT_PRESET_LOAD_COMPAT })
    {
        EXPECT_EQ (plain->plugin->get_extension (plain->plugin, id), nullptr) << id;
        EXPECT_NE (capable->plugin->get_extension (capable->plugin, id), nullptr) << id;
    }

    // The plain processor gets no GUI extension.
    EXPECT_EQ (plain->plugin->get_extension (plain->plugin, "clap.gui"), nullptr);
    EXPECT_EQ (plain->plugin->get_extension (plain->plugin, "clap.unknown"), nullptr);
}

TEST (PluginAdapterLifeCycle, PortsLatencyTailRenderAndNoteNames)
{
    FakeHost host;
    auto instance = Instance::make (host);
    auto* p = instance->plugin;
    p->init (p);

    // ext fetches the extension by id and casts it to the given interface type.
    const auto* audio = instance->ext<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
    // The second argument selects inputs when true: no audio inputs and one stereo output.
    EXPECT_EQ (audio->count (p, true), 0u);
    ASSERT_EQ (audio->count (p, false), 1u);
    clap_audio_port_info_t port {};
    ASSERT_TRUE (audio->get (p, 0, false, &port));
    EXPECT_STREQ (port.name, "Output");
    EXPECT_EQ (port.channel_count, 2u);
    EXPECT_STREQ (port.port_type, CLAP_PORT_STEREO);
    // Masking keeps only the main-port flag, so other flags on the port do not affect the check.
    EXPECT_EQ (port.flags & CLAP_AUDIO_PORT_IS_MAIN, (uint32_t) CLAP_AUDIO_PORT_IS_MAIN);

    const auto* notes = instance->ext<clap_plugin_note_ports_t> (CLAP_EXT_NOTE_PORTS);
    EXPECT_EQ (notes->count (p, false), 0u);
    // The note side is the reverse: one input port and no outputs.
    ASSERT_EQ (notes->count (p, true), 1u);
    clap_note_port_info_t notePort {};
    ASSERT_TRUE (notes->get (p, 0, true, &notePort));
    EXPECT_EQ (notePort.supported_dialects, (uint32_t) (CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI));
    EXPECT_EQ (notePort.preferred_dialect, (uint32_t) CLAP_NOTE_DIALECT_CLAP);

    // Each query is invalid (index 1 past the only output, a null info pointer, an output note
    // port that does not exist); all must return false, and their reports are captured and
    // discarded.
    testing::internal::CaptureStderr();
    EXPECT_FALSE (audio->get (p, 1, false, &port));
    EXPECT_FALSE (audio->get (p, 0, false, nullptr));
    EXPECT_FALSE (notes->get (p, 0, false, &notePort));
    testing::internal::GetCapturedStderr();

    // Latency can be asked before activation and is 0 here.
    EXPECT_EQ (instance->ext<clap_plugin_latency_t> (CLAP_EXT_LATENCY)->get (p), 0u);

    // Activating at 48000 gives the tail conversion a rate to use.
    p->activate (p, 48000.0, 1, 64);
    p->start_processing (p);
    const auto* tail = instance->ext<clap_plugin_tail_t> (CLAP_EXT_TAIL);
    EXPECT_EQ (tail->get (p), 0u);
    instance->processor().tailSeconds = 0.5;
    // 0.5 seconds at 48000 Hz gives 24000 samples.
    EXPECT_EQ (tail->get (p), 24000u);
    instance->processor().tailSeconds = std::numeric_limits<double>::infinity();
    // An infinite tail saturates at the largest uint32 instead of overflowing the conversion.
    EXPECT_EQ (tail->get (p), std::numeric_limits<uint32_t>::max());
    instance->processor().tailSeconds = std::nan ("");
    // A NaN tail reads as no tail at all.
    EXPECT_EQ (tail->get (p), 0u);

    const auto* render = instance->ext<clap_plugin_render_t> (CLAP_EXT_RENDER);
    EXPECT_FALSE (render->has_hard_realtime_requirement (p));
    EXPECT_TRUE (render->set (p, CLAP_RENDER_OFFLINE));
    // Offline rendering is passed through to the processor's non-realtime flag, and realtime
    // clears it again.
    EXPECT_TRUE (instance->processor().isNonRealtime());
    EXPECT_TRUE (render->set (p, CLAP_RENDER_REALTIME));
    EXPECT_FALSE (instance->processor().isNonRealtime());
    testing::internal::CaptureStderr();
    // 7 is not a render mode, so it is refused and reported.
    EXPECT_FALSE (render->set (p, 7));
    EXPECT_NE (testing::internal::GetCapturedStderr().find ("unknown render mode"), std::string::npos);

    // The plain sine processor offers no note names.
    EXPECT_EQ (instance->ext<clap_plugin_note_name_t> (CLAP_EXT_NOTE_NAME)->count (p), 0u);
}
