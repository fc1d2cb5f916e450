#pragma once

#include <juce_core/juce_core.h>

namespace vl
{
/** True for a name that Windows gives another meaning or cannot keep: a reserved device name
    (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any case, with or without an
    extension: "nul.txt" is the device too), a name ending in a dot or a space (Windows drops
    them, so two names would be one), or one holding ':' (an alternate data stream). Refused
    on every system, so that a library stays one that Windows can hold. */
bool isNameSpecialOnWindows (const juce::String& name);

/** A relative path in its plain form: "\\" read as "/", empty and "." components dropped, the
    rest joined with "/" ("./User//P3.vlpreset" and "User\\P3.vlpreset" are both
    "User/P3.vlpreset"). Empty when it is absolute ("/x", "\\x", "C:x"), holds a ".."
    component or one special on Windows (isNameSpecialOnWindows), or has no component at all.
    A component starting with '~' is a name like any other. */
juce::String normalisedRelativePath (const juce::String& relativePath);

/** The one way a name, or a relative path of names, becomes a file below a folder: the path's
    plain form (normalisedRelativePath) appended to the folder's full path. Unlike the
    framework's getChildFile and getNonexistentChildFile, which take a name starting with '~'
    for a user's home folder, it never leaves the folder as written. Links are not looked at.
    An empty File when the path is refused, the folder is not a full path or the whole path
    would be too long for the system (on Windows 259 characters, unless the folder is written
    with the long-path prefix "\\?\"). */
juce::File childFile (const juce::File& folder, const juce::String& relativePath);

/** A child of a folder at which nothing exists, not even a dangling link: the name as given
    (prefix + suffix) when it is free, else the first free of "prefix(2)suffix",
    "prefix(3)suffix", ... (a prefix that already ends in "(n)" counts on from n). Built with
    childFile; an empty File when the name is refused. */
juce::File freeChildFile (const juce::File& folder, const juce::String& prefix, const juce::String& suffix);

/** The gate for names and paths that come from outside and are written to (a zip entry, a
    typed name): the file childFile gives, when it lies strictly inside the root also once
    every link on the way has been resolved, so a link inside the root that points out of it
    (or a dangling one) refuses everything below it. An empty File otherwise, and for a path
    that names the root itself. */
juce::File resolveInsideFolder (const juce::File& root, const juce::String& relativePath);

/** resolveInsideFolder and isStrictlyInside for many paths below one root (a zip's entries):
    the root's real path is found once, and a path with no link below the root costs one look
    at each of its names there. */
class InsideFolder
{
public:
    explicit InsideFolder (const juce::File& root);

    /** resolveInsideFolder (root, relativePath). */
    juce::File resolve (const juce::String& relativePath) const;

    /** isStrictlyInside (root, candidate). */
    bool contains (const juce::File& candidate) const;

private:
    juce::String realPathOf (const juce::File& candidate) const;

    const juce::File root;
    const juce::String realRoot;   ///< empty when the root cannot be resolved
};

/** True when the file lies strictly inside the root, both as written and after resolving every
    link on the way (the rule of resolveInsideFolder for a full path). Paths that are not full
    ones lie inside nothing. */
bool isStrictlyInside (const juce::File& root, const juce::File& candidate);

/** True when the file is the root itself or lies strictly inside it (see isStrictlyInside). */
bool isRootOrInside (const juce::File& root, const juce::File& candidate);

/** True when anything is at the file's path, a dangling link too: the entry itself is looked
    at, never what a link points to. */
bool entryExists (const juce::File& file);

/** True when the full path of the file lies strictly below the root's as written, links not
    resolved: what may be listed and read through a user's own links. */
bool isBelowAsWritten (const juce::File& root, const juce::File& candidate);
} // namespace vl
