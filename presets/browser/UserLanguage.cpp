/*
 * Reduces a locale name to a lower-case two- or three-letter language code, with "en" as the
 * fallback, and answers whether the user's language is English by passing the system's locale name
 * through that reduction.
 */
#include "presets/browser/UserLanguage.h"

#include "platform/system/Desktop.h"

namespace vl
{
juce::String languageOfLocale (const juce::String& localeName)
{
    // Cuts at the first "_", then ".", then "@": "de_DE.UTF-8" gives "de", "sr@latin" gives "sr".
    const auto language = localeName.upToFirstOccurrenceOf ("_", false, false)
                              .upToFirstOccurrenceOf (".", false, false)
                              .upToFirstOccurrenceOf ("@", false, false)
                              .toLowerCase();

    // "C" (one letter) and "POSIX" (five) fail this test and so give "en".
    const auto isCode = (language.length() == 2 || language.length() == 3)
                     && language.containsOnly ("abcdefghijklmnopqrstuvwxyz");

    return isCode ? language : juce::String ("en");
}

juce::String userLanguage()
{
    const auto locale = system::userLocaleName();
    return locale.isNotEmpty() ? languageOfLocale (locale) : juce::String ("en");
}

bool isEnglishUserLanguage()
{
    return userLanguage() == "en";
}
} // namespace vl
