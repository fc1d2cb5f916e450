#include "core/presets/PathSafety.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace vl
{
namespace
{
bool existsOrIsLink (const juce::String& path)
{
    struct stat info;
    return lstat (path.toRawUTF8(), &info) == 0;
}

/** The real path of a file that may not exist yet: its nearest existing ancestor resolved
    with every link, plus the missing tail as written. Empty when an existing part cannot be
    resolved (a dangling or looping link). */
juce::String resolveExistingPrefix (const juce::File& file)
{
    juce::StringArray missingTail;
    auto existing = file;

    while (! existsOrIsLink (existing.getFullPathName()))
    {
        const auto parent = existing.getParentDirectory();

        if (parent == existing)
            return {};

        missingTail.insert (0, existing.getFileName());
        existing = parent;
    }

    char resolved[PATH_MAX];

    if (realpath (existing.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};

    auto result = juce::String::fromUTF8 (resolved);

    for (const auto& part : missingTail)
        result = result.trimCharactersAtEnd ("/") + "/" + part;

    return result;
}

bool isLexicallyInside (const juce::String& rootPath, const juce::String& path)
{
    const auto prefix = rootPath.trimCharactersAtEnd ("/") + "/";
    return path.length() > prefix.length() && path.startsWith (prefix);
}
} // namespace

bool isStrictlyInside (const juce::File& root, const juce::File& candidate)
{
    // Full paths only: the framework leaves "~name" of no such user as it is, a relative path
    // on which its own isAChildOf never ends.
    if (! root.getFullPathName().startsWithChar ('/') || ! candidate.getFullPathName().startsWithChar ('/'))
        return false;

    if (! candidate.isAChildOf (root))
        return false;

    const auto realRoot = resolveExistingPrefix (root);
    const auto realCandidate = resolveExistingPrefix (candidate);

    return realRoot.isNotEmpty() && realCandidate.isNotEmpty()
        && isLexicallyInside (realRoot, realCandidate);
}

bool isRootOrInside (const juce::File& root, const juce::File& candidate)
{
    return (root != juce::File() && candidate == root) || isStrictlyInside (root, candidate);
}

juce::File resolveInsideFolder (const juce::File& root, const juce::String& relativePath)
{
    if (relativePath.isEmpty())
        return {};

    const auto path = relativePath.replaceCharacter ('\\', '/');

    // "/x", and drive-letter forms such as "C:x" or "C:/x" that another system would honour.
    if (path.startsWithChar ('/') || (path.length() >= 2 && juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':'))
        return {};

    juce::StringArray parts;

    for (const auto& part : juce::StringArray::fromTokens (path, "/", ""))
    {
        // The framework's file functions read a name starting with '~' as a user's home
        // folder (getChildFile, getNonexistentChildFile), wherever the name is used later.
        if (part == ".." || part.startsWithChar ('~'))
            return {};

        if (part.isNotEmpty() && part != ".")
            parts.add (part);
    }

    if (parts.isEmpty())
        return {};

    const auto file = root.getChildFile (parts.joinIntoString ("/"));
    return isStrictlyInside (root, file) ? file : juce::File();
}
} // namespace vl
