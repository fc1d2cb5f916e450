#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>

namespace vl::system
{
class SharedLibrary;
} // namespace vl::system

namespace vl::mts
{
/** Our client of an MTS-ESP tuning master. It loads the master's shared library at run time,
    looks up the library's public client functions by name (any of them may be missing),
    registers on construction and deregisters on destruction.

    Without the library, or while no master is connected, no note is filtered and frequencies
    come from the client's own table: twelve-tone equal temperament with A4 = 440 Hz at key 69
    to begin with, later the last valid frequencies the master supplied. A frequency from the
    master that is not finite or lies outside 1 Hz .. 25 kHz is never handed out; the client's
    own value for that key is used instead.

    The queries take no lock and allocate nothing, so the audio thread may call them; the
    editor may ask hasMaster() at the same time. Channels are counted from 0. */
class MtsClient
{
public:
    /** Loads the library at defaultLibraryPath(). */
    MtsClient();

    /** Loads the library at the given path (an empty path loads nothing). */
    explicit MtsClient (const std::string& libraryPath);

    ~MtsClient();

    MtsClient (const MtsClient&) = delete;
    MtsClient& operator= (const MtsClient&) = delete;

    /** Where MTS-ESP installs the tuning master's library (system::tuningMasterLibrary:
        "/usr/local/lib/libMTS.so", which a build may set with OMBREX_MTS_LIBRARY). Test hook: a
        non-empty environment variable OMBREX_TEST_MTS_LIBRARY replaces it, so tests can run the
        plug-in in another process against a stand-in master. */
    static std::string defaultLibraryPath();

    /** The lowest and highest frequency (Hz) a master may hand to a voice. */
    static constexpr double minFrequency = 1.0;
    static constexpr double maxFrequency = 25000.0;

    /** Twelve-tone equal temperament, A4 = 440 Hz at key 69. */
    static double equalTemperament (int note) noexcept;

    /** True when the tuning master's library was loaded. */
    bool isLibraryLoaded() const noexcept { return library != nullptr; }

    /** True while a tuning master is connected. */
    bool hasMaster() const noexcept;

    /** True when the connected master wants the note on this channel not to sound. */
    bool shouldFilterNote (int note, int channel) const noexcept;

    /** The frequency (Hz) of the note on this channel; always finite and in range. */
    double noteToFrequency (int note, int channel) const noexcept;

private:
    using VoidFunction = void (*)();
    using BoolFunction = bool (*)();
    using FilterFunction = bool (*) (char);
    using FilterChannelFunction = bool (*) (char, char);
    using TableFunction = const double* (*)();
    using ChannelTableFunction = const double* (*) (char);
    using ChannelFlagFunction = bool (*) (char);

    /** The master's table for this channel, or null when it offers none. */
    const double* masterTable (int channel) const noexcept;

    std::unique_ptr<system::SharedLibrary> library;
    VoidFunction registerClient = nullptr;
    VoidFunction deregisterClient = nullptr;
    BoolFunction hasMasterFunction = nullptr;
    FilterFunction shouldFilter = nullptr;
    FilterChannelFunction shouldFilterChannel = nullptr;
    TableFunction tuningTable = nullptr;
    ChannelTableFunction channelTuningTable = nullptr;
    ChannelFlagFunction useChannelTuning = nullptr;

    // The client's own table; written by whichever thread last read a valid master value.
    mutable std::array<std::atomic<double>, 128> ownTable;
};
} // namespace vl::mts
