#include "presets/UserLanguage.h"
#include "tests/presets/PresetWindowFixtures.h"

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

TEST (UserLanguage, ComesFromTheLocaleOfTheUsersMessages)
{
    using ombrex::test::ScopedUserLocale;
    {
        const ScopedUserLocale german ("de_DE.UTF-8");
        EXPECT_EQ (vl::userLanguage(), "de");
        EXPECT_FALSE (vl::isEnglishUserLanguage());
    }
    {
        const ScopedUserLocale english ("en_AU.UTF-8");
        EXPECT_TRUE (vl::isEnglishUserLanguage());
    }
    {
        const ScopedUserLocale none ("");
        unsetenv ("LC_ALL");
        unsetenv ("LC_MESSAGES");
        setenv ("LANG", "it_IT.UTF-8", 1);
        EXPECT_EQ (vl::userLanguage(), "it");
        setenv ("LC_MESSAGES", "pt_BR.UTF-8", 1);
        EXPECT_EQ (vl::userLanguage(), "pt");
        unsetenv ("LC_MESSAGES");
        unsetenv ("LANG");
        EXPECT_EQ (vl::userLanguage(), "en");
    }
}
} // namespace
