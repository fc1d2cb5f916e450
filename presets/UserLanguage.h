#pragma once

#include <juce_core/juce_core.h>

namespace vl
{
/** Whether the user's language is English, for the browser and its windows, which draw their
    texts a little smaller in other languages. The language is the first of LC_ALL, LC_MESSAGES
    and LANG that is set and not empty (the order in which the C library gives them
    precedence), taken up to its territory, codeset or modifier ("de_AT.UTF-8" is "de"). None
    set, "C" and "POSIX" count as English. Read from the environment only: asking the C
    library would mean calling setlocale, which belongs to the host. */
bool isEnglishLocale (const juce::String& lcAll, const juce::String& lcMessages, const juce::String& lang);

/** isEnglishLocale for this process's environment. */
bool userLanguageIsEnglish();
} // namespace vl
