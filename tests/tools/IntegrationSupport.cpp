/*
 * Helpers for the integration tests: they build shell commands from quoted words, run the test
 * host, a Python probe or any command, and parse what the host prints. runBounded runs a command
 * under a time limit and an address-space limit and records its output, exit status, time and peak
 * memory. Output lines become Records through parseRecords and recordsOf, and rendered WAV files
 * become float channels through readWav. The measuring functions (rms, peak, strongestFrequency,
 * brightness, keyLevels) work on one channel between sample indices, clamping the end to the
 * channel's length.
 */
#include "tests/tools/IntegrationSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ombrex::test
{
// Wraps the word in single quotes, where the shell takes every character literally; each single
// quote inside becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s' and an empty
// word becomes ''.
std::string shellQuote (const std::string& word)
{
    std::string out = "'";
    for (const char c : word)
        out += c == '\'' ? std::string ("'\\''") : std::string (1, c);
    return out + "'";
}

namespace
{
// Puts a space before every quoted word so the result can follow a quoted program path directly;
// an empty list adds nothing.
std::string joinQuoted (const std::vector<std::string>& args)
{
    std::string out;
    for (const auto& a : args)
        out += " " + shellQuote (a);
    return out;
}
} // namespace

std::string ombrexPath()
{
    return OMBREX_PLUGIN_PATH;
}

std::string hostPath()
{
#ifdef OMBREX_HOST_PATH
    return OMBREX_HOST_PATH;
#else
    // A name no program has, so a command built with it fails when run and the build itself still
    // succeeds.
    return "ombrex-host-was-not-built";
#endif
}

std::string testSinePath()
{
    const std::string host = hostPath();
    // Keeps the host's folder with its trailing slash; with no slash, rfind gives npos, npos + 1
    // wraps to 0, and the fixture path stays relative.
    return host.substr (0, host.rfind ('/') + 1) + "fixtures/ombrex_test_sine.clap";
}

std::string testEditorPath()
{
    const std::string host = hostPath();
    return host.substr (0, host.rfind ('/') + 1) + "fixtures/ombrex_test_editor.clap";
}

CommandResult runHost (const std::vector<std::string>& args)
{
    return runCommand (shellQuote (hostPath()) + joinQuoted (args));
}

bool clapProbeAvailable()
{
    return std::filesystem::is_regular_file (OMBREX_CLAP_PROBE);
}

std::string clapProbeMissing()
{
    return std::string ("the independent CLAP host is not there (") + OMBREX_CLAP_PROBE
           + "); a plain clone of the project has no ../shared, CI has it";
}

CommandResult runProbe (const std::vector<std::string>& args)
{
    return runCommand (std::string (OMBREX_FOREIGN_HOST_ENV) + " " + shellQuote (OMBREX_PYTHON) + " "
                       + shellQuote (OMBREX_CLAP_PROBE) + joinQuoted (args));
}

CommandResult runProbeScript (const std::string& script, const std::vector<std::string>& args)
{
    // The probe's folder, put on PYTHONPATH so the test script can import modules that sit beside
    // the probe.
    const std::string probeFolder = std::string (OMBREX_CLAP_PROBE).substr (0, std::string (OMBREX_CLAP_PROBE).rfind ('/'));
    return runCommand (std::string (OMBREX_FOREIGN_HOST_ENV) + " PYTHONPATH=" + shellQuote (probeFolder) + " "
                       + shellQuote (OMBREX_PYTHON) + " "
                       + shellQuote (std::string (OMBREX_SOURCE_DIR) + "/tests/tools/" + script) + joinQuoted (args));
}

// Output, time and peak memory come back together even when the command hangs. If pipe or fork
// fails, the run comes back unfilled, without running anything.
BoundedRun runBounded (const std::string& command, double secondsLimit, [[maybe_unused]] long addressSpaceLimitMb)
{
    BoundedRun run;
    int output[2];
    if (pipe (output) != 0)
        return run;

    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0)
    {
        setpgid (0, 0); // its own group, so that a kill reaches everything it started
#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
        // Megabytes to bytes: 4096 << 20 is 4294967296. The limit is skipped under
        // AddressSanitizer and ThreadSanitizer, whose shadow memory reserves far more address
        // space.
        const rlimit limit { rlim_t (addressSpaceLimitMb) << 20, rlim_t (addressSpaceLimitMb) << 20 };
        setrlimit (RLIMIT_AS, &limit);
#endif
        dup2 (output[1], 1);
        dup2 (output[1], 2);
        close (output[0]);
        close (output[1]);
        // exec makes the shell replace itself, so the exit status and a signal belong to the
        // command. If execl fails, the child leaves with 127 through _exit, which does not flush
        // stdio buffers copied from the parent.
        execl ("/bin/sh", "sh", "-c", ("exec " + command).c_str(), (char*) nullptr);
        _exit (127);
    }
    // The parent must close its write end, or read would never see end of file while the parent
    // itself still held a writer.
    close (output[1]);
    if (child < 0)
    {
        close (output[0]);
        return run;
    }

    const auto deadline = started + std::chrono::duration<double> (secondsLimit);
    char buffer[4096];
    for (;;)
    {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        // The deadline counts from before the fork, so setup time is part of the limit; on expiry
        // the negative pid sends SIGKILL to the whole group.
        if (left.count() <= 0)
        {
            run.timedOut = true;
            kill (-child, SIGKILL);
            break;
        }
        pollfd readable { output[0], POLLIN, 0 };
        // The wait is the milliseconds left; a timeout or an error loops back to the deadline
        // check.
        if (poll (&readable, 1, int (left.count())) <= 0)
            continue;
        const auto got = read (output[0], buffer, sizeof buffer);
        // Zero means every writer has closed, normally because the command has exited; an error
        // also ends the reading.
        if (got <= 0)
            break;
        run.result.output.append (buffer, size_t (got));
    }
    close (output[0]);

    int status = 0;
    rusage usage {};
    wait4 (child, &status, 0, &usage);
    run.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    // On Linux ru_maxrss is in kilobytes.
    run.peakResidentKb = usage.ru_maxrss;
    run.killedBySignal = WIFSIGNALED (status);
    // A run killed by a signal has no exit code and reports -1.
    run.result.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    return run;
}

// With hostileInput set, the host may print "host misuse"; every other complaint still fails the
// run.
void expectCleanRun (const CommandResult& r, bool hostileInput)
{
    EXPECT_EQ (r.exitCode, 0) << r.output;
    for (const char* complaint : { "misbehaving", "warning", "runtime error", "AddressSanitizer", "ThreadSanitizer" })
        EXPECT_EQ (r.output.find (complaint), std::string::npos) << r.output;
    if (! hostileInput)
    {
        EXPECT_EQ (r.output.find ("host misuse"), std::string::npos) << r.output;
    }
}

Wav renderWithHost (const std::vector<std::string>& args, const std::string& plugin, bool hostileInput)
{
    // A fresh folder for each render, so a failed run can never leave an older file to be read.
    const std::string out = makeTempFolder ("render") + "/out.wav";
    std::vector<std::string> all { "render", plugin, "--out", out };
    all.insert (all.end(), args.begin(), args.end());
    const auto r = runHost (all);
    expectCleanRun (r, hostileInput);
    // On failure the host's output becomes the Wav's error and the file is not read.
    if (r.exitCode != 0)
    {
        Wav failed;
        failed.error = r.output;
        return failed;
    }
    return readWav (out);
}

std::string presetsFolder()
{
    return tempHome() + "/.local/share/Velloran/Ombrex/Presets";
}

std::string installFactoryContent()
{
    const auto r = runHost ({ "state", ombrexPath() });
    EXPECT_EQ (r.exitCode, 0) << r.output;
    return presetsFolder();
}

void startAtDefaults()
{
    // Without the user default preset, an instance starts at the layout defaults.
    std::filesystem::remove (installFactoryContent() + "/User/Default.vlpreset");
}

std::string Record::text (const std::string& key) const
{
    // A missing key and an empty value both give an empty string.
    const auto it = fields.find (key);
    return it == fields.end() ? std::string() : it->second;
}

double Record::number (const std::string& key) const
{
    const auto it = fields.find (key);
    // NaN for a missing key, an empty value or text after the number: "440 Hz" gives NaN, "1e3"
    // gives 1000.
    if (it == fields.end() || it->second.empty())
        return std::nan ("");
    char* end = nullptr;
    const double v = std::strtod (it->second.c_str(), &end);
    return *end == '\0' ? v : std::nan ("");
}

namespace
{
/** Reads one record line; false when the line is not one. */
bool parseRecord (const std::string& line, Record& record)
{
    // The kind is the text before the first space and may hold only lowercase letters and hyphens,
    // like "text-value"; a line such as "Ombrex: ..." is rejected. A line with no space becomes a
    // record with no fields.
    size_t i = line.find (' ');
    record.kind = line.substr (0, i);
    if (record.kind.empty() || ! std::all_of (record.kind.begin(), record.kind.end(),
                                              [] (char c) { return std::islower ((unsigned char) c) || c == '-'; }))
        return false;
    while (i != std::string::npos && i < line.size())
    {
        while (i < line.size() && line[i] == ' ')
            ++i;
        if (i >= line.size())
            break;
        const size_t eq = line.find ('=', i);
        if (eq == std::string::npos)
            return false;
        const std::string key = line.substr (i, eq - i);
        std::string value;
        i = eq + 1;
        // A quoted value may hold spaces; a backslash keeps the next character, and \n gives a
        // newline. An unclosed quote rejects the whole line.
        if (i < line.size() && line[i] == '"')
        {
            for (++i; i < line.size() && line[i] != '"'; ++i)
            {
                if (line[i] == '\\' && i + 1 < line.size())
                {
                    ++i;
                    value += line[i] == 'n' ? '\n' : line[i];
                }
                else
                    value += line[i];
            }
            if (i >= line.size())
                return false;
            ++i;
        }
        else
        {
            // An unquoted value runs to the next space or the line's end.
            const size_t end = std::min (line.find (' ', i), line.size());
            value = line.substr (i, end - i);
            i = end;
        }
        // A repeated key keeps its last value.
        record.fields[key] = value;
    }
    return true;
}
} // namespace

std::vector<Record> parseRecords (const std::string& output)
{
    std::vector<Record> records;
    size_t start = 0;
    while (start < output.size())
    {
        const size_t end = std::min (output.find ('\n', start), output.size());
        Record r;
        // Lines that are not records, such as free text from the host, are dropped.
        if (parseRecord (output.substr (start, end - start), r))
            records.push_back (r);
        start = end + 1;
    }
    return records;
}

std::vector<Record> recordsOf (const std::string& output, const std::string& kind)
{
    std::vector<Record> out;
    for (auto& r : parseRecords (output))
        if (r.kind == kind)
            out.push_back (r);
    return out;
}

std::vector<std::string> splitList (const std::string& text)
{
    std::vector<std::string> items;
    size_t start = 0;
    // Empty text gives no items; otherwise commas split everything, so "a,,b" gives a, "", b and
    // "a," gives a and "" because the loop also runs at start == size.
    while (start <= text.size() && ! text.empty())
    {
        const size_t end = std::min (text.find (',', start), text.size());
        items.push_back (text.substr (start, end - start));
        start = end + 1;
    }
    return items;
}

Wav readWav (const std::string& path)
{
    Wav wav;
    std::ifstream in (path, std::ios::binary);
    const std::vector<uint8_t> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    // Little-endian readers of 16 and 32 bits at a byte offset.
    auto u16 = [&] (size_t at) { return uint32_t (bytes[at] | bytes[at + 1] << 8); };
    auto u32 = [&] (size_t at) { return u16 (at) | u16 (at + 2) << 16; };
    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
    {
        wav.error = "not a RIFF/WAVE file: " + path;
        return wav;
    }
    uint32_t format = 0, channels = 0, bits = 0;
    // Walks the RIFF chunks after the 12-byte header. A chunk that claims more bytes than the file
    // holds ends the walk with "no audio".
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const uint32_t size = u32 (at + 4);
        const size_t body = at + 8;
        if (body + size > bytes.size())
            break;
        if (std::memcmp (&bytes[at], "fmt ", 4) == 0 && size >= 16)
        {
            format = u16 (body);
            channels = u16 (body + 2);
            wav.sampleRate = int (u32 (body + 4));
            bits = u16 (body + 14);
        }
        else if (std::memcmp (&bytes[at], "data", 4) == 0 && channels > 0)
        {
            const uint32_t width = bits / 8;
            const bool ok = (format == 1 && (bits == 16 || bits == 24)) || (format == 3 && bits == 32);
            if (! ok)
            {
                wav.error = "unsupported sample format";
                return wav;
            }
            // A partial last frame is dropped: 4001 bytes of 16-bit stereo give 1000 frames.
            const size_t frames = size / (width * channels);
            wav.channels.assign (channels, std::vector<float> (frames));
            for (size_t f = 0; f < frames; ++f)
                for (uint32_t c = 0; c < channels; ++c)
                {
                    const size_t p = body + (f * channels + c) * width;
                    float v;
                    // Floats are copied bit for bit. 16-bit divides by 32768. 24-bit shifts three
                    // bytes to the top of an int32 and back to extend the sign: bytes 00 00 80
                    // give -8388608, which is -1.0.
                    if (format == 3)
                    {
                        const uint32_t b = u32 (p);
                        std::memcpy (&v, &b, 4);
                    }
                    else if (bits == 16)
                        v = float (int16_t (u16 (p))) / 32768.0f;
                    else
                        v = float (int32_t ((bytes[p] | bytes[p + 1] << 8 | bytes[p + 2] << 16) << 8) >> 8) / 8388608.0f;
                    wav.channels[c][f] = v;
                }
            return wav;
        }
        // Chunks are padded to an even size, so an odd size skips one more byte.
        at = body + size + (size & 1);
    }
    wav.error = "no audio in " + path;
    return wav;
}

double rms (const std::vector<float>& x, size_t begin, size_t end)
{
    end = std::min (end, x.size());
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += double (x[i]) * x[i];
    // An empty range gives 0 rather than a division by zero.
    return end > begin ? std::sqrt (sum / double (end - begin)) : 0.0;
}

double peak (const std::vector<float>& x, size_t begin, size_t end)
{
    end = std::min (end, x.size());
    double p = 0.0;
    for (size_t i = begin; i < end; ++i)
        p = std::max (p, double (std::fabs (x[i])));
    return p;
}

namespace
{
/** Magnitude of the Hann-windowed DFT of x[begin, end) at frequency f. */
double magnitudeAt (const std::vector<float>& x, size_t begin, size_t end, double sampleRate, double f)
{
    const size_t n = end - begin;
    const double w = 2.0 * M_PI * f / sampleRate;
    double re = 0.0, im = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double hann = 0.5 - 0.5 * std::cos (2.0 * M_PI * double (i) / double (n - 1));
        const double v = x[begin + i] * hann;
        re += v * std::cos (w * double (i));
        im -= v * std::sin (w * double (i));
    }
    return std::hypot (re, im);
}

double keyFrequency (double key)
{
    // Key 69 gives 440 Hz, key 81 gives 880 Hz.
    return 440.0 * std::pow (2.0, (key - 69.0) / 12.0);
}
} // namespace

double strongestFrequency (const std::vector<float>& x, size_t begin, size_t end, double sampleRate, double guess)
{
    end = std::min (end, x.size());
    // k from -50 to 50 gives 101 frequencies, each 2k cents from the guess, spanning a semitone on
    // each side.
    const int steps = 100; // two cents apart
    std::vector<double> grid, power;
    for (int k = -steps / 2; k <= steps / 2; ++k)
    {
        grid.push_back (guess * std::pow (2.0, (2.0 * k) / 1200.0));
        power.push_back (magnitudeAt (x, begin, end, sampleRate, grid.back()));
    }
    const size_t best = size_t (std::max_element (power.begin(), power.end()) - power.begin());
    // At an edge of the grid there is no neighbour to interpolate with, so the grid point itself
    // is returned.
    if (best == 0 || best + 1 == grid.size())
        return grid[best];
    const double a = power[best - 1], b = power[best], c = power[best + 1];
    // A parabola through the peak and its neighbours refines the index: a=1, b=2, c=1.5 gives an
    // offset of about 0.167 of a step toward c.
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    // best - 50 + offset turns the index back into a step count, two cents per step.
    return guess * std::pow (2.0, (2.0 * (double (best) - steps / 2 + offset)) / 1200.0);
}

double brightness (const std::vector<float>& x, size_t begin, size_t end)
{
    end = std::min (end, x.size());
    double diff = 0.0, sum = 0.0;
    for (size_t i = begin + 1; i < end; ++i)
    {
        const double d = double (x[i]) - x[i - 1];
        diff += d * d;
        sum += double (x[i]) * x[i];
    }
    // The square root of difference energy over signal energy; for a sine at f it is about
    // 2·sin(π·f/sampleRate), so higher content reads brighter, and silence gives 0.
    return sum > 0.0 ? std::sqrt (diff / sum) : 0.0;
}

std::vector<double> keyLevels (const std::vector<float>& x, size_t begin, size_t end, double sampleRate,
                               const std::vector<int>& keys)
{
    end = std::min (end, x.size());
    std::vector<double> levels;
    for (const int key : keys)
        levels.push_back (magnitudeAt (x, begin, end, sampleRate, keyFrequency (key)));
    return levels;
}
} // namespace ombrex::test
