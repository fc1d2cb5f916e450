#include "core/state/SafeXml.h"

#include <cmath>
#include <string_view>

namespace vl
{
namespace
{
/** Skips from `i` (just after "<!" or "<?") past the end of a comment, CDATA section,
    declaration or processing instruction. */
size_t skipMarkup (std::string_view text, size_t i)
{
    const auto skipPast = [text] (size_t from, std::string_view terminator)
    {
        const auto end = text.find (terminator, from);
        return end == std::string_view::npos ? text.size() : end + terminator.size();
    };

    if (text.substr (i, 3) == "!--")
        return skipPast (i + 3, "-->");

    if (text.substr (i, 8) == "![CDATA[")
        return skipPast (i + 8, "]]>");

    if (text[i] == '?')
        return skipPast (i, "?>");

    return skipPast (i, ">");
}

/** A linear scan of the UTF-8 bytes for the deepest element nesting. It may count a little
    high on texts that are not well-formed, which only ever makes it refuse them. */
bool nestsTooDeeply (std::string_view text)
{
    int depth = 0;

    for (size_t i = 0; i < text.size();)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }

        const auto next = i + 1 < text.size() ? text[i + 1] : '\0';

        if (next == '!' || next == '?')
        {
            i = skipMarkup (text, i + 1);
            continue;
        }

        if (next == '/')
        {
            depth = juce::jmax (0, depth - 1);
            const auto end = text.find ('>', i);
            i = end == std::string_view::npos ? text.size() : end + 1;
            continue;
        }

        // An opening tag: find its end, stepping over quoted attribute values.
        char quote = 0;
        size_t j = i + 1;

        for (; j < text.size(); ++j)
        {
            const auto c = text[j];

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                break;
            }
        }

        if (j >= text.size() || text[j - 1] != '/')
            if (++depth > maxXmlNesting)
                return true;

        i = j + 1;
    }

    return false;
}

bool isDecimalSyntax (const juce::String& text)
{
    auto p = text.getCharPointer();
    const auto digits = [&p]
    {
        int count = 0;
        while (p.isDigit()) { ++p; ++count; }
        return count;
    };

    if (*p == '+' || *p == '-')
        ++p;

    auto mantissaDigits = digits();

    if (*p == '.')
    {
        ++p;
        mantissaDigits += digits();
    }

    if (mantissaDigits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;

        if (*p == '+' || *p == '-')
            ++p;

        if (digits() == 0)
            return false;
    }

    return p.isEmpty();
}
} // namespace

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    if (text.isEmpty() || nestsTooDeeply (text.toRawUTF8()))
        return nullptr;

    return juce::XmlDocument::parse (text);
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maxXmlFileBytes)
        return nullptr;

    return parseXmlText (file.loadFileAsString());
}

std::optional<double> parseDecimal (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (! isDecimalSyntax (trimmed))
        return std::nullopt;

    const auto value = trimmed.getDoubleValue();

    if (! std::isfinite (value))
        return std::nullopt;

    return value;
}

const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, juce::StringRef tag)
{
    for (const auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;

    return nullptr;
}
} // namespace vl
