/*
 * Formats the host's record fields and prints them: texts are quoted with escapes, numbers get the
 * shortest text that reads back exactly, and parameter flags become words. Records go to standard
 * output and errors to standard error. Before writing its message, fail flushes standard output,
 * so records printed earlier come first when both streams share a destination.
 */
#include "tools/host/Output.h"

#include "platform/clap/abi/ParamsAndState.h"

#include <cstdio>
#include <cstdlib>

namespace ombrex::host
{
std::string quote (const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        // Bytes 0x80 and above are copied unchanged. Only quote, backslash and bytes below 0x20
        // are escaped.
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else if (static_cast<unsigned char> (c) < 0x20)
        {
            char escaped[8];
            std::snprintf (escaped, sizeof escaped, "\\x%02x", unsigned (static_cast<unsigned char> (c)));
            out += escaped;
        }
        else
            out += c;
    }
    return out + "\"";
}

std::string number (double value)
{
    char text[32];
    // The loop tries 6 significant digits, then adds one until strtod returns the same double. For
    // example, 1.0/3 fails at 6 digits and succeeds at 16. If no width matches, the text stays in
    // its 17-digit form.
    for (int digits = 6; digits <= 17; ++digits)
    {
        std::snprintf (text, sizeof text, "%.*g", digits, value);
        if (std::strtod (text, nullptr) == value)
            break;
    }
    return text;
}

std::string paramFlagsText (uint32_t flags)
{
    static const std::pair<uint32_t, const char*> names[] = {
        { CLAP_PARAM_IS_STEPPED, "stepped" },
        { CLAP_PARAM_IS_PERIODIC, "periodic" },
        { CLAP_PARAM_IS_HIDDEN, "hidden" },
        { CLAP_PARAM_IS_READONLY, "readonly" },
        { CLAP_PARAM_IS_BYPASS, "bypass" },
        { CLAP_PARAM_IS_AUTOMATABLE, "automatable" },
        { CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID, "automatable-per-note-id" },
        { CLAP_PARAM_IS_AUTOMATABLE_PER_KEY, "automatable-per-key" },
        { CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL, "automatable-per-channel" },
        { CLAP_PARAM_IS_AUTOMATABLE_PER_PORT, "automatable-per-port" },
        { CLAP_PARAM_IS_MODULATABLE, "modulatable" },
        { CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID, "modulatable-per-note-id" },
        { CLAP_PARAM_IS_MODULATABLE_PER_KEY, "modulatable-per-key" },
        { CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL, "modulatable-per-channel" },
        { CLAP_PARAM_IS_MODULATABLE_PER_PORT, "modulatable-per-port" },
        { CLAP_PARAM_REQUIRES_PROCESS, "requires-process" },
        { CLAP_PARAM_IS_ENUM, "enum" },
    };
    std::string out;
    // Words come in the table's order, not bit order. Bits missing from the table are dropped
    // silently.
    for (const auto& [bit, name] : names)
        if (flags & bit)
            out += (out.empty() ? "" : ",") + std::string (name);
    return out.empty() ? "none" : out;
}

void printRecord (const std::string& line)
{
    std::fputs ((line + "\n").c_str(), stdout);
}

int fail (const std::string& message)
{
    std::fflush (stdout);
    std::fprintf (stderr, "ombrex-host: error: %s\n", message.c_str());
    return 1;
}
} // namespace ombrex::host
