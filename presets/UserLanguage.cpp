/*
 * Decides from the locale environment variables alone whether the user's language is English.
 */
#include "presets/UserLanguage.h"

#include <cstdlib>

namespace vl
{
bool isEnglishLocale (const juce::String& lcAll, const juce::String& lcMessages, const juce::String& lang)
{
    const auto& locale = lcAll.isNotEmpty() ? lcAll : lcMessages.isNotEmpty() ? lcMessages : lang;
    // Cut at the territory, the codeset and the modifier in turn, so "en_GB.UTF-8@euro" gives
    // "en".
    const auto language = locale.upToFirstOccurrenceOf ("_", false, false)
                                .upToFirstOccurrenceOf (".", false, false)
                                .upToFirstOccurrenceOf ("@", false, false);

    // "C.UTF-8" is the C locale too.
    return language.isEmpty() || language == "C" || language == "POSIX" || language == "en";
}

bool userLanguageIsEnglish()
{
    const auto variable = [] (const char* name)
    {
        const auto* value = std::getenv (name);
        // An unset variable becomes an empty string, which isEnglishLocale passes over to the next
        // variable.
        return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
    };

    return isEnglishLocale (variable ("LC_ALL"), variable ("LC_MESSAGES"), variable ("LANG"));
}
} // namespace vl
