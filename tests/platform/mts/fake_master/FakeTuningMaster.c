/* A stand-in for an MTS-ESP tuning master's library, for tests. It exports the public client
   functions with a table of frequencies, a set of filtered notes and a connection state that
   tests change through the FakeMts_* functions (loaded with dlopen by the same path, so the
   test and the client share this state).

   Its initial state is distinctive so that a plug-in in another process, pointed at this
   library, can be checked without controls: connected, every key a quarter tone (50 cents)
   above twelve-tone equal temperament, and key 61 filtered.

   Built a second time with FAKE_MTS_MINIMAL, it offers only MTS_HasMaster,
   MTS_ShouldFilterNote and MTS_GetTuningTable, like a master library without the optional
   functions. */

#include <math.h>
#include <stdbool.h>
#include <string.h>

#define FAKE_EXPORT __attribute__ ((visibility ("default")))

enum { numNotes = 128, numChannels = 16, defaultFilteredNote = 61 };

static bool initialised = false;
static bool connected = true;
static int registeredClients = 0;
static int registrations = 0;
static double table[numNotes];
static double channelTables[numChannels][numNotes];
static bool channelTuning[numChannels];
static bool filtered[numNotes];
static bool channelFiltered[numChannels][numNotes];

FAKE_EXPORT void FakeMts_Reset (void)
{
    connected = true;
    registeredClients = 0;
    registrations = 0;

    for (int note = 0; note < numNotes; ++note)
        table[note] = 440.0 * pow (2.0, (note - 69 + 0.5) / 12.0);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        memcpy (channelTables[channel], table, sizeof (table));
        channelTuning[channel] = false;
    }

    memset (filtered, 0, sizeof (filtered));
    memset (channelFiltered, 0, sizeof (channelFiltered));
    filtered[defaultFilteredNote] = true;

    for (int channel = 0; channel < numChannels; ++channel)
        channelFiltered[channel][defaultFilteredNote] = true;

    initialised = true;
}

static void ensureInitialised (void)
{
    if (! initialised)
        FakeMts_Reset();
}

static bool isNote (int note) { return note >= 0 && note < numNotes; }
static bool isChannel (int channel) { return channel >= 0 && channel < numChannels; }

/* Test controls. */
FAKE_EXPORT void FakeMts_SetConnected (bool isConnected) { ensureInitialised(); connected = isConnected; }
FAKE_EXPORT int FakeMts_RegisteredClients (void) { return registeredClients; }
FAKE_EXPORT int FakeMts_Registrations (void) { return registrations; }

/* Sets a key on every channel's table, or on one channel's table when channel >= 0. */
FAKE_EXPORT void FakeMts_SetFrequency (int channel, int note, double hz)
{
    ensureInitialised();

    if (! isNote (note))
        return;

    if (isChannel (channel))
    {
        channelTables[channel][note] = hz;
        return;
    }

    table[note] = hz;

    for (int c = 0; c < numChannels; ++c)
        channelTables[c][note] = hz;
}

FAKE_EXPORT void FakeMts_SetFiltered (int channel, int note, bool isFiltered)
{
    ensureInitialised();

    if (! isNote (note))
        return;

    if (isChannel (channel))
    {
        channelFiltered[channel][note] = isFiltered;
        return;
    }

    filtered[note] = isFiltered;

    for (int c = 0; c < numChannels; ++c)
        channelFiltered[c][note] = isFiltered;
}

FAKE_EXPORT void FakeMts_SetChannelTuning (int channel, bool useOwnTable)
{
    ensureInitialised();

    if (isChannel (channel))
        channelTuning[channel] = useOwnTable;
}

/* The client functions. */
FAKE_EXPORT bool MTS_HasMaster (void)
{
    ensureInitialised();
    return connected;
}

FAKE_EXPORT bool MTS_ShouldFilterNote (char note)
{
    ensureInitialised();
    return connected && filtered[note & 0x7f];
}

FAKE_EXPORT const double* MTS_GetTuningTable (void)
{
    ensureInitialised();
    return table;
}

#ifndef FAKE_MTS_MINIMAL
FAKE_EXPORT void MTS_RegisterClient (void)
{
    ensureInitialised();
    ++registeredClients;
    ++registrations;
}

FAKE_EXPORT void MTS_DeregisterClient (void)
{
    --registeredClients;
}

FAKE_EXPORT bool MTS_ShouldFilterNoteMultiChannel (char note, char channel)
{
    ensureInitialised();
    return connected && isChannel (channel) && channelFiltered[(int) channel][note & 0x7f];
}

FAKE_EXPORT const double* MTS_GetMultiChannelTuningTable (char channel)
{
    ensureInitialised();
    return isChannel (channel) ? channelTables[(int) channel] : table;
}

FAKE_EXPORT bool MTS_UseMultiChannelTuning (char channel)
{
    ensureInitialised();
    return isChannel (channel) && channelTuning[(int) channel];
}
#endif
