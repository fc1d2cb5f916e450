/*
 * Assigns each processor parameter a CLAP id and converts values between the host's unit and
 * JUCE's normalised 0..1. The constructor walks the parameters in index order, hashes each id
 * string and probes past collisions. It reads the range of ranged parameters and records entries,
 * then builds a sorted id table. find uses that table with a binary search; atIndex and idOf index
 * the entries directly.
 */
#include "platform/clap/ParameterMap.h"

#include <algorithm>
#include <cmath>

namespace vl::clap
{
namespace
{
    // A parameter without a non-empty parameter id falls back to its index as text, so its id
    // follows its position.
    juce::String idString (juce::AudioProcessorParameter& parameter, int index)
    {
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
            if (hosted->getParameterID().isNotEmpty())
                return hosted->getParameterID();

        return juce::String (index);
    }
} // namespace

clap_id ParameterMap::hashId (const juce::String& parameterId) noexcept
{
    // These are the 32-bit FNV offset basis and prime.
    uint32_t hash = 2166136261u;

    for (auto* c = parameterId.toRawUTF8(); *c != 0; ++c)
    {
        hash ^= (uint8_t) *c;
        hash *= 16777619u;
    }

    // Dropping the top bit keeps ids within 31 bits; the collision probe below keeps the same
    // mask.
    return hash & 0x7fffffffu;
}

ParameterMap::ParameterMap (juce::AudioProcessor& processor)
{
    const auto& parameters = processor.getParameters();
    entries.reserve ((size_t) parameters.size());

    for (int index = 0; index < parameters.size(); ++index)
    {
        Entry entry;
        entry.index = index;
        entry.parameter = parameters[index];
        entry.ranged = dynamic_cast<juce::RangedAudioParameter*> (entry.parameter);

        // Ids stay unique: a rare hash collision moves the later parameter to the next free id.
        entry.id = hashId (idString (*entry.parameter, index));
        // The probe is linear in the entries built so far. For example, a hash equal to an earlier
        // id 5 becomes 6, and 0x7fffffff wraps to 0.
        while (std::any_of (entries.begin(), entries.end(), [&] (const Entry& e) { return e.id == entry.id; }))
            entry.id = (entry.id + 1) & 0x7fffffffu;

        if (entry.ranged != nullptr)
        {
            const auto& range = entry.ranged->getNormalisableRange();
            entry.minValue = range.start;
            entry.maxValue = range.end;
            entry.stepped = entry.parameter->isDiscrete() || entry.parameter->isBoolean();
        }

        // The default is stored in the host's unit, converted from the parameter's normalised
        // default.
        entry.defaultValue = fromNormalised (entry, entry.parameter->getDefaultValue());
        entries.push_back (entry);
    }

    byId.reserve (entries.size());
    for (uint32_t i = 0; i < entries.size(); ++i)
        byId.emplace_back (entries[i].id, i);
    // Ids are unique, so the pairs sort by id alone.
    std::sort (byId.begin(), byId.end());
}

const ParameterMap::Entry* ParameterMap::atIndex (uint32_t index) const noexcept
{
    return index < entries.size() ? &entries[index] : nullptr;
}

const ParameterMap::Entry* ParameterMap::find (clap_id id) const noexcept
{
    // (id, 0) sorts no later than any pair with that id, so lower_bound lands on it when present.
    const auto found = std::lower_bound (byId.begin(), byId.end(), std::make_pair (id, 0u));
    return found != byId.end() && found->first == id ? &entries[found->second] : nullptr;
}

clap_id ParameterMap::idOf (const juce::AudioProcessorParameter* parameter) const noexcept
{
    if (parameter == nullptr)
        return CLAP_INVALID_ID;

    const auto index = parameter->getParameterIndex();
    const auto* entry = index >= 0 ? atIndex ((uint32_t) index) : nullptr;
    // The pointer check rejects a parameter whose index merely falls in range but that is not the
    // one stored at that index.
    return entry != nullptr && entry->parameter == parameter ? entry->id : CLAP_INVALID_ID;
}

float ParameterMap::toNormalised (const Entry& entry, double value) noexcept
{
    auto clamped = std::clamp (value, entry.minValue, entry.maxValue);

    // For example, a stepped linear 0..4 range turns 2.6 into 3, which convertTo0to1 maps to 0.75.
    if (entry.stepped)
        clamped = std::round (clamped);

    const auto normalised = entry.ranged != nullptr ? entry.ranged->convertTo0to1 ((float) clamped) : (float) clamped;
    // A non-finite conversion result gives the parameter's normalised default instead.
    return std::isfinite (normalised) ? std::clamp (normalised, 0.0f, 1.0f) : entry.parameter->getDefaultValue();
}

double ParameterMap::fromNormalised (const Entry& entry, float normalised) noexcept
{
    return entry.ranged != nullptr ? (double) entry.ranged->convertFrom0to1 (normalised) : (double) normalised;
}
} // namespace vl::clap
