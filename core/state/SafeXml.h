#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace vl
{
/** Reading XML and numbers that come from outside (preset files, host state, the clipboard,
    zips) without letting a hostile text crash or stall the instance. */

/** Deepest element nesting accepted; the framework's parser recurses once per level. */
constexpr int maxXmlNesting = 256;

/** Largest file parseXmlFile reads; anything larger is not a document of ours. */
constexpr juce::int64 maxXmlFileBytes = 16 * 1024 * 1024;

/** Parses XML text; null unless it is plain well-formed XML: text that is not UTF-8, a
    document with a DTD (whose entities the framework would expand without bound), references
    other than the five predefined entities and character references, markup out of place (a
    comment inside a tag, text after an instruction inside an element), end tags that do not
    match, or nesting deeper than maxXmlNesting is refused before the framework's parser sees
    it. Text after the root element is ignored. */
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

/** Parses an XML file as parseXmlText does; null when the path is not a regular file (a
    FIFO, a device, a folder; links are followed), holds more than maxXmlFileBytes, cannot
    be read or is refused. Reads at most maxXmlFileBytes + 1 bytes and never waits. */
std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file);

/** parseXmlText of a file's bytes (read with readRegularFile), as parseXmlFile decodes them. */
std::unique_ptr<juce::XmlElement> parseXmlBytes (juce::MemoryBlock bytes);

/** A number read from text as the framework reads one (its leading decimal number, "nan" and
    "inf" as words, 0 for anything else), except for exponents too long for the int the
    framework reads them into, which overflows ("1e4294967297" read as 10): those read as the
    infinity or zero they stand for. Use it for every number from outside. */
double readDouble (const juce::String& text);

/** A decimal number written as text ("12", "-0.5", "1.2e3", surrounding blanks allowed),
    read the same way whatever the C locale says. Nothing for any other text, and for values
    that do not fit a double (inf, nan, 1e999). */
std::optional<double> parseDecimal (const juce::String& text);

/** True when the text's bytes are valid UTF-8. The framework makes strings of outside bytes
    (zip entry names, host states, the clipboard) without checking them, and its string
    functions read an invalid one past its end; such a text must be refused before anything
    else touches it. */
bool isValidUtf8 (const juce::String& text);

/** The first child of an element whose tag equals `tag` ignoring case, or null. */
const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, juce::StringRef tag);
} // namespace vl
