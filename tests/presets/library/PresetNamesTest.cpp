/*
 * Checks the preset-name rules with tables: each row pairs an input with its expected verdict and
 * result, and one loop runs every row through the functions under test. The first test asks
 * isAcceptableName for a yes or no, and makeAcceptableName for a cleaned name, which falls back to
 * a given string when nothing usable is left. The second test builds a presets folder with a User
 * subfolder and a symbolic link that leads out of it. It then asks presetFileForTypedName for a
 * file or a refusal text for each typed name, and finally confirms that the check created nothing
 * on disk.
 */
#include "presets/library/PresetNames.h"
#include "presets/library/PresetWindowTexts.h"
#include "tests/presets/library/LibraryFixtures.h"

#include <gtest/gtest.h>

namespace
{
TEST (PresetNames, AcceptableNamesAndWhatIsMadeOfTheOthers)
{
    // made holds raw UTF-8 and becomes a juce::String only when compared, so non-ASCII
    // expectations stay byte-exact; every acceptable row expects its name back unchanged.
    struct Case { juce::String name; bool acceptable; const char* made; };
    // Cleaning drops leading dots, surrounding spaces and refused characters, keeping what
    // follows. For example, ". .x" becomes "x" and ". ~ .x" keeps "~ .x" with its inner space and
    // dot. A name with nothing left, such as ".." or "<>:\"|?*", yields the fallback.
    const Case cases[] = {
        { "Pack",             true,  "Pack" },
        { "Pack 2.tar",       true,  "Pack 2.tar" },
        { juce::String::fromUTF8 ("Über Bass"), true, "Über Bass" },
        { "",                 false, "Fallback" },
        { " Pack ",           false, "Pack" },
        { ".",                false, "Fallback" },
        { "..",               false, "Fallback" },
        { ". .x",             false, "x" },
        { ".hidden",          false, "hidden" },
        { "~Pack",            true,  "~Pack" },    // a name like any other to the library's paths
        { ". ~ .x",           false, "~ .x" },
        { "Pack~2",           true,  "Pack~2" },
        { "a/b",              false, "ab" },
        { "a\\b",             false, "ab" },
        { "<>:\"|?*",         false, "Fallback" },
        { "tab\there",        false, "tabhere" },
        { juce::String::charToString (0x7f) + "x", false, "x" },
        { "Next" + juce::String::charToString (0x85) + "Line", false, "NextLine" },
        { "Evil" + juce::String::charToString (0x202e) + "txt", false, "Eviltxt" },
        { juce::String::charToString (0xfeff) + "Pack", false, "Pack" },
        { juce::String::charToString (0x200b), false, "Fallback" },
        { juce::String::fromUTF8 ("Caf\xc3\xa9 \xe5\xa4\x9c"), true, "Caf\xc3\xa9 \xe5\xa4\x9c" },
    };

    for (const auto& c : cases)
    {
        // The trace prints the row's name on failure, since every row fails on the same source
        // line inside the loop.
        SCOPED_TRACE (c.name);
        EXPECT_EQ (vl::isAcceptableName (c.name), c.acceptable);
        // Both checks run on every row, so a name judged acceptable must also pass through
        // makeAcceptableName untouched.
        EXPECT_EQ (vl::makeAcceptableName (c.name, "Fallback"), juce::String::fromUTF8 (c.made));
    }
}

TEST (PresetNames, TypedNamesBecomeFilesInsideThePresetsFolderOnly)
{
    using namespace presetWindowText;
    // presets is the root that every accepted file must stay inside; the typed names are resolved
    // relative to folders below it.
    const auto presets = ombrex::test::freshFolder ("typed");
    const auto user = presets.getChildFile ("User");
    ASSERT_TRUE (user.createDirectory().wasOk());

    const auto outside = ombrex::test::freshFolder ("elsewhere");
    // This makes User/Out a link to a folder outside presets, so "Out/Bar" looks inside by its
    // path but resolves outside, and is expected to be refused with nameOutsidePresets.
    ASSERT_TRUE (outside.createSymbolicLink (user.getChildFile ("Out"), true));

    // An accepted name gives the file (relative to the presets folder), a refused one the reason.
    struct Case { juce::String folder; juce::String name; const char* file; const char* refusal; };
    // Accepted names are trimmed around each slash-separated part and always get .vlpreset
    // appended, even when they already end with it. "Foo/../../Bar" is refused for its dot-led
    // part rather than resolved. Depth counts folders below presets, including the chosen one:
    // User plus d1/d2 makes three and passes, while adding d3 gives nameTooDeep.
    const Case cases[] = {
        { "User", "Bar",                 "User/Bar.vlpreset",               nullptr },
        { "User", "  Warm Pad  ",        "User/Warm Pad.vlpreset",          nullptr },
        { "User", "Foo/Bar",             "User/Foo/Bar.vlpreset",           nullptr },
        { "User", " Foo / Bar ",         "User/Foo/Bar.vlpreset",           nullptr },
        { "User", "Foo/Sub/Deep",        "User/Foo/Sub/Deep.vlpreset",      nullptr },
        { "User", "a.b",                 "User/a.b.vlpreset",               nullptr },
        { "User", "Bar.vlpreset",        "User/Bar.vlpreset.vlpreset",      nullptr },
        { "User", juce::String::fromUTF8 ("Über Bass"), "User/Über Bass.vlpreset", nullptr },
        { "",     "Bar",                 "Bar.vlpreset",                    nullptr },   // the presets folder itself
        { "User", "",                    nullptr, nameEmpty },
        { "User", "   ",                 nullptr, nameEmpty },
        { "User", "/Bar",                nullptr, namePartEmpty },
        { "User", "Foo/",                nullptr, namePartEmpty },
        { "User", "Foo//Bar",            nullptr, namePartEmpty },
        { "User", "Foo/ /Bar",           nullptr, namePartEmpty },
        { "User", ".",                   nullptr, nameStartsWithDot },
        { "User", "..",                  nullptr, nameStartsWithDot },
        { "User", "../Bar",              nullptr, nameStartsWithDot },
        { "User", "Foo/../../Bar",       nullptr, nameStartsWithDot },
        { "User", ".hidden",             nullptr, nameStartsWithDot },
        { "User", "Foo/.Bar",            nullptr, nameStartsWithDot },
        { "User", "a\\b",              nullptr, nameHasRefusedCharacter },
        { "User", "a:b",                 nullptr, nameHasRefusedCharacter },
        { "User", "<a>",                 nullptr, nameHasRefusedCharacter },
        { "User", "say \"hi\"",          nullptr, nameHasRefusedCharacter },
        { "User", "a|b",                 nullptr, nameHasRefusedCharacter },
        { "User", "why?",                nullptr, nameHasRefusedCharacter },
        { "User", "a*",                  nullptr, nameHasRefusedCharacter },
        { "User", "tab\there",           nullptr, nameHasRefusedCharacter },
        { "User", "del" + juce::String::charToString (0x7f), nullptr, nameHasRefusedCharacter },
        { "User", "CON",                 nullptr, nameSpecialOnWindows },
        { "User", "Foo/lpt1.x",          nullptr, nameSpecialOnWindows },
        { "User", "Foo./Bar",            nullptr, nameSpecialOnWindows },
        { "User", "Out/Bar",             nullptr, nameOutsidePresets },   // a link that leads out
        { "..",   "Bar",                 nullptr, nameOutsidePresets },   // a folder outside
        // Home folders to the framework's own child-file functions, names here.
        { "User", "~x",                  "User/~x.vlpreset",                nullptr },
        { "User", "~/Bar",               "User/~/Bar.vlpreset",             nullptr },
        { "User", "Foo/~root",           "User/Foo/~root.vlpreset",         nullptr },
        { "User", "a~b",                 "User/a~b.vlpreset",               nullptr },
        // Invisible format characters, the direction controls among them, and C1 controls.
        { "User", "Evil" + juce::String::charToString (0x202e) + "3pm.exe", nullptr, nameHasRefusedCharacter },
        { "User", juce::String::charToString (0x2066) + "Pad" + juce::String::charToString (0x2069), nullptr,
          nameHasRefusedCharacter },
        { "User", "Pad" + juce::String::charToString (0x200b), nullptr, nameHasRefusedCharacter },
        { "User", "Foo" + juce::String::charToString (0x061c) + "/Bar", nullptr, nameHasRefusedCharacter },
        { "User", "Tag" + juce::String::charToString (0xe007f), nullptr, nameHasRefusedCharacter },
        { "User", "Bell" + juce::String::charToString (0x9f), nullptr, nameHasRefusedCharacter },
        { "User", juce::String::charToString (0x2010) + "Dash", "User/\xe2\x80\x90" "Dash.vlpreset", nullptr },
        // The library lists presets up to three folders below the presets folder.
        { "User", "d1/d2/Deep",          "User/d1/d2/Deep.vlpreset",        nullptr },
        { "User", "d1/d2/d3/Deep",       nullptr, nameTooDeep },
        { "",     "a/b/c/Deep",          "a/b/c/Deep.vlpreset",             nullptr },
        { "",     "a/b/c/d/Deep",        nullptr, nameTooDeep },
        { "User/A/B", "Deep",            "User/A/B/Deep.vlpreset",          nullptr },
        { "User/A/B/C", "Deep",          nullptr, nameTooDeep },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("\"" + c.name + "\" in \"" + c.folder + "\"");
        // An empty folder string means the presets folder itself; ".." points at its parent, which
        // must be refused as outside.
        const auto folder = c.folder.isEmpty() ? presets : presets.getChildFile (c.folder);
        // The presets root is passed separately from the target folder, so containment is judged
        // against the root and not against the folder the name is typed into.
        const auto typed = vl::presetFileForTypedName (presets, folder, c.name);

        if (c.file != nullptr)
        {
            EXPECT_EQ (typed.refusal, juce::String());
            // Backslashes become slashes so that the expected paths also match on Windows.
            const auto relative = typed.file.getRelativePathFrom (presets).replaceCharacter ('\\', '/');
            EXPECT_EQ (relative, juce::String::fromUTF8 (c.file));
        }
        else
        {
            // A refused name must leave file default-constructed.
            EXPECT_EQ (typed.file, juce::File());
            EXPECT_EQ (typed.refusal, juce::String (c.refusal));
        }
    }

    // Nothing is made or written by the check.
    EXPECT_EQ (user.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
} // namespace
