// The shared readers of outside XML: which texts reach the framework's parser, and which
// files are read at all.
#include "core/state/SafeFileRead.h"
#include "core/state/SafeXml.h"
#include "core/state/SettingsDocument.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>

namespace
{
juce::String repeated (const char* text, int times)
{
    return juce::String::repeatedString (text, times);
}

juce::String nested (int depth)
{
    return repeated ("<a>", depth) + repeated ("</a>", depth);
}

TEST (SafeXml, PlainDocumentsParseAsTheFrameworkReadsThem)
{
    juce::XmlElement preset ("OmbrexSettings");
    preset.setAttribute ("PresetName", juce::String::fromUTF8 ("Quotes \" & <angles> 'and' \xc3\xa9"));
    preset.createNewChildElement ("Parameters")->createNewChildElement ("PARAM")->setAttribute ("id", "Tilt");

    struct Case
    {
        const char* what;
        juce::String text;
        const char* rootTag;
        int children;
    };
    const Case cases[] = {
        { "a preset file as we write it", presetFileText (preset), "OmbrexSettings", 1 },
        { "LF line ends, no declaration", "<r>\n  <c/>\n</r>\n", "r", 1 },
        { "comments and instructions before and inside", "<!-- x --><?pi y?>\n<r><!-- <b> --><?p <c>?><c/></r>", "r", 1 },
        { "CDATA holding markup", "<r><![CDATA[<b><b>&nope;]]></r>", "r", 1 },
        { "predefined entities and character references", "<r a='&lt;&GT;&amp;&quot;&apos;&#65;&#x1F600;'>&#66;</r>", "r",
          1 },
        { "markup characters inside quotes", "<r a=\"x>y/>\" b='\"'/>", "r", 0 },
        { "blanks around = and before the end of tags", "<r a = \"1\" ><c /></r >", "r", 1 },
        { "names the framework takes", "<n:r-1.x_y _a.b-c:d=\"1\"/>", "n:r-1.x_y", 0 },
        { "text after the root is not read", "<r/> trailing <junk & stuff", "r", 0 },
        { "nesting at the limit", nested (vl::maxXmlNesting), "a", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto root = vl::parseXmlText (c.text);
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getTagName(), c.rootTag);
        EXPECT_EQ (root->getNumChildElements(), c.children);
    }

    EXPECT_EQ (vl::parseXmlText (presetFileText (preset))->getStringAttribute ("PresetName"),
               preset.getStringAttribute ("PresetName"));
}

// Each of these made the framework's parser recurse without end, expand without bound or
// read markup a plain reader would not see; each is refused before it gets there.
TEST (SafeXml, TextsTheParserWouldReadOtherwiseAreRefused)
{
    const juce::String laughs = "<!DOCTYPE r [<!ENTITY a \"ha\">" "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                                "<r a=\"&d;&d;&d;&d;&d;&d;&d;&d;\"/>";
    struct Case
    {
        const char* what;
        juce::String text;
    };
    const Case cases[] = {
        { "a recursive entity",
          "<!DOCTYPE r [<!ENTITY a \"&xa;\">]><OmbrexSettings x=\"&a;\"><Parameters/></OmbrexSettings>" },
        { "entities that expand exponentially", laughs },
        { "any DTD at all", "<?xml version=\"1.0\"?><!DOCTYPE OmbrexSettings><OmbrexSettings/>" },
        { "a DTD in lower case", "<!doctype r><r/>" },
        { "a comment with a quote inside a start tag", "<OmbrexSettings <!-- \" --> >" + repeated ("<a>", 50000) },
        { "an unknown entity whose name is markup", "<r>&" + repeated ("<a>", 50000) + ";</r>" },
        { "an unknown entity in an attribute", "<r a=\"&b\"" + repeated ("<a>", 50000) + "\";\"/>" },
        { "a character reference the parser runs past", "<r a=\"&#1\"" + repeated ("<a>", 1000) + ";\"/>" },
        { "deeper than the limit", nested (vl::maxXmlNesting + 1) },
        { "deep and never closed", repeated ("<a>", 200000) },
        { "a quoted end hiding nothing", "<r a=\"x\"" + repeated ("<a>", 300) + "/>" },
        { "a declaration inside the content", "<r><!ENTITY a \"x\"></r>" },
        { "text after an instruction, on which the parser loops", "<r><?p x?>text</r>" },
        { "text after an instruction, blanks and a comment", "<r>x <?p?> <!-- c --> &amp;</r>" },
        { "a less-than sign in an attribute", "<r a=\"<\"/>" },
        { "an end tag that does not match", "<r><a></b></r>" },
        { "an unclosed root", "<OmbrexSettings PresetName=\"Half" },
        { "text before the root", "junk<r/>" },
        { "a blank after the opening bracket", "< r/>" },
        { "attributes without a blank between them", "<r a=\"1\"b=\"2\"/>" },
        { "an unquoted value", "<r a=1/>" },
        { "a reference to code point 0", "<r>&#0;</r>" },
        { "a reference beyond Unicode", "<r>&#x110000;</r>" },
        { "a bare ampersand", "<r>fish & chips</r>" },
        { "an unterminated comment", "<r><!-- never" },
        { "an unterminated CDATA section", "<r><![CDATA[ never" },
        { "nothing", "" },
        { "blanks only", "  \n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (vl::parseXmlText (c.text), nullptr);
    }
}

TEST (SafeXml, DecimalsAreReadAsWrittenOrNotAtAll)
{
    struct Case { const char* text; std::optional<double> value; };
    const Case cases[] = {
        { "12", 12.0 }, { " -0.5 ", -0.5 }, { "1.2e3", 1200.0 }, { "+.5E-0003", 0.0005 }, { "1e308", 1e308 },
        { "1e999", std::nullopt }, { "nan", std::nullopt }, { "12 dB", std::nullopt }, { "", std::nullopt },
        // The framework read these exponents into an int that wrapped, as 1e1 and 1e-1.
        { "1e4294967297", std::nullopt }, { "1e-4294967297", 0.0 }, { "1e00001", 10.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (vl::parseDecimal (c.text), c.value);
    }

    // As the framework reads numbers, but for those exponents.
    EXPECT_EQ (vl::readDouble ("12abc"), 12.0);
    EXPECT_EQ (vl::readDouble ("slow"), 0.0);
    EXPECT_EQ (vl::readDouble (" -2.5e4294967297 ms"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ (vl::readDouble ("0e99999999999"), 0.0);
    EXPECT_EQ (vl::readDouble ("7e-99999999999"), 0.0);
}

//==============================================================================
struct SpecialFiles : public ::testing::Test
{
    SpecialFiles() : folder (juce::String (ombrex::test::makeTempFolder ("files"))) {}

    juce::File write (const char* name, const juce::MemoryBlock& data) const
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
        return file;
    }

    juce::File fifo() const
    {
        const auto file = folder.getChildFile ("fifo.vlpreset");
        EXPECT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
        return file;
    }

    juce::File linkTo (const char* target, const char* name) const
    {
        const auto link = folder.getChildFile (name);
        EXPECT_TRUE (juce::File (target).createSymbolicLink (link, false));
        return link;
    }

    juce::File folder;
};

TEST_F (SpecialFiles, OnlyRegularFilesAreReadAndNeverMoreThanTheCapAllows)
{
    const juce::MemoryBlock text ("<r/>", 4);
    const auto plain = write ("plain.xml", text);
    const auto linked = folder.getChildFile ("linked.xml");
    ASSERT_TRUE (plain.createSymbolicLink (linked, false));

    struct Case
    {
        const char* what;
        juce::File file;
        juce::int64 cap;
        bool read;
    };
    const Case cases[] = {
        { "a regular file", plain, 100, true },
        { "exactly the cap", plain, 4, true },
        { "one byte over the cap", plain, 3, false },
        { "a link to a regular file", linked, 100, true },
        { "a FIFO without a writer", fifo(), 100, false },
        { "a link to /dev/zero", linkTo ("/dev/zero", "zero.vlpreset"), 1 << 20, false },
        { "a character device", juce::File ("/dev/null"), 100, false },
        { "a folder", folder, 100, false },
        { "a missing file", folder.getChildFile ("missing"), 100, false },
        { "a dangling link", linkTo ("/nonexistent/target", "dangling.vlpreset"), 100, false },
        { "no file", juce::File(), 100, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto started = std::chrono::steady_clock::now();
        const auto bytes = vl::readRegularFile (c.file, c.cap);
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (2)) << "it must not wait";
        ASSERT_EQ (bytes.has_value(), c.read);
        EXPECT_EQ (vl::isRegularFile (c.file), c.read || c.cap < 4);

        if (c.read)
        {
            EXPECT_EQ (*bytes, text);
        }
    }
}

TEST_F (SpecialFiles, XmlFilesAreReadAsTheFrameworkReadsTextFiles)
{
    const auto document = juce::String::fromUTF8 ("<r a=\"\xc3\xa9\"/>");

    juce::MemoryBlock withMark ("\xef\xbb\xbf", 3);
    withMark.append (document.toRawUTF8(), document.getNumBytesAsUTF8());
    const auto utf16 = document.toUTF16();
    juce::MemoryBlock littleEndian ("\xff\xfe", 2);
    littleEndian.append (utf16.getAddress(), juce::CharPointer_UTF16::getBytesRequiredFor (document.getCharPointer()));

    for (const auto& data : { withMark, littleEndian })
    {
        const auto root = vl::parseXmlFile (write ("marked.xml", data));
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getStringAttribute ("a"), juce::String::fromUTF8 ("\xc3\xa9"));
    }

    EXPECT_EQ (vl::parseXmlFile (fifo()), nullptr);
    EXPECT_EQ (vl::parseXmlFile (linkTo ("/dev/zero", "zero.xml")), nullptr);

    // The framework's conversion looked one byte past these (the sanitizers of the fuzz build
    // see it; the same files are among its seeds).
    for (const auto& marksOnly : { juce::MemoryBlock ("\xef\xbb\xbf", 3), juce::MemoryBlock ("\xff\xfe", 2) })
        EXPECT_EQ (vl::parseXmlFile (write ("mark-only.xml", marksOnly)), nullptr);
}
} // namespace
