#pragma once

// Small stand-ins for a CLAP host and a processor, to drive the plug-in adapter through its
// C records in-process.

#include "platform/clap/GuiSupport.h"
#include "platform/clap/PluginAdapter.h"
#include "platform/clap/ProcessorCapabilities.h"
#include "platform/clap/abi/Clap.h"
#include "tools/fixtures/ResizableTestEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ombrex::test
{
/** A processor with two parameters ("Gain" in dB in the group "Output", "Wave" with three
    choices in the group "Oscillator") that renders a sine while a MIDI note is held and
    records what each block brought. */
class SineProcessor : public juce::AudioProcessor
{
public:
    SineProcessor()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        auto output = std::make_unique<juce::AudioProcessorParameterGroup> ("output", "Output", "|");
        output->addChild (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Gain", 1 }, "Gain",
                                                                       juce::NormalisableRange<float> (-60.0f, 6.0f), 0.0f));
        auto oscillator = std::make_unique<juce::AudioProcessorParameterGroup> ("osc", "Oscillator", "|");
        oscillator->addChild (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "Wave", 1 }, "Wave",
                                                                            juce::StringArray { "Sine", "Square", "Saw" },
                                                                            0));
        addParameterGroup (std::move (output));
        addParameterGroup (std::move (oscillator));
        gain = dynamic_cast<juce::AudioParameterFloat*> (getParameters()[0]);
        wave = dynamic_cast<juce::AudioParameterChoice*> (getParameters()[1]);
    }

    struct Block
    {
        int numChannels = 0;
        int numSamples = 0;
        std::vector<std::pair<int, juce::MidiMessage>> midi;
        juce::Optional<juce::AudioPlayHead::PositionInfo> position;
        float gainDb = 0.0f;
    };

    const juce::String getName() const override { return "Sine"; }
    void prepareToPlay (double rate, int maximumBlock) override
    {
        preparedRate = rate;
        preparedBlock = maximumBlock;
        ++prepareCount;
    }
    void releaseResources() override { ++releaseCount; }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto out = layouts.getMainOutputChannelSet();
        return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override
    {
        Block block;
        block.numChannels = buffer.getNumChannels();
        block.numSamples = buffer.getNumSamples();
        block.gainDb = gain->get();

        for (const auto metadata : midiMessages)
            block.midi.emplace_back (metadata.samplePosition, metadata.getMessage());

        if (auto* head = getPlayHead())
            block.position = head->getPosition();

        int event = 0;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            for (; event < (int) block.midi.size() && block.midi[(size_t) event].first <= i; ++event)
            {
                const auto& message = block.midi[(size_t) event].second;
                if (message.isNoteOn())
                    noteOn = true;
                else if (message.isNoteOff())
                    noteOn = false;
            }

            const auto sample = noteOn ? 0.5f * (float) std::sin (phase) : 0.0f;
            phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / juce::jmax (1.0, preparedRate);

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, sample);
        }

        blocks.push_back (std::move (block));
    }

    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return tailSeconds; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    // The state: the two values as text, padded so that it spans several stream chunks.
    void getStateInformation (juce::MemoryBlock& data) override
    {
        const auto text = juce::String (gain->get()) + " " + juce::String (wave->getIndex()) + " "
                          + juce::String::repeatedString ("x", 5000);
        data.replaceAll (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    void setStateInformation (const void* data, int size) override
    {
        const auto tokens = juce::StringArray::fromTokens (juce::String::fromUTF8 ((const char*) data, size), " ", "");
        ++stateLoads;
        lastStateSize = size;

        if (tokens.size() >= 2)
        {
            *gain = tokens[0].getFloatValue();
            *wave = tokens[1].getIntValue();
        }
    }

    juce::AudioParameterFloat* gain = nullptr;
    juce::AudioParameterChoice* wave = nullptr;
    std::vector<Block> blocks;
    double preparedRate = 0.0;
    int preparedBlock = 0;
    int prepareCount = 0;
    int releaseCount = 0;
    int stateLoads = 0;
    int lastStateSize = 0;
    double tailSeconds = 0.0;
    bool noteOn = false;
    double phase = 0.0;
};

/** The sine processor with the CLAP capabilities: one remote-control page holding Gain, an
    empty slot and Wave; preset load that accepts only the location "good"; state loads that
    refuse what does not start with a number. */
class CapableSineProcessor : public SineProcessor, public vl::clap::ProcessorCapabilities
{
public:
    bool supportsRemoteControls() const override { return true; }
    uint32_t remoteControlsPageCount() const override { return 1; }
    bool remoteControlsPageFill (uint32_t pageIndex, juce::String& sectionName, uint32_t& pageId,
                                 juce::String& pageName,
                                 std::array<juce::AudioProcessorParameter*, 8>& parameters) override
    {
        if (pageIndex != 0)
            return false;

        sectionName = "Main";
        pageId = 7;
        pageName = "Sound";
        parameters[0] = gain;
        parameters[2] = wave;
        return true;
    }

    bool supportsPresetLoad() const override { return true; }
    bool presetLoadFromLocation (uint32_t, const char* location, const char*) override
    {
        return location != nullptr && std::strcmp (location, "good") == 0;
    }

    // A state is applied only when it starts with the gain, as getStateInformation writes it.
    bool supportsStateLoadResult() const override { return true; }
    bool stateLoadFromMemory (const void* data, int size) override
    {
        const auto text = juce::String::fromUTF8 (static_cast<const char*> (data), size);

        if (! text.containsAnyOf ("0123456789") || ! juce::String ("-0123456789").containsChar (text[0]))
            return false;

        setStateInformation (data, size);
        return true;
    }
};

/** The sine processor with the resizable test editor. */
class EditorSineProcessor : public SineProcessor
{
public:
    juce::AudioProcessorEditor* createEditor() override { return new ResizableTestEditor (*this); }
    bool hasEditor() const override { return true; }
};

/** A CLAP host record whose extensions can be switched off, recording what the plug-in asks. */
struct FakeHost
{
    bool offerParams = true;
    bool offerLoopDriving = false;
    bool offerPresetLoad = true;
    bool offerGui = true;
    std::atomic<bool> acceptResize { true };

    /** The sizes the editor asked for so far, and whether each came on the thread that made
        this host (its main thread). */
    struct ResizeRequest
    {
        uint32_t width = 0, height = 0;
        bool onMainThread = false;
    };
    std::vector<ResizeRequest> resizeRequests() const;
    void noteResizeRequest (uint32_t width, uint32_t height);

    /** What the host does inside request_flush and request_callback, which any thread may
        call (e.g. take a lock of its own). */
    std::function<void()> whileAsked;

    std::atomic<int> flushRequests { 0 };
    std::atomic<int> callbackRequests { 0 };
    std::atomic<bool> callbackPending { false }; // until the host calls on_main_thread
    int rescans = 0;
    std::vector<std::string> presetLoadReports;
    std::set<clap_id> timers;
    std::set<int> fds;
    clap_id nextTimer = 100;

    clap_host_t host {};

    FakeHost();

private:
    const std::thread::id mainThread = std::this_thread::get_id();
    mutable std::mutex resizeLock;
    std::vector<ResizeRequest> resizes;

public:
    static FakeHost& of (const clap_host_t* h) { return *static_cast<FakeHost*> (h->host_data); }
};

/** Ends the test program with a message when it is not disarmed in time: a deadlock would
    otherwise hold it until the test runner's own timeout. */
class DeadlockWatch
{
public:
    explicit DeadlockWatch (const char* what);
    ~DeadlockWatch();

private:
    std::mutex lock;
    std::condition_variable changed;
    bool disarmed = false;
    std::thread watcher;
};

/** Whether the host is asked for a main-thread callback within five seconds: what our own
    message thread asks for reaches the host from another thread, a moment later. */
bool awaitCallbackRequest (const FakeHost& host);

/** A note event of one of the note types, on our note port. */
clap_event_note_t makeNote (uint16_t type, uint32_t time, int16_t key, double velocity, int16_t channel, int32_t noteId);

/** A list of input events built by a test. */
class EventList
{
public:
    EventList();

    void noteOn (uint32_t time, int16_t key, double velocity = 0.8, int16_t channel = 0, int32_t noteId = -1);
    void noteOff (uint32_t time, int16_t key, int16_t channel = 0, int32_t noteId = -1);
    void paramValue (uint32_t time, clap_id id, double value);
    void midi (uint32_t time, uint8_t status, uint8_t data1, uint8_t data2);
    void add (const void* event, size_t size);

    const clap_input_events_t* input() const { return &in; }

private:
    std::vector<std::vector<unsigned char>> events;
    clap_input_events_t in {};
};

/** Output events the plug-in pushes. */
struct OutputList
{
    OutputList();
    std::vector<clap_event_param_value_t> values;
    std::vector<std::pair<uint16_t, clap_id>> gestures; // type and parameter id
    clap_output_events_t out {};
};

/** One adapted instance on a fake host, created as the plug-in factory would. */
struct Instance
{
    template <typename Processor = SineProcessor>
    static std::unique_ptr<Instance> make (FakeHost& fakeHost)
    {
        auto instance = std::make_unique<Instance>();
        const vl::clap::ScopedGuiSupport creating;
        instance->plugin = vl::clap::PluginAdapter::create (
            &fakeHost.host, descriptor(),
            [] () -> std::unique_ptr<juce::AudioProcessor> { return std::make_unique<Processor>(); });
        return instance;
    }

    ~Instance();

    static const clap_plugin_descriptor_t& descriptor();

    vl::clap::PluginAdapter& adapter() const { return *static_cast<vl::clap::PluginAdapter*> (plugin->plugin_data); }
    SineProcessor& processor() const { return dynamic_cast<SineProcessor&> (adapter().getProcessor()); }

    template <typename Extension>
    const Extension* ext (const char* id) const
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

    /** The editor the adapter shows, or null while no gui exists. */
    ResizableTestEditor* editor() const;

    /** Turns the host's side of the loop for a while, as a host's main thread would: the
        loop's timer and every ready descriptor (when the host drives the loop), else only
        time for our own message thread, and the main-thread callback the plug-in asked for. */
    void pumpLoop (FakeHost& host, int milliseconds) const;

    /** init, then the main-thread callback it asks for, as a host runs it next. */
    void initialise (FakeHost& host) const;

    /** init + activate + start_processing. */
    void start (double rate = 48000.0, uint32_t maxFrames = 512);

    /** One process call of `frames` frames into `channels` host channels (0 for none). */
    clap_process_status process (uint32_t frames, const EventList* events = nullptr, OutputList* out = nullptr,
                                 int channels = 2, const clap_event_transport_t* transport = nullptr);

    void destroy();

    const clap_plugin_t* plugin = nullptr;
    std::vector<std::vector<float>> outputs;
};
} // namespace ombrex::test
