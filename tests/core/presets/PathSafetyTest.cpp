/*
 * Tests for the path checks that map a relative path to a file under a root folder.
 * resolveInsideFolder returns root.getChildFile of the cleaned path, or an empty File when the
 * path could end up outside the root or names something the file functions would read as a home
 * folder. isStrictlyInside tells whether a file lies below the root without being the root itself.
 * Each test builds its own temporary root with a User folder, so '..' steps and links have
 * something real to pass through.
 */
#include "core/presets/PathSafety.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
// Makes a new temporary folder from the hint and gives it a User subfolder, which the '..' cases
// and the links in LinksMayNotLeadOut start from.
juce::File freshRoot (const char* hint)
{
    const juce::File root (juce::String (ombrex::test::makeTempFolder (hint)));
    root.getChildFile ("User").createDirectory();
    return root;
}

TEST (PathSafety, RelativePathsFromOutside)
{
    const auto root = freshRoot ("paths");

    struct Case { const char* path; const char* expected; }; // expected relative path, or null when refused
    const Case cases[] = {
        { "User/Bass.vlpreset",          "User/Bass.vlpreset" },
        { "User\\Sub\\Bass.vlpreset",    "User/Sub/Bass.vlpreset" },
        { "./User//Bass.vlpreset",       "User/Bass.vlpreset" },
        { "New Folder/Deeper/x",         "New Folder/Deeper/x" },
        // The framework's file functions take these for users' home folders; checking
        // "~Backup" (no such user) once recursed without end.
        { "~Backup.vlpreset",            nullptr },
        { "~",                           nullptr },
        { "~/x",                         nullptr },
        { "User/~x.vlpreset",            nullptr },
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
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto result = vl::resolveInsideFolder (root, c.path);

        // An empty juce::File is the refusal value, so comparing with File() checks that nothing
        // was resolved. Accepted paths come back with '/' separators and without '.' or empty
        // steps, as './User//Bass.vlpreset' becoming root/User/Bass.vlpreset.
        if (c.expected == nullptr)
            EXPECT_EQ (result, juce::File());
        else
            EXPECT_EQ (result, root.getChildFile (c.expected));
    }
}

TEST (PathSafety, LinksMayNotLeadOut)
{
    const auto root = freshRoot ("links");
    const juce::File outside (juce::String (ombrex::test::makeTempFolder ("outside")));

    ASSERT_TRUE (outside.createSymbolicLink (root.getChildFile ("Out"), true));
    ASSERT_TRUE (root.getChildFile ("User").createSymbolicLink (root.getChildFile ("Mine"), true));
    ASSERT_TRUE (outside.getChildFile ("missing.txt").createSymbolicLink (root.getChildFile ("User/dangling.vlpreset"), true));

    EXPECT_EQ (vl::resolveInsideFolder (root, "Out/x.vlpreset"), juce::File());
    EXPECT_EQ (vl::resolveInsideFolder (root, "Out"), juce::File());
    // The dangling link is refused because of where it points, even though nothing exists there.
    EXPECT_EQ (vl::resolveInsideFolder (root, "User/dangling.vlpreset"), juce::File());
    // Mine links back to User inside the root, so it passes, and the result keeps the path as
    // written rather than the link's target.
    EXPECT_EQ (vl::resolveInsideFolder (root, "Mine/x.vlpreset"), root.getChildFile ("Mine/x.vlpreset"));

    EXPECT_TRUE (vl::isStrictlyInside (root, root.getChildFile ("User/a.vlpreset")));
    EXPECT_FALSE (vl::isStrictlyInside (root, root));
    EXPECT_FALSE (vl::isStrictlyInside (root, outside.getChildFile ("a.vlpreset")));
    EXPECT_FALSE (vl::isStrictlyInside (root, root.getChildFile ("Out/a.vlpreset")));
    // Built by joining strings, so with a root of /tmp/links1 this is
    // /tmp/links1Sibling/a.vlpreset: its text starts with the root's text, but it does not lie
    // below the root.
    EXPECT_FALSE (vl::isStrictlyInside (root, juce::File (root.getFullPathName() + "Sibling/a.vlpreset")));
    EXPECT_FALSE (vl::isStrictlyInside (root, juce::File ("~no-such-user-here")));
}
} // namespace
