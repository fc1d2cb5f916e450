#pragma once

// Helpers for the integration tests: running the test host and the Python host in their own
// processes, reading the records they print, reading WAV files and measuring audio.

#include "tests/support/TempHome.h"

#include <map>
#include <string>
#include <vector>

namespace ombrex::test
{
/** A word that the shell passes through unchanged. */
std::string shellQuote (const std::string& word);

/** The built plug-in, the test host, and the small sine plug-in and the silent instrument
    with a resizable editor built beside the host. */
std::string ombrexPath();
std::string hostPath();
std::string testSinePath();
std::string testEditorPath();

/** Runs build/tools/ombrex-host with these arguments. */
CommandResult runHost (const std::vector<std::string>& args);

/** Whether the independent Python host (../shared/tools/clap_probe.py) is there: a plain
    clone of the project has no ../shared. */
bool clapProbeAvailable();

/** What a test that needs the Python host says when it skips without it. */
std::string clapProbeMissing();

/** Runs the independent Python host (clap_probe.py) with these arguments. */
CommandResult runProbe (const std::vector<std::string>& args);

/** Runs a Python script of this folder that imports clap_probe.py. */
CommandResult runProbeScript (const std::string& script, const std::vector<std::string>& args);

/** A command run with a time limit and, where the build allows, a limit on its address
    space (builds with AddressSanitizer or ThreadSanitizer reserve more address space than
    any limit would leave; there the peak resident size alone bounds the run). */
struct BoundedRun
{
    CommandResult result;
    bool timedOut = false;      ///< killed at the time limit
    bool killedBySignal = false;
    double seconds = 0.0;       ///< wall-clock time until it ended or was killed
    long peakResidentKb = 0;    ///< the command's largest resident set
};
BoundedRun runBounded (const std::string& command, double secondsLimit, long addressSpaceLimitMb);

/** One line the hosts print: a kind word, then key=value fields (values optionally quoted). */
struct Record
{
    std::string kind;
    std::map<std::string, std::string> fields;

    bool has (const std::string& key) const { return fields.count (key) != 0; }
    std::string text (const std::string& key) const;
    double number (const std::string& key) const; // NaN when missing or not a number
};

/** Every line of the output that reads as a record. */
std::vector<Record> parseRecords (const std::string& output);

/** The records of one kind, in order. */
std::vector<Record> recordsOf (const std::string& output, const std::string& kind);

/** The comma-separated items of a field. */
std::vector<std::string> splitList (const std::string& text);

/** A WAV file: its rate and one vector of samples per channel. Reads 16- and 24-bit PCM and
    32-bit float. Empty `error` on success. */
struct Wav
{
    int sampleRate = 0;
    std::vector<std::vector<float>> channels;
    std::string error;

    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
    size_t frameAt (double seconds) const { return size_t (seconds * sampleRate + 0.5); }
};
Wav readWav (const std::string& path);

/** Checks that a run succeeded and that neither side complained of a broken CLAP rule; with
    hostileInput the plug-in may report the host's misuse that the test causes on purpose. */
void expectCleanRun (const CommandResult& result, bool hostileInput = false);

/** Renders through the test host (`render PLUGIN --out <fresh file> args...`) and reads the
    file back; a failed run gives a Wav whose error holds the host's output. */
Wav renderWithHost (const std::vector<std::string>& args, const std::string& plugin = ombrexPath(),
                    bool hostileInput = false);

/** The presets folder below the test's temporary home. */
std::string presetsFolder();

/** Creates one instance so that the factory content is installed; returns the presets folder. */
std::string installFactoryContent();

/** As installFactoryContent, then removes "User/Default.vlpreset" so that new instances start
    at the parameters' defaults. */
void startAtDefaults();

/** Level measures over samples [begin, end) of one channel. */
double rms (const std::vector<float>& x, size_t begin, size_t end);
double peak (const std::vector<float>& x, size_t begin, size_t end);

/** The frequency of the strongest component within a semitone of `guess`: a Hann-windowed
    DFT on a grid of cents, refined by a parabola through the best three points. */
double strongestFrequency (const std::vector<float>& x, size_t begin, size_t end, double sampleRate, double guess);

/** A brightness figure: the RMS of the first difference over the RMS of the signal. It rises
    with the share of high frequencies (for a sine of frequency f it is about 2 pi f / rate). */
double brightness (const std::vector<float>& x, size_t begin, size_t end);

/** The magnitude of each MIDI key's fundamental in [begin, end) (Hann-windowed DFT). */
std::vector<double> keyLevels (const std::vector<float>& x, size_t begin, size_t end, double sampleRate,
                               const std::vector<int>& keys);
} // namespace ombrex::test
