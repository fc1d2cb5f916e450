#include "core/presetfiles/PresetCacheFile.h"

#include "core/state/AtomicFileWrite.h"
#include "core/state/SafeFileRead.h"
#include "core/state/SafeXml.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace vl
{
namespace
{
/** A size or time as written by writePresetCacheFile: plain decimal digits that fit. */
juce::int64 stampValue (const juce::String& text, juce::int64 fallback)
{
    const juce::String largest ("9223372036854775807");

    if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > largest.length()
        || (text.length() == largest.length() && text.compare (largest) > 0))
        return fallback;

    return text.getLargeIntValue();
}

/** An integer as the cache's readers have always read one: its leading decimal digits with
    an optional sign ("2x" is 2, "x" is 0), clamped to the int range. */
int leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    p.incrementToEndOfWhitespace();

    const auto negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 value = 0;

    for (; juce::CharacterFunctions::isDigit (*p); ++p)
        value = std::min<juce::int64> (value * 10 + (*p - '0'), juce::int64 (std::numeric_limits<int>::max()) + 1);

    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                            negative ? -value : value);
}

/** leadingInteger of an attribute; `fallback` when it is missing. */
int readLeadingInteger (const juce::XmlElement& element, juce::StringRef name, int fallback)
{
    return element.hasAttribute (name) ? leadingInteger (element.getStringAttribute (name)) : fallback;
}

/** The entry a "Preset" element's attribute values make (each empty when missing, the type
    then 2). */
PresetCacheEntry entryFrom (const juce::String& name, const juce::String* type, const juce::String& size,
                            const juce::String& modified)
{
    PresetCacheEntry entry;
    entry.name = name;

    if (type != nullptr && leadingInteger (*type) == sampleEntryType)
        entry.type = sampleEntryType;

    entry.size = stampValue (size, -1);
    entry.modified = stampValue (modified, 0);
    return entry;
}

/** The text of the document as the framework writes an XmlElement in its default text form
    (the declaration, CR LF line ends, an attribute moved to a new line once the ones before
    it on the line passed 60 bytes, characters outside its short list of plain ones written
    as references), written straight into one buffer: building the elements first and writing
    them took longer than everything else a rebuild of a large library does. */
struct PresetCacheText
{
    /** After "<tag" at an indentation: the attributes that follow wrap below the first. */
    void startAttributes (int indentation, const char* tag)
    {
        attributeIndent = (size_t) indentation + std::strlen (tag) + 1;
        lineLength = 0;
    }

    void attribute (const char* name, const std::string& value) { writeAttribute (name, [&] { out += value; }); }
    void attribute (const char* name, const juce::String& value) { writeAttribute (name, [&] { escaped (value); }); }

    std::string out;

private:
    template <typename WriteValue>
    void writeAttribute (const char* name, WriteValue&& writeValue)
    {
        if (lineLength > 60)
        {
            out += "\r\n";
            out.append (attributeIndent, ' ');
            lineLength = 0;
        }

        const auto start = out.size();
        out += ' ';
        out += name;
        out += "=\"";
        writeValue();
        out += '"';
        lineLength += (int) (out.size() - start);
    }

    /** The framework's plain characters, written as themselves. */
    static bool isPlain (juce::juce_wchar c)
    {
        static const auto table = []
        {
            std::array<bool, 128> plain {};

            for (int c = 0; c < 128; ++c)
                plain[(size_t) c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                                    || (c != 0 && std::strchr (" .,;:-()_+=?!$#@[]/|*%~{}'\\", c) != nullptr);

            return plain;
        }();

        return c < 128 && table[c];
    }

    void escaped (const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (isPlain (c))
                out += (char) c;
            else if (c == '&')
                out += "&amp;";
            else if (c == '"')
                out += "&quot;";
            else if (c == '>')
                out += "&gt;";
            else if (c == '<')
                out += "&lt;";
            else
                out += "&#" + std::to_string ((int) c) + ";";
        }
    }

    size_t attributeIndent = 0;
    int lineLength = 0;
};

/** The file in exactly the form presetCacheFileText writes, read without the general XML
    reader, which takes a while over a large library: the declaration, the root's attributes
    "version", "pluginName" and "fileCount", then "Preset" elements with "path", "name",
    "type", "size" and "modified", in that order, blanks between, values of printable ASCII
    with the five entities and decimal character references, nothing after the root but
    blanks. Nothing for a text that departs from that form in the least: the general reader
    reads it then, and on every text this reads it makes the same. */
class WrittenFormReader
{
public:
    WrittenFormReader (const char* start, size_t size) : p (start), end (start + size) {}

    std::optional<PresetCacheContent> read()
    {
        juce::String version, pluginName, fileCount;

        if (! literal ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") || ! blanks() || ! literal ("<PresetCache")
            || ! attribute ("version", version) || ! attribute ("pluginName", pluginName)
            || ! attribute ("fileCount", fileCount))
            return std::nullopt;

        PresetCacheContent content;
        content.version = leadingInteger (version);
        content.fileCount = leadingInteger (fileCount);

        if (! literal ("/>"))
        {
            if (! literal (">"))
                return std::nullopt;

            for (blanks(); ! literal ("</PresetCache>"); blanks())
            {
                juce::String path, name, type, size, modified;

                if (! literal ("<Preset") || ! attribute ("path", path) || ! attribute ("name", name)
                    || ! attribute ("type", type) || ! attribute ("size", size) || ! attribute ("modified", modified)
                    || ! literal ("/>"))
                    return std::nullopt;

                // We write the paths in the map's order: each goes at the end, in constant time.
                auto& entries = content.entries;

                if (entries.empty() || entries.key_comp() (entries.rbegin()->first, path))
                    entries.emplace_hint (entries.end(), path, entryFrom (name, &type, size, modified));
                else
                    entries[path] = entryFrom (name, &type, size, modified);
            }
        }

        blanks();
        return p == end ? std::optional<PresetCacheContent> (std::move (content)) : std::nullopt;
    }

private:
    bool literal (const char* text)
    {
        const auto length = std::strlen (text);

        if ((size_t) (end - p) < length || std::memcmp (p, text, length) != 0)
            return false;

        p += length;
        return true;
    }

    /** Steps over blanks; true when there were any. */
    bool blanks()
    {
        const auto* start = p;

        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;

        return p > start;
    }

    /** A blank, then name="value". */
    bool attribute (const char* name, juce::String& value)
    {
        if (! blanks() || ! literal (name) || ! literal ("=\""))
            return false;

        value = {};

        for (;;)
        {
            const auto* run = p;

            while (p < end && *p != '"' && *p != '&')
            {
                if (*p < 0x20 || *p > 0x7e || *p == '<' || *p == '>')
                    return false;

                ++p;
            }

            value += juce::String::fromUTF8 (run, (int) (p - run));

            if (p == end || *p != '&')
                break;

            if (! reference (value))
                return false;
        }

        return literal ("\"");
    }

    /** At '&': one of the five entities, or a decimal reference to a Unicode character. */
    bool reference (juce::String& value)
    {
        ++p;

        for (const auto& [text, character] : { std::pair ("amp;", '&'), std::pair ("quot;", '"'), std::pair ("apos;", '\''),
                                                std::pair ("lt;", '<'), std::pair ("gt;", '>') })
        {
            if (literal (text))
            {
                value += juce::String::charToString ((juce::juce_wchar) character);
                return true;
            }
        }

        if (! literal ("#"))
            return false;

        juce::int64 code = 0;
        int digits = 0;

        for (; p < end && *p >= '0' && *p <= '9' && digits < 7; ++p, ++digits)
            code = code * 10 + (*p - '0');

        if (digits == 0 || code < 1 || code > 0x10ffff || ! literal (";"))
            return false;

        value << (juce::juce_wchar) code;
        return true;
    }

    const char* p;
    const char* const end;
};

} // namespace

juce::int64 presetCacheByteLimit (int presetFiles)
{
    constexpr juce::int64 bytesPerPreset = 1024, largest = juce::int64 (1) << 30;
    return std::clamp (presetFiles * bytesPerPreset, maxXmlFileBytes, largest);
}

int countListedPresetFiles (const std::vector<PresetFolderEntry>& listing)
{
    int count = 0;
    forEachPresetFile (listing, [&count] (const PresetFolderEntry&) { ++count; });
    return count;
}

std::optional<PresetCacheContent> readPresetCacheFile (const juce::File& file, juce::int64 maxBytes)
{
    auto bytes = readRegularFile (file, maxBytes);

    if (! bytes.has_value())
        return std::nullopt;

    if (auto written = WrittenFormReader (static_cast<const char*> (bytes->getData()), bytes->getSize()).read())
        return written;

    const auto root = parseXmlBytes (std::move (*bytes));

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("PresetCache"))
        return std::nullopt;

    PresetCacheContent content;
    content.version = readLeadingInteger (*root, "version", 0);
    content.fileCount = readLeadingInteger (*root, "fileCount", -1);

    for (const auto* child : root->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("Preset"))
            continue;

        const auto type = child->getStringAttribute ("type");
        content.entries[child->getStringAttribute ("path")] = entryFrom (child->getStringAttribute ("name"),
                                                                          child->hasAttribute ("type") ? &type : nullptr,
                                                                          child->getStringAttribute ("size"),
                                                                          child->getStringAttribute ("modified"));
    }

    return content;
}

juce::String presetCacheFileText (const PresetCacheMap& entries, const juce::String& pluginName)
{
    PresetCacheText text;
    text.out.reserve (256 + entries.size() * 128);
    text.out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PresetCache";
    text.startAttributes (0, "PresetCache");
    text.attribute ("version", std::string ("2"));
    text.attribute ("pluginName", pluginName);
    text.attribute ("fileCount", std::to_string (entries.size()));

    if (entries.empty())
    {
        text.out += "/>";
    }
    else
    {
        text.out += ">";

        for (const auto& [path, entry] : entries)
        {
            text.out += "\r\n  <Preset";
            text.startAttributes (2, "Preset");
            text.attribute ("path", path);
            text.attribute ("name", entry.name);
            text.attribute ("type", std::to_string (entry.type));
            text.attribute ("size", std::to_string (entry.size));
            text.attribute ("modified", std::to_string (entry.modified));
            text.out += "/>";
        }

        text.out += "\r\n</PresetCache>";
    }

    text.out += "\r\n";
    return juce::String::fromUTF8 (text.out.data(), (int) text.out.size());
}

bool writePresetCacheFile (const juce::File& file, const PresetCacheMap& entries, const juce::String& pluginName)
{
    return replaceFileWithText (file, presetCacheFileText (entries, pluginName)).wasOk();
}

PresetCacheEntry stampedCacheEntry (const PresetFileStamp& stamp)
{
    return { {}, presetEntryType, stamp.size, stamp.modified };
}

PresetCacheEntry stampedCacheEntry (const juce::File& file) { return stampedCacheEntry (presetFileStamp (file)); }

bool cacheEntryMatches (const PresetCacheEntry& entry, const PresetFileStamp& stamp)
{
    return entry.size >= 0 && entry.size == stamp.size && entry.modified == stamp.modified;
}

bool cacheEntryMatches (const PresetCacheEntry& entry, const juce::File& file)
{
    return cacheEntryMatches (entry, presetFileStamp (file));
}
} // namespace vl
