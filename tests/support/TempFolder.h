#pragma once

#include "tests/support/TempHome.h"

#include <juce_core/juce_core.h>

namespace ombrex::test
{
/** makeTempFolder as a file. */
inline juce::File freshFolder (const char* hint) { return juce::File (juce::String (makeTempFolder (hint))); }

/** The names of a folder's own entries (hidden ones too, links as themselves), sorted. */
inline juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                   juce::File::FollowSymlinks::no))
        names.add (file.getFileName());

    names.sort (false);
    return names;
}
} // namespace ombrex::test
