/*
 * Connects to an MTS-ESP tuning master by loading its library and binding its client functions by
 * name, leaving any missing one null. The constructor fills a 128-key fallback table first, so
 * every query works without a library. noteToFrequency prefers the master's per-channel table,
 * then its global one, and keeps each usable value in the fallback table.
 */
#include "platform/mts/MtsClient.h"

#include "platform/system/SharedLibrary.h"
#include "platform/system/SystemFolders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vl::mts
{
namespace
{
constexpr int numNotes = 128;
constexpr int numChannels = 16;

// Casts the library's symbol to the expected pointer type; every bound pointer is checked against
// null before it is called.
template <typename Function>
Function lookUp (const system::SharedLibrary& library, const char* name) noexcept
{
    return reinterpret_cast<Function> (library.find (name));
}

// Rejects NaN and infinities as well as values outside the 1 Hz to 25 kHz bounds.
bool isUsableFrequency (double hz) noexcept
{
    return std::isfinite (hz) && hz >= MtsClient::minFrequency && hz <= MtsClient::maxFrequency;
}

// Clamps rather than masks: note -5 reads key 0 and note 200 reads key 127.
int clampedNote (int note) noexcept { return std::clamp (note, 0, numNotes - 1); }
bool isChannel (int channel) noexcept { return channel >= 0 && channel < numChannels; }
} // namespace

std::string MtsClient::defaultLibraryPath()
{
    if (const char* testPath = std::getenv ("OMBREX_TEST_MTS_LIBRARY"); testPath != nullptr && *testPath != 0)
        return testPath;

    return system::tuningMasterLibrary().toStdString();
}

double MtsClient::equalTemperament (int note) noexcept
{
    // Key 81 gives 440 × 2^(12/12) = 880 Hz; key 57 gives 220 Hz.
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

MtsClient::MtsClient() : MtsClient (defaultLibraryPath()) {}

MtsClient::MtsClient (const std::string& libraryPath)
{
    // Filled before any library work, so the early returns below still leave a complete table.
    for (int note = 0; note < numNotes; ++note)
        ownTable[(size_t) note].store (equalTemperament (note), std::memory_order_relaxed);

    if (libraryPath.empty())
        return;

    library = std::make_unique<system::SharedLibrary> (juce::String::fromUTF8 (libraryPath.c_str()));

    // A failed load drops the object, so isLibraryLoaded reports false and no symbol is looked up.
    if (! library->isLoaded())
    {
        library.reset();
        return;
    }

    registerClient = lookUp<VoidFunction> (*library, "MTS_RegisterClient");
    deregisterClient = lookUp<VoidFunction> (*library, "MTS_DeregisterClient");
    hasMasterFunction = lookUp<BoolFunction> (*library, "MTS_HasMaster");
    shouldFilter = lookUp<FilterFunction> (*library, "MTS_ShouldFilterNote");
    shouldFilterChannel = lookUp<FilterChannelFunction> (*library, "MTS_ShouldFilterNoteMultiChannel");
    tuningTable = lookUp<TableFunction> (*library, "MTS_GetTuningTable");
    channelTuningTable = lookUp<ChannelTableFunction> (*library, "MTS_GetMultiChannelTuningTable");
    useChannelTuning = lookUp<ChannelFlagFunction> (*library, "MTS_UseMultiChannelTuning");

    if (registerClient != nullptr)
        registerClient();
}

MtsClient::~MtsClient()
{
    if (library == nullptr)
        return;

    if (deregisterClient != nullptr)
        deregisterClient();
}

bool MtsClient::hasMaster() const noexcept
{
    return hasMasterFunction != nullptr && hasMasterFunction();
}

bool MtsClient::shouldFilterNote (int note, int channel) const noexcept
{
    if (! hasMaster())
        return false;

    // Masks rather than clamps, unlike noteToFrequency: note 130 is asked about as key 2.
    const auto key = (char) (note & 0x7f);

    if (shouldFilterChannel != nullptr && isChannel (channel))
        return shouldFilterChannel (key, (char) channel);

    return shouldFilter != nullptr && shouldFilter (key);
}

const double* MtsClient::masterTable (int channel) const noexcept
{
    // Uses the per-channel table only for channels 0 to 15 that the master says use one; otherwise
    // its global table.
    if (channelTuningTable != nullptr && useChannelTuning != nullptr && isChannel (channel)
        && useChannelTuning ((char) channel))
        return channelTuningTable ((char) channel);

    return tuningTable != nullptr ? tuningTable() : nullptr;
}

double MtsClient::noteToFrequency (int note, int channel) const noexcept
{
    const auto key = (size_t) clampedNote (note);
    auto& own = ownTable[key];

    if (hasMaster())
    {
        if (const double* table = masterTable (channel); table != nullptr)
        {
            // One read: the master may rewrite its table at any moment.
            const double hz = table[key];

            // A valid value is also kept, so if the master later fails or sends a bad value this
            // key keeps its last good tuning.
            if (isUsableFrequency (hz))
            {
                own.store (hz, std::memory_order_relaxed);
                return hz;
            }
        }
    }

    return own.load (std::memory_order_relaxed);
}
} // namespace vl::mts
