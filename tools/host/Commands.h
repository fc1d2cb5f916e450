#pragma once

#include "tools/host/CommandLine.h"

namespace ombrex::host
{
/** The sub-commands; each returns the process exit status. */
int runInfo (const Options& options);
int runRender (const Options& options);
int runState (const Options& options);
int runIndex (const Options& options);
int runGui (const Options& options);
int runRace (const Options& options);

/** Prints every parameter's id, name and current value with its text ("value" records). */
class PluginInstance;
bool printParameterValues (const PluginInstance& instance, std::string& error);
} // namespace ombrex::host
