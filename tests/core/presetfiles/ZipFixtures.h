#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <utility>
#include <vector>

namespace ombrex::test
{
/** A zip archive built in memory from (path, content) pairs, in the given order; a path that
    ends in "/" is a folder entry. Files are deflated at the given level; 0 stores them, which
    is much quicker for archives of thousands of entries. */
inline juce::MemoryBlock makeZip (const std::vector<std::pair<juce::String, juce::String>>& entries,
                                  int compressionLevel = 6)
{
    juce::ZipFile::Builder builder;

    for (const auto& [path, content] : entries)
        builder.addEntry (new juce::MemoryInputStream (content.toRawUTF8(), content.getNumBytesAsUTF8(), true),
                          path.endsWithChar ('/') ? 0 : compressionLevel, path, juce::Time (2026, 0, 1, 12, 0, 0, 0, true));

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

/** The files an archive in memory holds: relative path -> content. */
inline std::map<juce::String, juce::MemoryBlock> filesInZip (const void* data, size_t size)
{
    std::map<juce::String, juce::MemoryBlock> files;
    juce::ZipFile archive (new juce::MemoryInputStream (data, size, false), true);

    for (int i = 0; i < archive.getNumEntries(); ++i)
    {
        const auto name = archive.getEntry (i)->filename;
        std::unique_ptr<juce::InputStream> in (archive.createStreamForEntry (i));

        if (! name.endsWithChar ('/') && in != nullptr)
            in->readIntoMemoryBlock (files[name]);
    }

    return files;
}

/** The paths of `files` that are missing below `folder` or hold something else. */
inline juce::StringArray filesDifferingBelow (const juce::File& folder,
                                              const std::map<juce::String, juce::MemoryBlock>& files)
{
    juce::StringArray differing;

    for (const auto& [path, content] : files)
    {
        juce::MemoryBlock found;

        if (! folder.getChildFile (path).loadFileAsData (found) || found != content)
            differing.add (path);
    }

    return differing;
}

/** All files below a folder, as sorted relative paths with "/" separators. */
inline juce::StringArray relativeFilesBelow (const juce::File& folder)
{
    juce::StringArray paths;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        paths.add (file.getRelativePathFrom (folder).replaceCharacter ('\\', '/'));

    paths.sort (false);
    return paths;
}
} // namespace ombrex::test
