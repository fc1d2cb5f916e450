#pragma once

#include <juce_core/juce_core.h>

namespace vl
{
/** The folder that a library item dropped onto a folder of the browser moves into, or an
    empty File when the drop moves nothing. A drop moves only an existing file or folder that
    lies strictly inside the presets folder, into an existing folder that is the presets folder
    or lies strictly inside it (links resolved on both sides), and never: onto the folder it
    lies in (parents compared as files), onto itself or into itself, nor the top-level "Factory"
    and "User" folders. */
juce::File dropDestination (const juce::File& presetsFolder, const juce::File& source, const juce::File& target);
} // namespace vl
