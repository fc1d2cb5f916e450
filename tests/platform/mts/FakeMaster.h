#pragma once

#include "platform/system/SharedLibrary.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace ombrex::test
{
/** The test controls of the stand-in tuning master library (tests/platform/mts/fake_master).
    Opening the library by the path the client uses gives both the same state. The master is
    reset on construction: connected, every key 50 cents above equal temperament, key 61
    filtered. */
class FakeMaster
{
public:
    explicit FakeMaster (std::string libraryPath = OMBREX_FAKE_MTS_MASTER) : path (std::move (libraryPath))
    {
        library = std::make_unique<vl::system::SharedLibrary> (juce::String::fromUTF8 (path.c_str()));

        if (! library->isLoaded())
            throw std::runtime_error ("cannot load " + path);

        reset = find<void (*)()> ("FakeMts_Reset");
        setConnected = find<void (*) (bool)> ("FakeMts_SetConnected");
        registeredClients = find<int (*)()> ("FakeMts_RegisteredClients");
        registrations = find<int (*)()> ("FakeMts_Registrations");
        setFrequency = find<void (*) (int, int, double)> ("FakeMts_SetFrequency");
        setFiltered = find<void (*) (int, int, bool)> ("FakeMts_SetFiltered");
        setChannelTuning = find<void (*) (int, bool)> ("FakeMts_SetChannelTuning");
        reset();
    }

    FakeMaster (const FakeMaster&) = delete;
    FakeMaster& operator= (const FakeMaster&) = delete;

    const std::string path;
    void (*reset)() = nullptr;
    void (*setConnected) (bool) = nullptr;
    int (*registeredClients)() = nullptr;
    int (*registrations)() = nullptr;
    /** channel -1 sets the key on every channel. */
    void (*setFrequency) (int channel, int note, double hz) = nullptr;
    void (*setFiltered) (int channel, int note, bool filtered) = nullptr;
    void (*setChannelTuning) (int channel, bool useOwnTable) = nullptr;

private:
    template <typename Function>
    Function find (const char* name)
    {
        auto* symbol = library->find (name);

        if (symbol == nullptr)
            throw std::runtime_error (std::string ("missing ") + name);

        return reinterpret_cast<Function> (symbol);
    }

    std::unique_ptr<vl::system::SharedLibrary> library;
};
} // namespace ombrex::test
