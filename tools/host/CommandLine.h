#pragma once

#include "tools/host/EventSchedule.h"
#include "tools/host/WavFormat.h"

#include <string>
#include <utility>
#include <vector>

namespace ombrex::host
{
/** Everything one run of the test host was asked to do, as parsed from its arguments. */
struct Options
{
    enum class Command { info, render, state, index, gui, race };
    Command command = Command::info;
    std::string pluginPath;
    std::string pluginId; // empty: the factory's first plug-in

    // render
    std::string outPath;
    double sampleRate = 48000.0;
    int blockSize = 512;
    double seconds = -1.0; // negative: the last note's end plus a tail
    int channels = -1; // the main output's own channel count
    WavFormat format = WavFormat::float32;
    std::vector<Note> notes;
    std::vector<ParameterChange> params;
    int instances = 1;

    // state: (parameter name, text) pairs to read back through text_to_value
    std::vector<std::pair<std::string, std::string>> typedTexts;

    // render and state
    std::string preset;
    std::string stateIn;
    std::string stateOut;

    // gui: what to do with the first instance's open window, in order
    struct GuiStep
    {
        enum class Kind { size, png, drag, click, doubleClick, key, values };
        Kind kind = Kind::size;
        uint32_t width = 0, height = 0; // size
        int dx = 0, dy = 0;             // drag
        int x = 0, y = 0;               // click and doubleClick, and a drag from a point, in the editor
        bool fromPoint = false;         // drag: from (x, y), else from the resize corner
        std::string path;               // png; the key's X keysym name (Escape, Return, a)
    };
    std::vector<GuiStep> guiSteps;
    double guiSeconds = 0.5; // the host's loop runs this long after opening and after each step
    int opens = 1;
    bool acceptResize = true;
    bool hostLoop = true;
    bool desktopAtoms = true; // make the window manager's atoms before any editor opens
};

/** Parses the arguments after the program name. On failure `error` says why and the
    options are not to be used. */
struct ParsedCommandLine
{
    Options options;
    std::string error;
};
ParsedCommandLine parseCommandLine (const std::vector<std::string>& args);

/** The text printed when the host is run without arguments or with bad ones. */
const char* usageText();

/** How long a render lasts: the requested length, or the notes' end plus one second. */
double renderLength (const Options& options);
} // namespace ombrex::host
