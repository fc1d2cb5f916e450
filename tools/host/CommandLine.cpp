/*
 * Parses the host's arguments. The first argument picks a command, the second is the plug-in path,
 * and the rest are option and value pairs. Each option is looked up in its command's table of
 * setters, and each setter checks its value, writes it into Options and returns an error text that
 * is empty on success. Parsing stops at the first error, which ParsedCommandLine carries back.
 * renderLength and usageText work from the same options.
 */
#include "tools/host/CommandLine.h"

#include "tools/host/DemoPhrase.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace ombrex::host
{
namespace
{
// Accepts only a whole base-10 integer within lo..hi. For example, "12x" fails because end points
// at 'x', and an out-of-range long fails the bounds check. out is written only on success.
bool toInt (const std::string& text, int lo, int hi, int& out)
{
    char* end = nullptr;
    const long v = std::strtol (text.c_str(), &end, 10);
    // The emptiness check is needed because strtol on "" returns 0 with end at the terminator,
    // which would otherwise pass whenever lo <= 0.
    if (text.empty() || *end != '\0' || v < lo || v > hi)
        return false;
    out = int (v);
    return true;
}

// Accepts a finite number in (0, hi]. Zero, negatives, "inf", "nan" and trailing text fail, so
// "48000" passes for --rate but "48k" does not. out is written only on success.
bool toPositive (const std::string& text, double hi, double& out)
{
    char* end = nullptr;
    const double v = std::strtod (text.c_str(), &end);
    if (text.empty() || *end != '\0' || ! std::isfinite (v) || v <= 0.0 || v > hi)
        return false;
    out = v;
    return true;
}

using Setter = std::function<std::string (Options&, const std::string&)>;

// Builds the error text that the setters share, so bad("--rate", "abc", "not a sample rate") gives
// "--rate 'abc': not a sample rate".
std::string bad (const std::string& option, const std::string& value, const char* what)
{
    return option + " '" + value + "': " + what;
}

// Sets the MIDI flag before parsing so the stored note carries it. The note is kept only when
// parseNote returns no error, and that error text is passed on as the setter's result.
std::string addNote (Options& o, const std::string& text, bool asMidi)
{
    Note n;
    n.asMidi = asMidi;
    const auto error = parseNote (text, n);
    if (error.empty())
        o.notes.push_back (n);
    return error;
}

/** The options each command takes; each setter checks its value. */
const std::map<std::string, Setter>& renderOptions()
{
    // This is a function-local static, built once on the first call, so every later call returns
    // the same table.
    static const std::map<std::string, Setter> table {
        { "--out", [] (Options& o, const std::string& v) { o.outPath = v; return std::string(); } },
        { "--rate", [] (Options& o, const std::string& v) {
              // toPositive writes o.sampleRate only on success, so a rejected value leaves the
              // previous value in place.
              return toPositive (v, 1.0e6, o.sampleRate) ? std::string() : bad ("--rate", v, "not a sample rate");
          } },
        { "--block", [] (Options& o, const std::string& v) {
              // 1 << 20 caps the block at 1048576 frames.
              return toInt (v, 1, 1 << 20, o.blockSize) ? std::string() : bad ("--block", v, "not a block size");
          } },
        { "--seconds", [] (Options& o, const std::string& v) {
              return toPositive (v, 3600.0, o.seconds) ? std::string() : bad ("--seconds", v, "not a length");
          } },
        { "--channels", [] (Options& o, const std::string& v) {
              // Zero passes this range, unlike the other counts in this table.
              return toInt (v, 0, 64, o.channels) ? std::string() : bad ("--channels", v, "not a channel count");
          } },
        { "--format", [] (Options& o, const std::string& v) {
              // Only these two exact, case-sensitive names are accepted.
              if (v == "float32")
                  o.format = WavFormat::float32;
              else if (v == "pcm24")
                  o.format = WavFormat::pcm24;
              else
                  return bad ("--format", v, "use float32 or pcm24");
              return std::string();
          } },
        { "--note", [] (Options& o, const std::string& v) { return addNote (o, v, false); } },
        { "--midi-note", [] (Options& o, const std::string& v) { return addNote (o, v, true); } },
        { "--param", [] (Options& o, const std::string& v) {
              // --param is repeatable: each valid change is appended in argument order.
              ParameterChange p;
              const auto e = parseParameterChange (v, p);
              if (e.empty())
                  o.params.push_back (p);
              return e;
          } },
        { "--phrase", [] (Options& o, const std::string& v) {
              // appendPhrase adds the phrase's notes to o.notes after any notes given earlier on
              // the command line.
              if (! appendPhrase (v, o.notes))
                  return bad ("--phrase", v, "unknown phrase (try demo)");
              return std::string();
          } },
        { "--instances", [] (Options& o, const std::string& v) {
              // Render allows 1 to 1000 instances, while the gui table caps the count at 16.
              return toInt (v, 1, 1000, o.instances) ? std::string() : bad ("--instances", v, "not a count");
          } },
        { "--preset", [] (Options& o, const std::string& v) { o.preset = v; return std::string(); } },
        { "--state-in", [] (Options& o, const std::string& v) { o.stateIn = v; return std::string(); } },
        { "--state-out", [] (Options& o, const std::string& v) { o.stateOut = v; return std::string(); } },
    };
    return table;
}

const std::map<std::string, Setter>& stateOptions()
{
    // --load and --save fill the same stateIn and stateOut fields that render's --state-in and
    // --state-out use.
    static const std::map<std::string, Setter> table {
        { "--preset", [] (Options& o, const std::string& v) { o.preset = v; return std::string(); } },
        { "--load", [] (Options& o, const std::string& v) { o.stateIn = v; return std::string(); } },
        { "--save", [] (Options& o, const std::string& v) { o.stateOut = v; return std::string(); } },
        { "--text", [] (Options& o, const std::string& v) {
              // The value splits at the first '=', so the text may itself hold '='. For example,
              // "Cutoff=a=b" gives name Cutoff and text "a=b". "=x" and "Cutoff" fail, while
              // "Cutoff=" is kept with an empty text.
              const auto equals = v.find ('=');
              if (equals == std::string::npos || equals == 0)
                  return bad ("--text", v, "use NAME=TEXT");
              o.typedTexts.push_back ({ v.substr (0, equals), v.substr (equals + 1) });
              return std::string();
          } },
    };
    return table;
}

// Reads WxH with a lowercase x, each side 1 to 32768. For example, "1200x554" gives 1200 and 554,
// while "12x3x4" fails because the height part is "3x4". Both outputs are written only when both
// sides pass.
bool toSize (const std::string& text, uint32_t& width, uint32_t& height)
{
    const auto x = text.find ('x');
    int w = 0, h = 0;
    if (x == std::string::npos || ! toInt (text.substr (0, x), 1, 1 << 15, w)
        || ! toInt (text.substr (x + 1), 1, 1 << 15, h))
        return false;
    width = uint32_t (w);
    height = uint32_t (h);
    return true;
}

// Reads "A,B" as two integers in -32768..32768, split at the first comma. dx may already be
// written when dy fails, so callers drop the step when this returns false.
bool toOffset (const std::string& text, int& dx, int& dy)
{
    const auto comma = text.find (',');
    return comma != std::string::npos && toInt (text.substr (0, comma), -(1 << 15), 1 << 15, dx)
           && toInt (text.substr (comma + 1), -(1 << 15), 1 << 15, dy);
}

// Only the two exact words pass, and out becomes true for the first.
bool toYesNo (const std::string& text, const char* yes, const char* no, bool& out)
{
    if (text != yes && text != no)
        return false;
    out = text == yes;
    return true;
}

// Points must be non-negative, unlike drag offsets. "600,300" appends a step at x 600 and y 300,
// while "-1,5" is rejected.
std::string addClick (Options& o, const char* option, const std::string& v, Options::GuiStep::Kind kind)
{
    Options::GuiStep step;
    step.kind = kind;
    if (! toOffset (v, step.x, step.y) || step.x < 0 || step.y < 0)
        return bad (option, v, "not a point in the editor like 600,300");
    o.guiSteps.push_back (step);
    return std::string();
}

const std::map<std::string, Setter>& guiOptions()
{
    using Step = Options::GuiStep;
    // Each step option appends to o.guiSteps in argument order, so repeated options keep their
    // order. --seconds, --opens and the yes/no options set plain fields instead.
    static const std::map<std::string, Setter> table {
        { "--size", [] (Options& o, const std::string& v) {
              // Unlike the other step setters, this one sets no kind, so the step keeps GuiStep's
              // default kind.
              Step step;
              if (! toSize (v, step.width, step.height))
                  return bad ("--size", v, "not a size like 1200x554");
              o.guiSteps.push_back (step);
              return std::string();
          } },
        { "--png", [] (Options& o, const std::string& v) {
              Step step;
              step.kind = Step::Kind::png;
              step.path = v;
              o.guiSteps.push_back (step);
              return std::string();
          } },
        { "--drag", [] (Options& o, const std::string& v) {
              Step step;
              step.kind = Step::Kind::drag;
              if (! toOffset (v, step.dx, step.dy))
                  return bad ("--drag", v, "not an offset like -300,-100");
              o.guiSteps.push_back (step);
              return std::string();
          } },
        { "--drag-at", [] (Options& o, const std::string& v) {
              Step step;
              step.kind = Step::Kind::drag;
              step.fromPoint = true;
              // middle is the second comma, searched for from one past the first. In
              // "1100,120,0,-20" the first comma is at 4 and middle is at 8, giving the point
              // "1100,120" and the offset "0,-20". With no comma at all, npos + 1 wraps to 0, the
              // search finds nothing and the value is rejected.
              const auto middle = v.find (',', v.find (',') + 1);
              if (middle == std::string::npos || ! toOffset (v.substr (0, middle), step.x, step.y)
                  || ! toOffset (v.substr (middle + 1), step.dx, step.dy) || step.x < 0 || step.y < 0)
                  return bad ("--drag-at", v, "not a point and an offset like 1100,120,0,-20");
              o.guiSteps.push_back (step);
              return std::string();
          } },
        { "--values", [] (Options& o, const std::string& v) {
              Step step;
              step.kind = Step::Kind::values;
              o.guiSteps.push_back (step);
              return v == "all" ? std::string() : bad ("--values", v, "use all");
          } },
        { "--click", [] (Options& o, const std::string& v) { return addClick (o, "--click", v, Step::Kind::click); } },
        { "--double-click", [] (Options& o, const std::string& v) {
              return addClick (o, "--double-click", v, Step::Kind::doubleClick);
          } },
        { "--key", [] (Options& o, const std::string& v) {
              // Only ASCII letters, digits and '_' pass, so "Escape" or "a" is kept in path, while
              // "" or "Shift+a" is rejected.
              if (v.empty()
                  || v.find_first_not_of ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_")
                         != std::string::npos)
                  return bad ("--key", v, "not an X key name like Escape or Return");
              Step step;
              step.kind = Step::Kind::key;
              step.path = v;
              o.guiSteps.push_back (step);
              return std::string();
          } },
        { "--seconds", [] (Options& o, const std::string& v) {
              // In the gui table, --seconds sets guiSeconds, capped at 600, not the render length
              // in seconds.
              return toPositive (v, 600.0, o.guiSeconds) ? std::string() : bad ("--seconds", v, "not a length");
          } },
        { "--opens", [] (Options& o, const std::string& v) {
              return toInt (v, 1, 100, o.opens) ? std::string() : bad ("--opens", v, "not a count");
          } },
        { "--instances", [] (Options& o, const std::string& v) {
              return toInt (v, 1, 16, o.instances) ? std::string() : bad ("--instances", v, "not a count");
          } },
        { "--resize-requests", [] (Options& o, const std::string& v) {
              // "accept" sets acceptResize to true and "refuse" sets it to false.
              return toYesNo (v, "accept", "refuse", o.acceptResize) ? std::string()
                                                                      : bad ("--resize-requests", v, "use accept or refuse");
          } },
        { "--host-loop", [] (Options& o, const std::string& v) {
              return toYesNo (v, "yes", "no", o.hostLoop) ? std::string() : bad ("--host-loop", v, "use yes or no");
          } },
        { "--desktop-atoms", [] (Options& o, const std::string& v) {
              return toYesNo (v, "yes", "no", o.desktopAtoms) ? std::string() : bad ("--desktop-atoms", v, "use yes or no");
          } },
    };
    return table;
}

const std::map<std::string, Setter>& raceOptions()
{
    // Copies the gui table's --host-loop and --desktop-atoms setters through at, which also builds
    // guiOptions' static table first. This table's --seconds writes o.seconds with render's 3600
    // cap.
    static const std::map<std::string, Setter> table {
        { "--seconds", [] (Options& o, const std::string& v) {
              return toPositive (v, 3600.0, o.seconds) ? std::string() : bad ("--seconds", v, "not a length");
          } },
        { "--host-loop", guiOptions().at ("--host-loop") },
        { "--desktop-atoms", guiOptions().at ("--desktop-atoms") },
    };
    return table;
}

const std::map<std::string, Setter>& noOptions()
{
    // This empty table serves info and index. Every option there is refused, except --id for info.
    static const std::map<std::string, Setter> table;
    return table;
}

// --id is handled outside the tables because every command but index takes it, and any string is
// accepted as the id.
std::string setPluginId (Options& o, const std::string& v)
{
    o.pluginId = v;
    return {};
}
} // namespace

// Returns the options together with an error text. On the first failure the options keep whatever
// the earlier arguments had already set.
ParsedCommandLine parseCommandLine (const std::vector<std::string>& args)
{
    ParsedCommandLine result;
    Options& o = result.options;
    // Both a command and a plug-in path are needed. With a single argument, the message names the
    // missing path.
    if (args.size() < 2)
    {
        result.error = args.empty() ? "no command given" : "no plug-in path given";
        return result;
    }

    // Each command maps to its Options::Command and to a function that returns its setter table.
    static const std::map<std::string, std::pair<Options::Command, const std::map<std::string, Setter>& (*)()>>
        commands { { "info", { Options::Command::info, &noOptions } },
                   { "render", { Options::Command::render, &renderOptions } },
                   { "state", { Options::Command::state, &stateOptions } },
                   { "index", { Options::Command::index, &noOptions } },
                   { "gui", { Options::Command::gui, &guiOptions } },
                   { "race", { Options::Command::race, &raceOptions } } };
    const auto command = commands.find (args[0]);
    if (command == commands.end())
    {
        result.error = "unknown command '" + args[0] + "'";
        return result;
    }
    o.command = command->second.first;
    o.pluginPath = args[1];

    const auto& table = command->second.second();
    // Options come in pairs from index 2, so [render, p.clap, --out, a.wav, --rate, 44100] sets
    // outPath and then sampleRate. A final option with no value is caught below.
    for (size_t i = 2; i < args.size(); i += 2)
    {
        const auto found = table.find (args[i]);
        // index is the one command that does not take --id.
        const bool takesId = o.command != Options::Command::index && args[i] == "--id";
        if (found == table.end() && ! takesId)
        {
            result.error = "'" + args[i] + "' is not an option of " + args[0];
            return result;
        }
        if (i + 1 >= args.size())
        {
            result.error = args[i] + " needs a value";
            return result;
        }
        // Each setter's result becomes the error directly, so an empty string lets the loop go on.
        result.error = takesId ? setPluginId (o, args[i + 1]) : found->second (o, args[i + 1]);
        if (! result.error.empty())
            return result;
    }

    // --out is render's one required option. It is checked after all pairs, so its position among
    // them does not matter.
    if (o.command == Options::Command::render && o.outPath.empty())
        result.error = "render needs --out FILE.wav";
    return result;
}

// A positive --seconds wins. Otherwise the length is one second past lastNoteTime of the notes, so
// a last note time of 3.0 gives 4.0.
double renderLength (const Options& options)
{
    return options.seconds > 0.0 ? options.seconds : lastNoteTime (options.notes) + 1.0;
}

const char* usageText()
{
    // A raw string literal, so the quotes and $ inside need no escaping.
    return R"(usage: ombrex-host <command> <plugin.clap> [options]

A small CLAP host for checking and listening to a plug-in.

  Every command but index takes --id ID to pick a plug-in other than the factory's first.

  info <plugin.clap>
      Factories, plug-in descriptors, audio and note ports, parameters (with their
      texts at minimum, default and maximum, and the value each text reads back as)
      and remote-control pages.

  render <plugin.clap> --out FILE.wav [options]
      Runs the whole life cycle of an instance and writes what it plays.
      --rate HZ            sample rate (48000)
      --block N            frames per process call (512)
      --seconds S          length (the last note's end plus one second)
      --channels N         channels given to the main output (its own count)
      --format F           float32 or pcm24 (float32)
      --note NOTE          a CLAP note, e.g. "t=0.0,key=69,vel=0.8,dur=1.0,ch=0";
                           without dur the note is held
      --midi-note NOTE     the same, sent as MIDI note-on and note-off
      --param CHANGE       a parameter change, e.g. "t=0.5,id=Cutoff,value=500";
                           id is the parameter's name or its CLAP id
      --phrase demo        a built-in phrase of about four seconds
      --preset P           load a preset file through the plug-in's preset loading; P is
                           a path, or a name like Factory/LEAD/Blipvert under
                           $XDG_DATA_HOME/Velloran/Ombrex/Presets
      --state-in FILE      restore a saved plug-in state (after the preset)
      --state-out FILE     save the plug-in state after playing
      --instances N        repeat the life cycle N times, one instance after the other
      Repeatable: --note, --midi-note, --param.

  state <plugin.clap> [--preset P] [--load FILE] [--save FILE] [--text NAME=TEXT]
      Applies a preset and then a saved state, prints every parameter's value and
      text, and saves the state. Each --text (repeatable) asks the plug-in what value
      the text is for the parameter NAME; "?" when it answers that the text is none.

  index <plugin.clap>
      Acts as a preset indexer: lists the preset providers, their file types and
      locations, and the metadata of every preset file found there.

  gui <plugin.clap> [options]
      Opens the editor in an X11 window of this host (DISPLAY; run under xvfb-run when
      there is no display), runs the host's loop (timers and file descriptors), then
      does the steps in the order given, and closes it again.
      --size WxH           ask for a size (adjust_size, then set_size and the window)
      --png FILE           write what the window shows as a PNG picture
      --drag DX,DY         drag the editor's resize corner by this many pixels
      --drag-at X,Y,DX,DY  press the left mouse button at this point of the editor, move
                           by DX,DY in ten steps and release (0,0 presses and releases)
      --click X,Y          click the left mouse button at this point of the editor
      --double-click X,Y   click it twice there, a tenth of a second apart
      --key NAME           press and release a key (its X name: Escape, Return, a, ...)
                           on the window that has the keyboard focus
      --values all         print every parameter's value and text ("value" records)
      --seconds S          how long the loop runs after opening and after each step (0.5)
      --opens N            open and close the window N times (1)
      --instances N        open that many instances' windows at once; the steps go to
                           the first (1)
      --resize-requests R  accept or refuse the editor's own resize requests (accept)
      --host-loop L        yes: offer timer and fd support; no: offer neither (yes)
      --desktop-atoms A    yes: make the window manager's atoms first, as a desktop has
                           them; no: leave the X server as bare as it is (yes)
      Repeatable, in order: --size, --png, --drag, --drag-at, --click, --double-click, --key,
      --values.

  race <plugin.clap> [--seconds S] [--host-loop L] [--desktop-atoms A]
      Drives one instance from three threads at once for S seconds (20), as a busy
      DAW does: an audio thread processes notes and parameter changes; the main thread
      turns the host's loop, saves and loads the state, loads presets and opens, clicks
      in and closes the editor (DISPLAY); a third thread, held up for long stretches,
      creates instances and asks the factories and the instances what any thread may
      ask; the main thread initialises and destroys its instances with the host's loop,
      the third thread itself without it. Meant for builds with ThreadSanitizer.

Exit status: 0 on success, 1 when the plug-in or a file fails, 2 on a usage error.
)";
}
} // namespace ombrex::host
