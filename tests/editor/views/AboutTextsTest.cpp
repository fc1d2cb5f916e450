// The About page's texts: the system information of a support request, the mail around it
// and the mail address that carries it.
#include "editor/views/AboutTexts.h"
#include "editor/views/LinkOpener.h"

#include "tests/editor/EditorFixture.h"

#include <gtest/gtest.h>

TEST (AboutTexts, WrapperTypesByNumber)
{
    const struct
    {
        int type;
        const char* name;
    } table[] { { 0, "Undefined" }, { 1, "VST" },        { 2, "VST3" },  { 3, "AU" },  { 4, "AUv3" },     { 5, "AAX" },
                { 6, "Standalone" }, { 7, "Unity" },     { 8, "LV2" },   { 9, "Undefined" }, { -1, "Undefined" } };
    for (const auto& row : table)
        EXPECT_EQ (aboutTexts::wrapperTypeName (row.type), row.name) << row.type;
}

TEST (AboutTexts, TheSystemInformationHasAnEmptyLineAfterTheHostName)
{
    aboutTexts::SystemFacts facts;
    facts.wrapperType = 2;
    facts.hostName = "Bitwig Studio";
    facts.operatingSystem = "Linux";
    facts.device = "Linux (Desktop)";
    facts.cpu = "Intel(R) Core(TM) i7-9750H CPU @ 2.60GHz";
    EXPECT_EQ (aboutTexts::systemInfo (facts),
               "Plugin Type: VST3\r\nHost Name: Bitwig Studio\r\n\r\nOperating System: Linux\r\n"
               "Device Description: Linux (Desktop)\r\nCPU: Intel(R) Core(TM) i7-9750H CPU @ 2.60GHz\r\n");

    // A processor without CPU brand leaves the line's value empty.
    facts.cpu = {};
    EXPECT_TRUE (aboutTexts::systemInfo (facts).endsWith ("\r\nCPU: \r\n"));
}

TEST (AboutTexts, ThisMachineAndHost)
{
    ombrex::test::EditorFixture fixture;
    const auto facts = aboutTexts::currentSystem (*fixture.processor);

    // Our own CLAP layer is none of the framework's wrappers, and a test program no known host.
    EXPECT_EQ (facts.wrapperType, 0);
    EXPECT_EQ (facts.hostName, "Unknown");
    EXPECT_EQ (facts.operatingSystem, "Linux");
    EXPECT_EQ (facts.device, "Linux (Desktop)");
    EXPECT_EQ (facts.cpu, facts.cpu.trim());
#if defined(__x86_64__)
    // Every x86-64 processor has the brand-string leaves.
    EXPECT_TRUE (facts.cpu.isNotEmpty());
    EXPECT_TRUE (facts.cpu.containsOnly (" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                         "abcdefghijklmnopqrstuvwxyz{|}~"))
        << facts.cpu;
#endif
}

TEST (AboutTexts, TheSupportMail)
{
    EXPECT_EQ (aboutTexts::supportMailSubject(), "Ombrex help");
    EXPECT_EQ (aboutTexts::supportMailBody ("Plugin Type: Undefined\r\n"),
               "Plugin: Ombrex 1.0.0\r\nPlugin Type: Undefined\r\n\r\n"
               "Your problem, and the steps to recreate it, if possible:\r\n");

    const auto about = aboutTexts::aboutText();
    EXPECT_TRUE (about.startsWith ("v1.0.0\r\n\r\nVevuvIrorurarizo\r\n\r\n")) << about;
    for (const auto* font : { "Quicksand", "DotGothic16", "M+ FONTS", "SIL Open Font License" })
        EXPECT_TRUE (about.contains (font)) << font;
}

TEST (MailtoLink, EveryValueIsPercentEncoded)
{
    const struct
    {
        const char* address;
        const char* subject;
        const char* body;
        const char* link;
    } table[] {
        { "support@velloran.example", "Ombrex help", "Plugin: Ombrex 1.0.0\r\n",
          "mailto:support@velloran.example?subject=Ombrex%20help&body=Plugin%3A%20Ombrex%201.0.0%0D%0A" },
        // What a CPU name or a host name may hold cannot end the body or add a field.
        { "a.b-c_d~e@x.example", "s", "Intel(R) Core(TM) & more?cc=x@y#top;'$(id)'`id`\"",
          "mailto:a.b-c_d~e@x.example?subject=s&body=Intel%28R%29%20Core%28TM%29%20%26%20more"
          "%3Fcc%3Dx%40y%23top%3B%27%24%28id%29%27%60id%60%22" },
        // Outside ASCII: the UTF-8 bytes.
        { "s@x.example", "Grüße", "100 % über", "mailto:s@x.example?subject=Gr%C3%BC%C3%9Fe&body=100%20%25%20%C3%BCber" },
        // The address's own "?", "&" or "%" would change the link.
        { "odd?&%@x.example", "", "", "mailto:odd%3F%26%25@x.example?subject=&body=" },
    };
    for (const auto& row : table)
        EXPECT_EQ (mailtoLink (juce::String::fromUTF8 (row.address), juce::String::fromUTF8 (row.subject),
                               juce::String::fromUTF8 (row.body)),
                   row.link);
}
