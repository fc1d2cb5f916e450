/*
 * Tests the path helpers that keep preset paths inside a root folder. resolveInsideFolder and
 * childFile map a relative path to a file under the root, or return a default juce::File when they
 * refuse it. normalisedRelativePath gives the cleaned relative form, freeChildFile picks a name
 * not yet taken, and isStrictlyInside checks containment with symbolic links taken into account.
 * Each test works in a fresh temporary root that has a User subfolder.
 */
#include "core/presetfiles/PathSafety.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
juce::File freshRoot (const char* hint)
{
    const juce::File root (juce::String (ombrex::test::makeTempFolder (hint)));
    // User exists so that paths through it, and a link to it, resolve against a real folder.
    root.getChildFile ("User").createDirectory();
    return root;
}

TEST (PathSafety, RelativePathsFromOutside)
{
    const auto root = freshRoot ("paths");

    struct Case { const char* path; const char* expected; }; // expected relative path, or null when refused
    // Backslashes become slashes, "." parts and doubled slashes drop out, and a leading ~ is an
    // ordinary name. Refused: paths that leave the root or end at the root itself (".",
    // "User/.."), absolute, UNC and drive paths, Windows device names with or without an extension
    // (even with a trailing space, as in "prn "), a colon for a data stream, and names ending in a
    // dot or a space ("Mr.", "...").
    const Case cases[] = {
        { "User/Bass.vlpreset",          "User/Bass.vlpreset" },
        { "User\\Sub\\Bass.vlpreset",    "User/Sub/Bass.vlpreset" },
        { "./User//Bass.vlpreset",       "User/Bass.vlpreset" },
        { "New Folder/Deeper/x",         "New Folder/Deeper/x" },
        // Home folders to the framework's own child-file functions, names here.
        { "~Backup.vlpreset",            "~Backup.vlpreset" },
        { "~",                           "~" },
        { "~/x",                         "~/x" },
        { "~root/x",                     "~root/x" },
        { "User/~x.vlpreset",            "User/~x.vlpreset" },
        { "",                            nullptr },
        { ".",                           nullptr },
        { "./",                          nullptr },
        { "..",                          nullptr },
        { "../escape.vlpreset",          nullptr },
        { "User/../../escape",           nullptr },
        { "User/..",                     nullptr },
        { "..\\escape",                  nullptr },
        { "/etc/passwd",                 nullptr },
        { "\\\\server\\share\\x",        nullptr },
        { "C:\\Windows\\x",              nullptr },
        { "c:escape",                    nullptr },
        // Names Windows gives another meaning or cannot keep, on every system.
        { "CON",                         nullptr },
        { "User/nul.vlpreset",           nullptr },
        { "Aux.tar.gz",                  nullptr },
        { "prn /x",                      nullptr },
        { "COM1",                        nullptr },
        { "lpt9.vlpreset",               nullptr },
        { "User/Bass.vlpreset:hidden",   nullptr },
        { "Mr./Bass.vlpreset",           nullptr },
        { "User/Bass.vlpreset ",         nullptr },
        { "...",                         nullptr },
        // Names that merely begin like one are names.
        { "CONSOLE/COM10.vlpreset",      "CONSOLE/COM10.vlpreset" },
        { "COM0/LPT.vlpreset",           "COM0/LPT.vlpreset" },
        { "User/.hidden. x",             "User/.hidden. x" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto result = vl::resolveInsideFolder (root, c.path);

        if (c.expected == nullptr)
        {
            // A refusal is a default-constructed juce::File from both resolveInsideFolder and
            // childFile.
            EXPECT_EQ (result, juce::File());
            EXPECT_EQ (vl::childFile (root, c.path), juce::File());
        }
        else
        {
            // The expected file is built by joining strings under the root rather than through
            // getChildFile, so a leading ~ must stay a plain name.
            EXPECT_EQ (result, juce::File (root.getFullPathName() + "/" + c.expected));
            EXPECT_EQ (vl::normalisedRelativePath (c.path), c.expected);
        }
    }
}

// A path the system could not open is refused before it is tried: on Windows past 259
// characters, here past PATH_MAX bytes.
TEST (PathSafety, APathTooLongForTheSystemIsRefused)
{
    const auto root = freshRoot ("long");
    juce::StringArray names;

    // Fifty names of 99 characters with their separators make a path of about 5000 bytes, past a
    // 4096-byte PATH_MAX.
    for (int i = 0; i < 50; ++i)
        names.add (juce::String::repeatedString ("n", 99));

    EXPECT_EQ (vl::childFile (root, names.joinIntoString ("/")), juce::File());
    // One 99-character folder with a file below it is accepted, so the refusal above comes from
    // the total length and not from any single name.
    EXPECT_NE (vl::childFile (root, names[0] + "/x.vlpreset"), juce::File());
}

// Free names count on from a number the name already has; a dangling link takes its name.
TEST (PathSafety, FreeChildNamesStayInTheFolder)
{
    const auto root = freshRoot ("free");

    for (const auto* taken : { "Pack", "Pack(2)", "Take(7)", "~Old.zip" })
        ASSERT_TRUE (juce::File (root.getFullPathName() + "/" + taken).create().wasOk());

    // createSymbolicLink makes Gone a link to a target that does not exist; such a link still
    // takes the name.
    ASSERT_TRUE (root.getChildFile ("missing").createSymbolicLink (root.getChildFile ("Gone"), true));

    struct Case { const char* prefix; const char* suffix; const char* expected; };
    // A trailing (n) in the prefix is the counter to continue: Take(7) goes to Take(8), and Pack,
    // with Pack and Pack(2) taken, gets Pack(3). The suffix goes after the counter, so ~Old with
    // .zip gives ~Old(2).zip. An empty or ".." prefix gets no file.
    const Case cases[] = {
        { "New",     "",     "New" },
        { "Pack",    "",     "Pack(3)" },
        { "Take(7)", "",     "Take(8)" },
        { "~Old",    ".zip", "~Old(2).zip" },
        { "Gone",    "",     "Gone(2)" },
        { "..",      "",     nullptr },
        { "",        "",     nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.prefix);
        const auto free = vl::freeChildFile (root, c.prefix, c.suffix);

        if (c.expected == nullptr)
            EXPECT_EQ (free, juce::File());
        else
            EXPECT_EQ (free.getFullPathName(), root.getFullPathName() + "/" + c.expected);
    }
}

TEST (PathSafety, LinksMayNotLeadOut)
{
    const auto root = freshRoot ("links");
    const juce::File outside (juce::String (ombrex::test::makeTempFolder ("outside")));

    // Out links to a folder outside the root, Mine to User inside it, and User/dangling.vlpreset
    // to a missing file outside.
    ASSERT_TRUE (outside.createSymbolicLink (root.getChildFile ("Out"), true));
    ASSERT_TRUE (root.getChildFile ("User").createSymbolicLink (root.getChildFile ("Mine"), true));
    ASSERT_TRUE (outside.getChildFile ("missing.txt").createSymbolicLink (root.getChildFile ("User/dangling.vlpreset"),
                                                                          true));

    EXPECT_EQ (vl::resolveInsideFolder (root, "Out/x.vlpreset"), juce::File());
    EXPECT_EQ (vl::resolveInsideFolder (root, "Out"), juce::File());
    // A dangling link is refused when its target would lie outside, even though nothing exists
    // there.
    EXPECT_EQ (vl::resolveInsideFolder (root, "User/dangling.vlpreset"), juce::File());
    // A link that stays inside is accepted, and the result keeps the link's path, not its
    // target's.
    EXPECT_EQ (vl::resolveInsideFolder (root, "Mine/x.vlpreset"), root.getChildFile ("Mine/x.vlpreset"));

    EXPECT_TRUE (vl::isStrictlyInside (root, root.getChildFile ("User/a.vlpreset")));
    EXPECT_FALSE (vl::isStrictlyInside (root, root));
    EXPECT_FALSE (vl::isStrictlyInside (root, outside.getChildFile ("a.vlpreset")));
    EXPECT_FALSE (vl::isStrictlyInside (root, root.getChildFile ("Out/a.vlpreset")));
    // The sibling's path begins with the root's text, so containment must be decided by whole path
    // parts and not by a string prefix.
    EXPECT_FALSE (vl::isStrictlyInside (root, juce::File (root.getFullPathName() + "Sibling/a.vlpreset")));
    // A path beginning with ~ is not expanded into a home folder; it does not count as inside.
    EXPECT_FALSE (vl::isStrictlyInside (root, juce::File ("~no-such-user-here")));
}
} // namespace
