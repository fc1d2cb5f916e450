// Build tool: packs the preset source folder into the factory-preset archive.
//
//     ombrex-pack-presets <presets folder> <output zip>
//
// The archive is reproducible: entries in sorted path order, one fixed timestamp, deflate,
// a folder entry for every folder, and nothing hidden (no macOS metadata).

#include <juce_core/juce_core.h>

#include <iostream>
#include <set>

namespace
{
juce::Time fixedEntryTime()
{
    // Noon avoids any daylight-saving edge; the zip stores local clock fields.
    return juce::Time (2026, 0, 1, 12, 0, 0, 0, true);
}

bool isPackable (const juce::String& relativePath)
{
    for (const auto& part : juce::StringArray::fromTokens (relativePath, "/", ""))
        if (part.startsWithChar ('.') || part == "__MACOSX")
            return false;
    return true;
}

/** Every path to store, folders with a trailing "/", in byte order. */
std::set<std::string> collectEntries (const juce::File& root)
{
    std::set<std::string> entries;

    for (const auto& file : root.findChildFiles (juce::File::findFiles, true, "*",
                                                 juce::File::FollowSymlinks::no))
    {
        const auto relative = file.getRelativePathFrom (root).replaceCharacter ('\\', '/');

        if (! isPackable (relative))
            continue;

        entries.insert (relative.toStdString());

        for (auto folder = relative.upToLastOccurrenceOf ("/", false, false); folder.isNotEmpty();
             folder = folder.upToLastOccurrenceOf ("/", false, false))
        {
            entries.insert ((folder + "/").toStdString());

            if (! folder.containsChar ('/'))
                break;
        }
    }

    return entries;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: ombrex-pack-presets <presets folder> <output zip>\n";
        return 2;
    }

    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[2])));

    if (! root.isDirectory())
    {
        std::cerr << "ombrex-pack-presets: no such folder: " << argv[1] << "\n";
        return 1;
    }

    const auto entries = collectEntries (root);
    juce::ZipFile::Builder builder;

    for (const auto& entry : entries)
    {
        const auto path = juce::String::fromUTF8 (entry.c_str());

        if (path.endsWithChar ('/'))
            builder.addEntry (new juce::MemoryInputStream (nullptr, 0, false), 0, path, fixedEntryTime());
        else
            builder.addEntry (new juce::FileInputStream (root.getChildFile (path)), 9, path, fixedEntryTime());
    }

    juce::MemoryOutputStream zipData;

    if (! builder.writeToStream (zipData, nullptr))
    {
        std::cerr << "ombrex-pack-presets: could not read the preset files\n";
        return 1;
    }

    if (! output.getParentDirectory().createDirectory()
        || ! output.replaceWithData (zipData.getData(), zipData.getDataSize()))
    {
        std::cerr << "ombrex-pack-presets: could not write " << argv[2] << "\n";
        return 1;
    }

    std::cout << "ombrex-pack-presets: " << entries.size() << " entries, " << zipData.getDataSize() << " bytes\n";
    return 0;
}
