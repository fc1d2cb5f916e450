#include "platform/system/SystemFolders.h"

#include <cstdlib>

#ifndef OMBREX_MTS_LIBRARY
 #define OMBREX_MTS_LIBRARY "/usr/local/lib/libMTS.so"
#endif

namespace vl::system
{
juce::File dataFolder()
{
    // The XDG rule: a relative value is invalid and must be ignored.
    if (const char* xdg = std::getenv ("XDG_DATA_HOME"))
    {
        const auto path = juce::String::fromUTF8 (xdg);

        if (path.startsWithChar ('/'))
            return juce::File (path);
    }

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
}

juce::String tuningMasterLibrary()
{
    return OMBREX_MTS_LIBRARY;
}
} // namespace vl::system
