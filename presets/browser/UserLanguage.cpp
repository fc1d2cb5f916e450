#include "presets/browser/UserLanguage.h"

#include <cstdlib>

namespace vl
{
juce::String languageOfLocale (const juce::String& localeName)
{
    const auto language = localeName.upToFirstOccurrenceOf ("_", false, false)
                              .upToFirstOccurrenceOf (".", false, false)
                              .upToFirstOccurrenceOf ("@", false, false)
                              .toLowerCase();

    const auto isCode = (language.length() == 2 || language.length() == 3)
                     && language.containsOnly ("abcdefghijklmnopqrstuvwxyz");

    return isCode ? language : juce::String ("en");
}

juce::String userLanguage()
{
    for (const auto* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
        if (const auto* value = std::getenv (variable); value != nullptr && *value != 0)
            return languageOfLocale (juce::String::fromUTF8 (value));

    return "en";
}

bool isEnglishUserLanguage()
{
    return userLanguage() == "en";
}
} // namespace vl
