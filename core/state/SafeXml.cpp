#include "core/state/SafeXml.h"

#include "core/state/SafeFileRead.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace vl
{
namespace
{
using Chars = juce::String::CharPointerType;

bool isXmlSpace (juce::juce_wchar c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/** The characters the framework's parser takes into a tag or attribute name. */
bool isNameChar (juce::juce_wchar c) noexcept
{
    if (c < 160)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c == '-' || c == ':' || c == '.';

    return juce::CharacterFunctions::isLetterOrDigit (c);
}

/** A scan of a document by the plain rules of XML, without recursion: no DTD, no references
    but the five predefined entities and character references, names and quotes where XML
    puts them, end tags that match their start tags, and at most maxXmlNesting levels. The
    framework's parser is lenient and recursive: it expands entities a DTD declares (without
    bound), takes comments inside tags, and reads an unknown entity's name as markup, so a
    text it reads differently from a plain reader could make it recurse without end. On a
    text that passes this scan it builds exactly the elements counted here. What follows the
    root element is not looked at, as the parser does not read it either. */
class DocumentScan
{
public:
    explicit DocumentScan (const juce::String& text) noexcept : p (text.getCharPointer()) {}

    bool passes()
    {
        if (! skipProlog() || *p != '<')
            return false;

        if (! startTag())
            return false;

        while (openCount > 0)
        {
            const auto c = *p;

            if (c == 0)
                return false;

            if (c == '&')
            {
                if (! reference())
                    return false;

                continue;
            }

            if (c != '<')
            {
                ++p;
                continue;
            }

            const auto passed = startsWith ("</")          ? endTag()
                              : startsWith ("<!--")        ? skipPast (4, "-->")
                              : startsWith ("<![CDATA[")   ? skipPast (9, "]]>")
                              : startsWith ("<?")          ? instructionInContent()
                              : ! startsWith ("<!")        && startTag();

            if (! passed)
                return false;
        }

        return true;
    }

private:
    struct Name
    {
        const Chars::CharType* start = nullptr;
        int length = 0;
    };

    bool startsWith (const char* text) const noexcept
    {
        const juce::CharPointer_ASCII wanted (text);
        return juce::CharacterFunctions::compareUpTo (p, wanted, (int) wanted.length()) == 0;
    }

    /** Steps over `skip` characters and then past the terminator; false without one. */
    bool skipPast (int skip, const char* terminator)
    {
        p += skip;
        const auto at = p.indexOf (juce::CharPointer_ASCII (terminator));

        if (at < 0)
            return false;

        p += at + (int) juce::CharPointer_ASCII (terminator).length();
        return true;
    }

    bool skipSpace() noexcept
    {
        bool any = false;

        for (; isXmlSpace (*p); ++p)
            any = true;

        return any;
    }

    /** Steps over blanks, comments and processing instructions, as the framework's parser
        steps over what it takes for blank space; false at one that is not terminated. */
    bool skipBlanksCommentsAndInstructions()
    {
        for (;;)
        {
            skipSpace();

            if (startsWith ("<!--"))
            {
                if (! skipPast (4, "-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (! skipPast (2, "?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    /** What stands before the root (the XML declaration among it); a DTD or any other
        declaration is refused. */
    bool skipProlog()
    {
        return skipBlanksCommentsAndInstructions() && ! startsWith ("<!");
    }

    /** At "<?" inside an element. The framework's parser skips an instruction as blank space,
        but text after it (with blanks and comments between) it reads as starting at the
        instruction, and it never gets past that: only markup may follow. */
    bool instructionInContent()
    {
        return skipBlanksCommentsAndInstructions() && *p == '<';
    }

    bool readName (Name& name) noexcept
    {
        name = { p.getAddress(), 0 };

        for (; isNameChar (*p); ++p)
            ++name.length;

        return name.length > 0;
    }

    /** At '&': a predefined entity (letter case ignored, as the parser does) or a character
        reference to a Unicode code point. */
    bool reference()
    {
        ++p;

        for (const auto* entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            const juce::CharPointer_ASCII name (entity);

            if (p.compareIgnoreCaseUpTo (name, (int) name.length()) == 0)
            {
                p += (int) name.length();
                return true;
            }
        }

        if (*p != '#')
            return false;

        ++p;
        const bool hex = *p == 'x';

        if (hex)
            ++p;

        juce::int64 code = 0;
        int digits = 0;

        for (; digits < 8; ++digits, ++p)
        {
            const auto value = hex ? juce::CharacterFunctions::getHexDigitValue (*p)
                                   : (juce::CharacterFunctions::isDigit (*p) ? (int) (*p - '0') : -1);

            if (value < 0)
                break;

            code = code * (hex ? 16 : 10) + value;
        }

        if (digits == 0 || *p != ';' || code < 1 || code > 0x10ffff)
            return false;

        ++p;
        return true;
    }

    /** At '<': the name, then attributes each after a blank, then ">" (which opens a
        level) or "/>". */
    bool startTag()
    {
        ++p;
        Name name;

        if (! readName (name))
            return false;

        for (;;)
        {
            const bool spaced = skipSpace();

            if (startsWith ("/>"))
            {
                p += 2;
                return true;
            }

            if (*p == '>')
            {
                ++p;
                return pushName (name);
            }

            Name attribute;

            if (! spaced || ! readName (attribute))
                return false;

            skipSpace();

            if (*p != '=')
                return false;

            ++p;
            skipSpace();

            const auto quote = *p;

            if (quote != '"' && quote != '\'')
                return false;

            for (++p; *p != quote; )
            {
                if (*p == 0 || *p == '<')
                    return false;

                if (*p == '&')
                {
                    if (! reference())
                        return false;
                }
                else
                {
                    ++p;
                }
            }

            ++p;
        }
    }

    /** At "</": the name of the innermost open element, optional blanks, ">". */
    bool endTag()
    {
        p += 2;
        Name name;

        if (openCount == 0 || ! readName (name))
            return false;

        const auto& open = openNames[(size_t) --openCount];

        if (name.length != open.length
            || juce::CharacterFunctions::compareUpTo (Chars (name.start), Chars (open.start), name.length) != 0)
            return false;

        skipSpace();

        if (*p != '>')
            return false;

        ++p;
        return true;
    }

    bool pushName (const Name& name) noexcept
    {
        if (openCount >= maxXmlNesting)
            return false;

        openNames[(size_t) openCount++] = name;
        return true;
    }

    Chars p;
    std::array<Name, (size_t) maxXmlNesting> openNames {};
    int openCount = 0;
};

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
    if (text.isEmpty() || ! isValidUtf8 (text) || ! DocumentScan (text).passes())
        return nullptr;

    return juce::XmlDocument::parse (text);
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file)
{
    auto bytes = readRegularFile (file, maxXmlFileBytes);
    return bytes.has_value() ? parseXmlBytes (std::move (*bytes)) : nullptr;
}

std::unique_ptr<juce::XmlElement> parseXmlBytes (juce::MemoryBlock bytes)
{
    // As the framework reads text files: a byte-order mark gives the encoding, else UTF-8. Its
    // conversion reads one byte past a text that is nothing but a mark, so a zero follows.
    const auto size = (int) bytes.getSize();
    bytes.append ("", 1);
    return parseXmlText (juce::String::createStringFromData (bytes.getData(), size));
}

double readDouble (const juce::String& text)
{
    // The framework's grammar up to the exponent: blanks, a sign, digits with one point.
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    int mantissaDigits = 0;
    bool nonZero = false, point = false;

    for (;; ++p)
    {
        if (p.isDigit())
        {
            ++mantissaDigits;
            nonZero = nonZero || *p != '0';
        }
        else if (*p == '.' && ! point)
        {
            point = true;
        }
        else
        {
            break;
        }
    }

    if (mantissaDigits > 0 && (*p == 'e' || *p == 'E'))
    {
        ++p;
        const bool negativeExponent = *p == '-';

        if (*p == '-' || *p == '+')
            ++p;

        while (*p == '0')
            ++p;

        int exponentDigits = 0;

        for (; p.isDigit(); ++p)
            ++exponentDigits;

        // Five digits are beyond every double already; the framework's int overflows at ten.
        if (exponentDigits > 4)
        {
            const auto magnitude = nonZero && ! negativeExponent ? std::numeric_limits<double>::infinity() : 0.0;
            return negative ? -magnitude : magnitude;
        }
    }

    return text.getDoubleValue();
}

std::optional<double> parseDecimal (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (! isDecimalSyntax (trimmed))
        return std::nullopt;

    const auto value = readDouble (trimmed);

    if (! std::isfinite (value))
        return std::nullopt;

    return value;
}

bool isValidUtf8 (const juce::String& text)
{
    // The raw bytes, up to the terminator: nothing that walks the text character by character.
    const auto* bytes = text.toRawUTF8();
    return juce::CharPointer_UTF8::isValidString (bytes, (int) std::strlen (bytes));
}

const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, juce::StringRef tag)
{
    for (const auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;

    return nullptr;
}
} // namespace vl
