#include "presets/browser/UserLanguage.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace
{
TEST (UserLanguage, TheTwoLetterLanguageOfALocaleName)
{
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

// The browser's labels follow the language of the environment's locale variables, in the C
// library's order; the framework's own answer is never asked.
TEST (UserLanguage, EnglishFromTheEnvironmentOnly)
{
    struct Case { const char *all, *messages, *lang; bool english; };
    const Case cases[] = {
        { "", "", "", true },
        { "", "", "C", true },
        { "", "", "POSIX", true },
        { "", "", "C.UTF-8", true },
        { "", "", "en_GB.UTF-8", true },
        { "", "", "de_DE.UTF-8", false },
        { "", "de_AT", "en_US.UTF-8", false },     // LC_MESSAGES before LANG
        { "en_US.UTF-8", "de_AT", "fr_FR", true }, // LC_ALL before both
    };

    // An empty text leaves the variable unset.
    const auto setOrNot = [] (const char* value) { return *value != 0 ? value : nullptr; };

    for (const auto& c : cases)
    {
        using ombrex::test::ScopedEnvironmentVariable;
        const ScopedEnvironmentVariable all ("LC_ALL", setOrNot (c.all)), messages ("LC_MESSAGES", setOrNot (c.messages)),
                                        lang ("LANG", setOrNot (c.lang));
        EXPECT_EQ (vl::isEnglishUserLanguage(), c.english) << c.all << "|" << c.messages << "|" << c.lang;
    }
}
} // namespace
