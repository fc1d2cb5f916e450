#pragma once

#include <juce_core/juce_core.h>

namespace vl
{
/** The one gate for names and paths that come from outside (a user, a document, a zip entry,
    a drag): they become files only when they lie strictly inside a given root folder.

    A relative path is refused when it is empty, absolute ("/x", "\\x", "C:x"), holds a ".."
    component or one starting with '~' (which the framework's file functions take for a
    user's home folder), or names the root itself; "\\" counts as a separator and empty or "."
    components are dropped. The result must also stay inside the root once every link on the
    way has been resolved, so a link inside the root that points out of it (or a dangling one)
    refuses everything below it. */
juce::File resolveInsideFolder (const juce::File& root, const juce::String& relativePath);

/** True when the file lies strictly inside the root, both as written and after resolving every
    link on the way (the rule of resolveInsideFolder for a full path). Paths that are not full
    ones (the framework leaves "~name" of no such user as written) lie inside nothing. */
bool isStrictlyInside (const juce::File& root, const juce::File& candidate);

/** True when the file is the root itself or lies strictly inside it (see isStrictlyInside). */
bool isRootOrInside (const juce::File& root, const juce::File& candidate);
} // namespace vl
