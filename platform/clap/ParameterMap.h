#pragma once

#include "platform/clap/abi/ParamsAndState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

namespace vl::clap
{
/** How the processor's parameters appear to a CLAP host. Each parameter gets a stable id
    (a hash of its parameter id string, so saved automation survives a new parameter order)
    and is shown in its own unit: a ranged parameter with its range's start, end and
    default, stepped for choices and switches (whole numbers then); any other parameter
    from 0 to 1. Built once on the main thread; lookups never allocate, so the audio thread
    may use them. */
class ParameterMap
{
public:
    struct Entry
    {
        clap_id id = CLAP_INVALID_ID;
        int index = -1;
        juce::AudioProcessorParameter* parameter = nullptr;
        juce::RangedAudioParameter* ranged = nullptr;
        double minValue = 0.0;
        double maxValue = 1.0;
        double defaultValue = 0.0;
        bool stepped = false;
    };

    /** Empty: no parameters. */
    ParameterMap() = default;
    explicit ParameterMap (juce::AudioProcessor& processor);

    uint32_t size() const noexcept { return (uint32_t) entries.size(); }

    /** The entry at a parameter index, or null when out of range. */
    const Entry* atIndex (uint32_t index) const noexcept;

    /** The entry with a CLAP id, or null for an unknown id. */
    const Entry* find (clap_id id) const noexcept;

    /** The CLAP id of a processor parameter, or CLAP_INVALID_ID when it is not one of ours. */
    clap_id idOf (const juce::AudioProcessorParameter* parameter) const noexcept;

    /** A finite value in the host's unit, clamped into the range (and rounded when stepped),
        as the parameter's normalised value. */
    static float toNormalised (const Entry& entry, double value) noexcept;

    /** A normalised value in the host's unit. */
    static double fromNormalised (const Entry& entry, float normalised) noexcept;

    /** The stable id for a parameter id string: 31 bits of its FNV-1a hash. */
    static clap_id hashId (const juce::String& parameterId) noexcept;

private:
    std::vector<Entry> entries;                        // in parameter-index order
    std::vector<std::pair<clap_id, uint32_t>> byId;    // sorted by id
};
} // namespace vl::clap
