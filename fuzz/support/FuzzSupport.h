#pragma once

// What the fuzz targets share: a private home, a check that fails the run, the plug-in made
// as a host makes it, host streams over bytes, and a reader for structured inputs.

#include "platform/clap/abi/Clap.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ombrex::fuzz
{
/** Ends the run with a message (libFuzzer keeps the input as a crash) unless the condition
    holds: for faults that are no crash, such as a refusal that changed something. */
void require (bool condition, const char* what);

/** What a target makes once, before its first input: each target defines it. libFuzzer's
    start-up (FuzzSupport.cpp) first points HOME and XDG_DATA_HOME at a fresh temporary folder
    of this process, as the tests do, so that no run touches the real user's presets or
    settings, then calls it. */
void prepareTarget();

/** Makes the file hold exactly these bytes (an empty input too), with its folder. */
void placeFile (const juce::File& file, const uint8_t* data, size_t size);

/** A scratch folder of its own below the private home, emptied on every call. */
juce::File freshFolder (const juce::String& name);

/** One Ombrex instance, made through clap_entry as a host makes one (plug-in factory,
    create_plugin, init) on a host that offers no extensions, so the instance runs on its
    own message thread. It lives until the process ends. */
class PluginUnderTest
{
public:
    static PluginUnderTest& instance();

    const clap_plugin_t* plugin() const noexcept { return clap; }

    template <typename Extension>
    const Extension& extension (const char* id) const
    {
        const auto* found = static_cast<const Extension*> (clap->get_extension (clap, id));
        require (found != nullptr, id);
        return *found;
    }

    /** Every parameter's current value, in index order. */
    std::vector<double> parameterValues() const;

    /** Every parameter's CLAP id, in index order. */
    const std::vector<clap_id>& parameterIds() const noexcept { return ids; }

    /** Fails the run unless every value is finite and inside its parameter's range. */
    void requireValuesInRange (const std::vector<double>& values) const;

    /** Fails the run unless the two lists hold the same values, give or take the rounding of
        a value through its parameter's normalised form. */
    void requireSameValues (const std::vector<double>& a, const std::vector<double>& b, const char* what) const;

    /** Answers the host's callback requests, as a host's main thread would. */
    void serviceMainThread() const;

private:
    PluginUnderTest();

    clap_host_t host {};
    const clap_plugin_t* clap = nullptr;
    std::vector<clap_id> ids;
    std::vector<clap_param_info_t> infos;
};

/** A host's input stream over bytes, handing them out in pieces of varying size as hosts
    do (some read from disk in blocks, some deliver the whole state at once). */
class ByteStream
{
public:
    ByteStream (const void* data, size_t size);
    const clap_istream_t* stream() const noexcept { return &record; }

private:
    const uint8_t* bytes;
    size_t size, position = 0;
    uint64_t pieces = 0;
    clap_istream_t record {};
};

/** A host's output stream that keeps what it is given. */
class CollectingStream
{
public:
    CollectingStream();
    const clap_ostream_t* stream() const noexcept { return &record; }
    const juce::MemoryBlock& bytes() const noexcept { return collected; }

private:
    juce::MemoryBlock collected;
    clap_ostream_t record {};
};

/** Reads an input from its front as a sequence of fields; once the input is used up, every
    field reads as zero bytes. */
class InputReader
{
public:
    InputReader (const uint8_t* data, size_t size) noexcept : next (data), left (size) {}

    bool empty() const noexcept { return left == 0; }

    void read (void* out, size_t count) noexcept
    {
        const auto taken = count < left ? count : left;

        if (taken > 0)
            std::memcpy (out, next, taken);

        std::memset (static_cast<char*> (out) + taken, 0, count - taken);
        next += taken;
        left -= taken;
    }

    template <typename Value>
    Value take() noexcept
    {
        Value value;
        read (&value, sizeof (value));
        return value;
    }

private:
    const uint8_t* next;
    size_t left;
};
} // namespace ombrex::fuzz
