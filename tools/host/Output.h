#pragma once

#include <cstdint>
#include <string>

namespace ombrex::host
{
/** The host prints one record per line: a kind word, then key=value fields. Texts are
    quoted with backslash escapes for quotes, backslashes and control characters, so
    a test can read the fields back. */
std::string quote (const std::string& text);

/** A number as the shortest text that reads back as the same double. */
std::string number (double value);

/** The CLAP parameter flags as words joined by commas ("stepped,automatable"). */
std::string paramFlagsText (uint32_t flags);

/** Prints a record line to standard output. */
void printRecord (const std::string& line);

/** Prints "ombrex-host: error: ..." to standard error. Returns the failure exit status 1. */
int fail (const std::string& message);
} // namespace ombrex::host
