#pragma once

#include <juce_core/juce_core.h>

namespace vl
{
/** The two-letter (ISO 639) language of a POSIX locale name: "de_DE.UTF-8" gives "de".
    "C", "POSIX", an empty name and anything that names no language give "en", the language
    a system that cannot report one counts as. */
juce::String languageOfLocale (const juce::String& localeName);

/** The user's language: that of the locale their messages are shown in (the first of the
    environment's LC_ALL, LC_MESSAGES and LANG that is set; on Windows the user's default
    locale, see system::userLocaleName). The framework's own answer on
    Linux is the language's English name, not its code. */
juce::String userLanguage();

/** True when the user's language is exactly "en". The browser and its windows draw their
    texts smaller for other languages, whose words tend to be longer. */
bool isEnglishUserLanguage();
} // namespace vl
