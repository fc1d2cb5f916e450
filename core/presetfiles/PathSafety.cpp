#include "core/presetfiles/PathSafety.h"

#include "platform/system/SystemFiles.h"

namespace vl
{
namespace
{
juce::String separatorText() { return juce::String::charToString (system::separator()); }

/** The real path of a file that may not exist yet: its nearest existing ancestor resolved
    with every link, plus the missing tail as written. Empty when an existing part cannot be
    resolved (a dangling or looping link). */
juce::String resolveExistingPrefix (const juce::File& file)
{
    juce::StringArray missingTail;
    auto existing = file;

    while (! entryExists (existing))
    {
        const auto parent = existing.getParentDirectory();

        if (parent == existing)
            return {};

        missingTail.insert (0, existing.getFileName());
        existing = parent;
    }

    auto result = system::realPath (existing.getFullPathName());

    if (result.isEmpty())
        return {};

    for (const auto& part : missingTail)
        result = result.trimCharactersAtEnd (separatorText()) + separatorText() + part;

    return result;
}

bool isLexicallyInside (const juce::String& rootPath, const juce::String& path)
{
    const auto prefix = rootPath.trimCharactersAtEnd (separatorText()) + separatorText();
    return path.length() > prefix.length() && path.startsWith (prefix);
}
} // namespace

bool entryExists (const juce::File& file)
{
    return system::lookAt (file.getFullPathName()).exists;
}

InsideFolder::InsideFolder (const juce::File& rootIn)
    : root (rootIn), realRoot (resolveExistingPrefix (rootIn))
{
}

juce::String InsideFolder::realPathOf (const juce::File& candidate) const
{
    // Below the resolved root, each name that is no link adds itself as written; only a link
    // on the way needs the whole path resolved.
    const auto separator = separatorText();
    auto path = realRoot.trimCharactersAtEnd (separator);
    const auto names = juce::StringArray::fromTokens (candidate.getRelativePathFrom (root), separator, "");

    for (int i = 0; i < names.size(); ++i)
    {
        const auto next = path + separator + names[i];
        const auto info = system::lookAt (next);

        if (! info.exists)
        {
            for (int k = i; k < names.size(); ++k)
                path << separator << names[k];

            return path;
        }

        if (info.isLink)
            return resolveExistingPrefix (candidate);

        path = next;
    }

    return path;
}

bool InsideFolder::contains (const juce::File& candidate) const
{
    if (realRoot.isEmpty() || ! isBelowAsWritten (root, candidate))
        return false;

    const auto realCandidate = realPathOf (candidate);
    return realCandidate.isNotEmpty() && isLexicallyInside (realRoot, realCandidate);
}

juce::File InsideFolder::resolve (const juce::String& relativePath) const
{
    const auto file = childFile (root, relativePath);
    return file != juce::File() && contains (file) ? file : juce::File();
}

bool isStrictlyInside (const juce::File& root, const juce::File& candidate)
{
    return isBelowAsWritten (root, candidate) && InsideFolder (root).contains (candidate);
}

bool isRootOrInside (const juce::File& root, const juce::File& candidate)
{
    return (root != juce::File() && candidate == root) || isStrictlyInside (root, candidate);
}

bool isBelowAsWritten (const juce::File& root, const juce::File& candidate)
{
    // Full paths only: on a relative one the framework's isAChildOf never ends.
    return system::isFullPath (root.getFullPathName()) && system::isFullPath (candidate.getFullPathName())
        && candidate.isAChildOf (root);
}

bool isNameSpecialOnWindows (const juce::String& name)
{
    if (name.containsChar (':') || name.endsWithChar ('.') || name.endsWithChar (' '))
        return true;

    // The device is the part before the first dot, spaces before that dot aside.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimCharactersAtEnd (" ").toUpperCase();

    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;

    return stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

juce::String normalisedRelativePath (const juce::String& relativePath)
{
    const auto path = relativePath.replaceCharacter ('\\', '/');

    // "/x", and drive-letter forms such as "C:x" or "C:/x" that another system would honour.
    if (path.startsWithChar ('/') || (path.length() >= 2 && juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':'))
        return {};

    juce::StringArray parts;

    for (const auto& part : juce::StringArray::fromTokens (path, "/", ""))
    {
        if (part == ".." || (part != "." && isNameSpecialOnWindows (part)))
            return {};

        if (part.isNotEmpty() && part != ".")
            parts.add (part);
    }

    return parts.joinIntoString ("/");
}

juce::File childFile (const juce::File& folder, const juce::String& relativePath)
{
    const auto plain = normalisedRelativePath (relativePath);
    const auto folderPath = folder.getFullPathName();

    if (plain.isEmpty() || ! system::isFullPath (folderPath))
        return {};

    // A full path: the framework reads '~' specially only at the start of a path it is given.
    const auto path = folderPath.trimCharactersAtEnd (separatorText()) + separatorText()
                      + plain.replaceCharacter ('/', system::separator());
    return system::isWithinPathLimit (path) ? juce::File (path) : juce::File();
}

juce::File freeChildFile (const juce::File& folder, const juce::String& prefix, const juce::String& suffix)
{
    auto file = childFile (folder, prefix + suffix);

    if (file == juce::File() || ! entryExists (file))
        return file;

    auto stem = prefix;
    auto number = 1;
    const auto open = prefix.lastIndexOfChar ('(');

    if (prefix.endsWithChar (')') && open > 0)
    {
        const auto digits = prefix.substring (open + 1, prefix.length() - 1);

        if (digits.isNotEmpty() && digits.length() < 9 && digits.containsOnly ("0123456789"))
        {
            stem = prefix.substring (0, open);
            number = digits.getIntValue();
        }
    }

    do
        file = childFile (folder, stem + "(" + juce::String (++number) + ")" + suffix);
    while (file != juce::File() && entryExists (file));

    return file;
}

juce::File resolveInsideFolder (const juce::File& root, const juce::String& relativePath)
{
    return InsideFolder (root).resolve (relativePath);
}
} // namespace vl
