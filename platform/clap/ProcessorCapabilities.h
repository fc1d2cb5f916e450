#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>

namespace vl::clap
{
/** The optional CLAP features a processor may offer through the plug-in adapter.
    A processor that derives from this interface is asked once per feature; every answer
    defaults to "not offered". All calls arrive on the host's main thread; the state load and
    the preset load with the message manager locked, since they reach the processor's
    framework objects. */
class ProcessorCapabilities
{
public:
    virtual ~ProcessorCapabilities() = default;

    /** "clap.remote-controls": the host's pages of eight knobs. */
    virtual bool supportsRemoteControls() const { return false; }
    virtual uint32_t remoteControlsPageCount() const { return 0; }

    /** Fills one page; slots left null stay empty. False when the page does not exist. */
    virtual bool remoteControlsPageFill (uint32_t pageIndex,
                                         juce::String& sectionName,
                                         uint32_t& pageId,
                                         juce::String& pageName,
                                         std::array<juce::AudioProcessorParameter*, 8>& parameters)
    {
        juce::ignoreUnused (pageIndex, sectionName, pageId, pageName, parameters);
        return false;
    }

    /** "clap.state" loads that can fail: a processor that offers this is handed the host's
        state here instead of through setStateInformation (which cannot say that it applied
        nothing), and the host's load reports its answer. */
    virtual bool supportsStateLoadResult() const { return false; }

    /** True only when the state was applied. */
    virtual bool stateLoadFromMemory (const void* data, int sizeInBytes)
    {
        juce::ignoreUnused (data, sizeInBytes);
        return false;
    }

    /** "clap.preset-load": loading a preset the host found through preset discovery. */
    virtual bool supportsPresetLoad() const { return false; }

    /** True only when a preset was applied. location and loadKey may be null. */
    virtual bool presetLoadFromLocation (uint32_t locationKind, const char* location, const char* loadKey)
    {
        juce::ignoreUnused (locationKind, location, loadKey);
        return false;
    }
};
} // namespace vl::clap
