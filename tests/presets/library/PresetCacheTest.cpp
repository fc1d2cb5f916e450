#include "core/presetfiles/FactoryPresetInstaller.h"
#include "core/state/SafeXml.h"
#include "tests/presets/library/LibraryFixtures.h"

#include <functional>
#include <limits>

namespace
{
using namespace ombrex::test;

std::unique_ptr<juce::XmlElement> readCache (const juce::File& folder)
{
    return vl::parseXmlFile (folder.getChildFile ("preset_info.xml"));
}

// The factory content: the first rebuild reads all 101 presets and writes the cache, the next
// reads none; the file lists them in byte order of their paths.
TEST (PresetCache, ASecondRebuildOfTheFactoryContentReadsNoPreset)
{
    LibraryBench bench ("factory");
    ASSERT_TRUE (installFactoryPresets (bench.folder).result.wasOk());

    const auto first = bench.library.rebuildLibrary();
    EXPECT_FALSE (first.cacheTrusted);
    EXPECT_EQ (first.presetsParsed, 101);

    const auto cache = readCache (bench.folder);
    ASSERT_NE (cache, nullptr);
    EXPECT_EQ (cache->getStringAttribute ("version"), "2");
    EXPECT_EQ (cache->getStringAttribute ("pluginName"), "Ombrex");
    EXPECT_EQ (cache->getIntAttribute ("fileCount"), 101);
    ASSERT_EQ (cache->getNumChildElements(), 101);
    EXPECT_TRUE (cache->getChildElement (99)->getStringAttribute ("path").startsWith ("Factory/"));
    EXPECT_EQ (cache->getChildElement (100)->getStringAttribute ("path"), "User/Default.vlpreset");

    const auto second = bench.library.rebuildLibrary();
    EXPECT_TRUE (second.cacheTrusted);
    EXPECT_EQ (second.presetsParsed, 0);

    // A browser made later trusts the file as well.
    vl::PresetLibrary later (bench.processor, bench.folder);
    EXPECT_EQ (later.rebuildLibrary().presetsParsed, 0);
    EXPECT_EQ (describeTree (later.libraryRoot), describeTree (bench.library.libraryRoot));
}

// A file replaced under the same path (a new size or time) is read again, even while the
// cache file is trusted; the program list does not take the stale name either.
TEST (PresetCache, AChangedFileIsReadAgain)
{
    LibraryBench bench ("changed");
    writePreset (bench.folder, "User/Bright.vlpreset", "Bright");
    writePreset (bench.folder, "User/Dark.vlpreset", "Dark");
    bench.library.rebuildLibrary();

    const auto bright = bench.file ("User/Bright.vlpreset");
    writePreset (bench.folder, "User/Bright.vlpreset", "Blight");   // the same size: the time tells
    ASSERT_TRUE (bright.setLastModificationTime (juce::Time (2030, 0, 1, 0, 0)));

    const auto rebuilt = bench.library.rebuildLibrary();
    EXPECT_TRUE (rebuilt.cacheTrusted);
    EXPECT_EQ (rebuilt.presetsParsed, 1);
    EXPECT_EQ (bench.library.libraryRoot.getChild (0).getChild (0)["name"].toString(), "Blight");

    DocumentProcessor processor;
    processor.scanPresetFolder (bench.folder);
    EXPECT_EQ (processor.getProgramName (0), "Blight");
    EXPECT_EQ (processor.getProgramName (1), "Dark");
}

// Cache files that cannot be used are read for nothing and written again after the scan; the
// count a file states plays no part.
TEST (PresetCache, AnUntrustedCacheIsRebuilt)
{
    struct Case { const char* what; juce::String text; bool used; };
    const Case cases[] = {
        { "not XML",        "PresetCache version=2 fileCount=2", false },
        { "version 1",      "<PresetCache version=\"1\" fileCount=\"2\"/>", false },
        { "no version",     "<PresetCache fileCount=\"2\"/>", false },
        { "another root",   "<Cache version=\"2\" fileCount=\"2\"/>", false },
        { "one too many",   "<PresetCache version=\"2\" fileCount=\"3\"/>", true },
        { "no count",       "<PresetCache version=\"2\"/>", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LibraryBench bench ("untrusted");
        writePreset (bench.folder, "A.vlpreset", "A");
        writePreset (bench.folder, "B.vlpreset", "B");
        writeText (bench.file ("preset_info.xml"), c.text);

        const auto outcome = bench.library.rebuildLibrary();
        EXPECT_EQ (outcome.cacheTrusted, c.used);
        EXPECT_EQ (outcome.presetsParsed, 2);
        EXPECT_TRUE (outcome.cacheWritten);

        const auto cache = readCache (bench.folder);
        ASSERT_NE (cache, nullptr);
        EXPECT_EQ (cache->getIntAttribute ("fileCount"), 2);
        const auto again = bench.library.rebuildLibrary();
        EXPECT_TRUE (again.cacheTrusted);
        EXPECT_FALSE (again.cacheWritten);
    }
}

// What a trusted file gives for entries it describes only in part, or wrongly.
TEST (PresetCache, EntriesReadBackWithTheirDefaults)
{
    const auto folder = freshFolder ("entries");
    writeText (folder.getChildFile ("preset_info.xml"),
               "<presetcache version=\"2\" fileCount=\"4\">"
               "<Preset path=\"NoType.vlpreset\" name=\"N\"/>"
               "<Preset path=\"NoName.vlpreset\" type=\"3\"/>"
               "<Preset path=\"Odd.vlpreset\" name=\"O\" type=\"7\" size=\"-5\" modified=\"99999999999999999999\"/>"
               "<Preset path=\"Twice.vlpreset\" name=\"first\"/><PRESET path=\"Twice.vlpreset\" name=\"second\"/>"
               "<Other path=\"Other.vlpreset\"/></presetcache>");

    const auto content = vl::readPresetCacheFile (folder.getChildFile ("preset_info.xml"));
    ASSERT_TRUE (content.has_value());
    EXPECT_EQ (content->version, 2);
    EXPECT_EQ (content->fileCount, 4);
    ASSERT_EQ (content->entries.size(), 4u);

    const auto& entries = content->entries;
    EXPECT_EQ (entries.at ("NoType.vlpreset").type, 2);
    EXPECT_EQ (entries.at ("NoName.vlpreset").name, "");
    EXPECT_EQ (entries.at ("NoName.vlpreset").type, 3);
    EXPECT_EQ (entries.at ("Odd.vlpreset").type, 2);     // outside the table: a plain preset
    EXPECT_EQ (entries.at ("Odd.vlpreset").size, -1);
    EXPECT_EQ (entries.at ("Odd.vlpreset").modified, 0);
    EXPECT_EQ (entries.at ("Twice.vlpreset").name, "second");
}

// The cache's integers are read by their leading decimal digits, with an optional sign.
TEST (PresetCache, IntegersAreReadByTheirLeadingDigits)
{
    struct Case { const char* value; int expected; };
    const Case cases[] = {
        { "2",           2 },
        { "2x",          2 },
        { " +2",         2 },
        { "3.9",         3 },
        { "3 (sample)",  3 },
        { "-1",          -1 },
        { "x2",          0 },
        { "",            0 },
        { "99999999999", std::numeric_limits<int>::max() },
        { "-99999999999", std::numeric_limits<int>::min() },
    };

    const auto file = freshFolder ("integers").getChildFile ("preset_info.xml");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        juce::XmlElement root ("PresetCache");
        root.setAttribute ("version", c.value);
        root.setAttribute ("fileCount", c.value);
        auto* preset = root.createNewChildElement ("Preset");
        preset->setAttribute ("path", "A.vlpreset");
        preset->setAttribute ("type", c.value);
        ASSERT_TRUE (root.writeTo (file));

        const auto content = vl::readPresetCacheFile (file);
        ASSERT_TRUE (content.has_value());
        EXPECT_EQ (content->version, c.expected);
        EXPECT_EQ (content->fileCount, c.expected);
        EXPECT_EQ (content->entries.at ("A.vlpreset").type,
                   c.expected == vl::sampleEntryType ? vl::sampleEntryType : vl::presetEntryType);
    }

    // A file whose version reads as 2 this way is trusted.
    LibraryBench bench ("leading");
    writePreset (bench.folder, "A.vlpreset", "A");
    writeText (bench.file ("preset_info.xml"),
               "<PresetCache version=\"2x\" fileCount=\"1 file\"><Preset path=\"A.vlpreset\"/></PresetCache>");
    EXPECT_TRUE (bench.library.parsePresetCache());
}

// A sample preset keeps its type through the cache; a file that does not parse is cached with
// an empty name and type 2 and read again once it changes.
TEST (PresetCache, TypesAndUnreadableFilesSurviveTheRoundTrip)
{
    LibraryBench bench ("types");
    writeText (bench.file ("Drum.vlpreset"), presetText ("PresetName=\"Drum\" Sample=\"yes\""));
    writeText (bench.file ("Junk.vlpreset"), "junk");
    bench.library.rebuildLibrary();

    vl::PresetLibrary later (bench.processor, bench.folder);
    EXPECT_EQ (later.rebuildLibrary().presetsParsed, 0);
    EXPECT_EQ (describeTree (later.libraryRoot), "Root Presets\n  Sample Drum #0\n  Preset  #1\n");

    writePreset (bench.folder, "Junk.vlpreset", "Fixed");
    EXPECT_EQ (later.rebuildLibrary().presetsParsed, 1);
    EXPECT_EQ (describeTree (later.libraryRoot), "Root Presets\n  Sample Drum #0\n  Preset Fixed #1\n");
}

// The cache is trusted entry by entry, whatever else the folder holds: files the listing
// leaves out (hidden, AppleDouble, "__MACOSX", too deep) make no library read it all again; a
// file gone loses its entry when the cache is next written, and stamps renewed with the count
// unchanged (a backup restored) are read once and written, then trusted.
TEST (PresetCache, EntriesDecideTrust)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto presetsOf = [] (LibraryBench& bench)
    {
        juce::StringArray paths;
        const auto cache = readCache (bench.folder);

        for (const auto* child : cache->getChildIterator())
            paths.add (child->getStringAttribute ("path"));

        return paths.joinIntoString (" ");
    };

    LibraryBench bench ("entries");
    for (const auto* path : { "A.vlpreset", "B.vlpreset", ".C.vlpreset", "._A.vlpreset", "__MACOSX/._B.vlpreset",
                              "U/1/2/3/Deep.vlpreset" })
        writePreset (bench.folder, path, "P");

    const auto first = bench.library.rebuildLibrary();
    EXPECT_EQ (first.presetsParsed, 2);
    EXPECT_TRUE (first.cacheWritten);
    EXPECT_EQ (presetsOf (bench), "A.vlpreset B.vlpreset");

    struct Step { const char* what; std::function<void()> change; int parsed; bool written; const char* entries; };
    const Step steps[] = {
        { "nothing changed", [] {}, 0, false, "A.vlpreset B.vlpreset" },
        { "a new library on the folder", [] {}, 0, false, "A.vlpreset B.vlpreset" },
        { "a preset saved", [&] { writePreset (bench.folder, "C.vlpreset", "C"); }, 1, true,
          "A.vlpreset B.vlpreset C.vlpreset" },
        { "a preset deleted", [&] { bench.file ("C.vlpreset").deleteFile(); }, 0, true, "A.vlpreset B.vlpreset" },
        { "times renewed", [&] { bench.file ("A.vlpreset").setLastModificationTime (juce::Time (2030, 0, 1, 0, 0)); },
          1, true, "A.vlpreset B.vlpreset" },
        { "then nothing", [] {}, 0, false, "A.vlpreset B.vlpreset" },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.change();
        LibraryBench fresh (bench.folder);
        auto& library = juce::String (step.what).startsWith ("a new") ? fresh.library : bench.library;
        const auto outcome = library.rebuildLibrary();
        EXPECT_TRUE (outcome.cacheTrusted);
        EXPECT_EQ (outcome.presetsParsed, step.parsed);
        EXPECT_EQ (outcome.cacheWritten, step.written);
        EXPECT_EQ (presetsOf (bench), step.entries);
    }
}

// A large library's cache is read: the limit follows the library it describes.
TEST (PresetCache, ALargeLibrarysCacheIsRead)
{
    LibraryBench bench ("large");
    writePreset (bench.folder, "A.vlpreset", "A");
    vl::PresetCacheMap entries;
    const auto stamp = vl::stampedCacheEntry (bench.file ("A.vlpreset"));

    // Long names make a file past the general limit of an XML file.
    for (int i = 0; i < 40000; ++i)
        entries["Many/" + juce::String (i) + ".vlpreset"] = { juce::String::repeatedString ("n", 400), 2, 1, 2 };

    entries["A.vlpreset"] = { "From the cache", 2, stamp.size, stamp.modified };
    ASSERT_TRUE (vl::writePresetCacheFile (bench.file ("preset_info.xml"), entries, "Ombrex"));
    ASSERT_GT (bench.file ("preset_info.xml").getSize(), vl::maxXmlFileBytes);

    EXPECT_FALSE (vl::readPresetCacheFile (bench.file ("preset_info.xml")).has_value());
    EXPECT_TRUE (vl::readPresetCacheFile (bench.file ("preset_info.xml"), vl::presetCacheByteLimit (40001)).has_value());
}
} // namespace

// The file as we write it is read without the general XML reader; a byte-order mark in front
// sends the same document to the general reader, and both must read the same, on what we
// write (odd names included) and on texts near that form.
TEST (PresetCache, TheWrittenFormReadsAsTheGeneralReaderReadsIt)
{
    const auto folder = freshFolder ("written-form");
    vl::PresetCacheMap odd;
    odd["User/Tom & \"Jerry\" <x>.vlpreset"] = { "Tom & 'Jerry'", 3, 12, 34 };
    odd[juce::CharPointer_UTF8 ("User/\xc3\x9cn\xc3\xaf" "code \xf0\x9f\x8e\xb9.vlpreset")]
        = { juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac"), 2, 5, 0 };
    odd["User/Tab\tand\nline.vlpreset"] = { "a\tb\r\nc", 2, -1, -7 };
    odd["User/Empty.vlpreset"] = {};

    const auto header = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n");
    const juce::String texts[] {
        vl::presetCacheFileText (odd, "Ombrex"),
        vl::presetCacheFileText ({}, "Ombrex"),
        header + "<PresetCache version=\"2\" pluginName=\"Ombrex\" fileCount=\"1\">\r\n  <Preset path=\"A.vlpreset\" "
                 "name=\"&#0065;&#x42;&AMP;\" type=\" 3x\" size=\"007\" "
                 "modified=\"99999999999999999999\"/>\r\n</PresetCache>\r\n",
        header + "<PresetCache version=\"2\" pluginName=\"Ombrex\" fileCount=\"1\">\r\n  <Preset path=\"A.vlpreset\" "
                 "name=\"N\" type=\"2\" size=\"1\" modified=\"2\"/>\r\n</PresetCache>\r\n",
        header + "<PresetCache version=\"2\" pluginName=\"Ombrex\" fileCount=\"1\"><Preset path=\"A.vlpreset\" "
                 "name=\"N\"/><preset path=\"B.vlpreset\" name=\"M\" type=\"3\" size=\"1\" modified=\"2\"/></PresetCache>",
        header + "<PresetCache version=\"2\" pluginName=\"Ombrex\" fileCount=\"2\">\r\n  <Preset path=\"A.vlpreset\" "
                 "name=\"first\" type=\"2\" size=\"1\" modified=\"2\"/>\r\n  <Preset path=\"A.vlpreset\" name=\"second\" "
                 "type=\"3\" size=\"1\" modified=\"2\"/>\r\n</PresetCache>",
        header + "<PresetCache version=\"2\" pluginName=\"Ombrex\" fileCount=\"2\">\r\n  <Preset path=\"B.vlpreset\" "
                 "name=\"b\" type=\"2\" size=\"1\" modified=\"2\"/>\r\n  <Preset path=\"A.vlpreset\" name=\"a\" type=\"2\" "
                 "size=\"1\" modified=\"2\"/>\r\n  <Preset path=\"B.vlpreset\" name=\"b again\" type=\"3\" size=\"1\" "
                 "modified=\"2\"/>\r\n</PresetCache>\r\n",
        header + "<PresetCache version=\"2\" pluginName=\"Ombrex\" fileCount=\"1\">\r\n  <Preset path=\"A.vlpreset\" "
                 "name=\"&#1114112;\" type=\"2\" size=\"1\" modified=\"2\"/>\r\n</PresetCache>",
        header + "<PresetCache version=\"2\" pluginName=\"Ombrex\" fileCount=\"1\">\r\n  <Preset path=\"A.vlpreset\" "
                 "name=\"N\" type=\"2\" size=\"1\" modified=\"2\"/>\r\n</PresetCache>\r\n<!-- after -->",
        header + "<PresetCache version=\"2\" pluginName=\"Ombrex\" fileCount=\"1\">\r\n  <Preset path=\"A.vlpreset\" "
                 "name=\"N\" type=\"2\" size=\"1\" modified=\"2\"/>\r\n",
    };

    const auto describe = [] (const std::optional<vl::PresetCacheContent>& content)
    {
        if (! content.has_value())
            return juce::String ("nothing");

        juce::String text;
        text << content->version << " " << content->fileCount << "\n";

        for (const auto& [path, entry] : content->entries)
            text << path << "|" << entry.name << "|" << entry.type << "|" << entry.size << "|" << entry.modified << "\n";

        return text;
    };

    for (const auto& text : texts)
    {
        const auto plain = folder.getChildFile ("plain.xml");
        const auto marked = folder.getChildFile ("marked.xml");
        ASSERT_TRUE (plain.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        ASSERT_TRUE (marked.replaceWithData ("\xef\xbb\xbf", 3));
        ASSERT_TRUE (marked.appendData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        EXPECT_EQ (describe (vl::readPresetCacheFile (plain)), describe (vl::readPresetCacheFile (marked))) << text;
    }

    const auto written = folder.getChildFile ("written.xml");
    ASSERT_TRUE (vl::writePresetCacheFile (written, odd, "Ombrex"));
    const auto back = vl::readPresetCacheFile (written);
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->entries.size(), odd.size());
    EXPECT_EQ (back->entries.at ("User/Tom & \"Jerry\" <x>.vlpreset").name, "Tom & 'Jerry'");
}

// The cache file's text is written straight, not through the framework's XmlElement: it must
// be the bytes the framework writes for the same document, wrapping and references included.
TEST (PresetCache, TheTextIsWhatTheFrameworkWritesForTheDocument)
{
    const auto frameworkText = [] (const vl::PresetCacheMap& entries)
    {
        juce::XmlElement root ("PresetCache");
        root.setAttribute ("version", 2);
        root.setAttribute ("pluginName", "Ombrex");
        root.setAttribute ("fileCount", (int) entries.size());

        for (const auto& [path, entry] : entries)
        {
            auto* child = root.createNewChildElement ("Preset");
            child->setAttribute ("path", path);
            child->setAttribute ("name", entry.name);
            child->setAttribute ("type", entry.type);
            child->setAttribute ("size", juce::String (entry.size));
            child->setAttribute ("modified", juce::String (entry.modified));
        }

        return root.toString (juce::XmlElement::TextFormat());
    };

    vl::PresetCacheMap odd;
    odd["User/Tom & \"Jerry\" <x>.vlpreset"] = { "Tom & 'Jerry' \\ {x} [y] |z| ~%*$#@!?=+_()-:;,.", 3, 12, 34 };
    odd[juce::CharPointer_UTF8 ("User/\xc3\x9cn\xc3\xaf" "code \xf0\x9f\x8e\xb9.vlpreset")]
        = { juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac"), 2, 5, 0 };
    odd["User/Tab\tand\nline\r.vlpreset"] = { "a\tb\r\nc`^", 2, -1, -7 };
    odd["Empty.vlpreset"] = {};

    for (int length = 1; length < 90; length += 7)
        odd["User/" + juce::String::repeatedString ("n", length) + ".vlpreset"]
            = { juce::String::repeatedString ("m", 90 - length), 2, length, (juce::int64) length * 1000000007 };

    for (const auto& entries : { odd, vl::PresetCacheMap() })
        EXPECT_EQ (vl::presetCacheFileText (entries, "Ombrex"), frameworkText (entries));
}
