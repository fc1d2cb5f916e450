/*
 * Checks that languageOfLocale takes the lower-cased language part before any region, encoding or
 * modifier, and answers English otherwise.
 */
#include "presets/UserLanguage.h"

#include <gtest/gtest.h>

namespace
{
TEST (UserLanguage, TheTwoLetterLanguageOfALocaleName)
{
    // A three-letter code such as ast is kept whole. C, POSIX, an empty name and 12_34 all count
    // as English.
    const struct { const char* locale; const char* language; } cases[] {
        { "en_US.UTF-8", "en" },
        { "en_GB", "en" },
        { "de_DE.UTF-8", "de" },
        { "fr_CA.ISO-8859-1", "fr" },
        { "sr_RS@latin", "sr" },
        { "ja", "ja" },
        { "ast_ES.UTF-8", "ast" },
        { "DE_de", "de" },
        { "C", "en" },          // a system that cannot name one counts as English
        { "C.UTF-8", "en" },
        { "POSIX", "en" },
        { "", "en" },
        { "12_34", "en" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (vl::languageOfLocale (c.locale), c.language) << c.locale;
}
} // namespace
