/*
 * Assembles the plain-text parts of the About page and of the support mail. currentSystem gathers
 * the wrapper type, the framework's host description, the operating system name and the CPU name
 * into a SystemFacts. systemInfo labels those facts line by line, and supportMailBody wraps that
 * text with the product line and a request for the problem. Labels, names and credits come from
 * the editorText tables, and every line goes through line() so it ends in CR LF.
 */
#include "editor/views/AboutTexts.h"

#include "editor/look/EditorTexts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#if defined(__x86_64__) || defined(__i386__)
 #include <cpuid.h>
 #include <cstring>
#endif

namespace aboutTexts
{
namespace
{
const char* const lineEnd = "\r\n";
const char* const productName = "Ombrex";

juce::String line (const juce::String& text) { return text + lineEnd; }

#if defined(__x86_64__) || defined(__i386__)
/** The 48 bytes of the three brand-string leaves, empty when the processor has none. */
juce::String cpuidBrandString()
{
    // clang's cpuid.h gives an int, GCC's an unsigned int.
    if ((unsigned int) __get_cpuid_max (0x80000000u, nullptr) < 0x80000004u)
        return {};

    // The array holds 48 bytes from three leaves of 16 bytes each, plus one terminating zero that
    // memcpy never writes over.
    char brand[49] {};
    // Leaf 0 asks 0x80000002 and fills bytes 0..15, and leaf 2 asks 0x80000004 and fills bytes
    // 32..47.
    for (unsigned int leaf = 0; leaf < 3; ++leaf)
    {
        unsigned int registers[4] {};
        // The four registers come back as EAX, EBX, ECX, EDX, and the brand string is laid out in
        // that order, so copying the array in place keeps the characters in sequence.
        __get_cpuid (0x80000002u + leaf, &registers[0], &registers[1], &registers[2], &registers[3]);
        std::memcpy (brand + 16 * leaf, registers, sizeof (registers));
    }
    // The leaves hold ASCII; anything else would not be text.
    for (auto& c : brand)
        if (c != 0 && (c < 0x20 || c > 0x7e))
            c = ' ';
    // The String stops at the first zero byte. Any padding spaces at either end are removed by
    // cpuName's trim.
    return juce::String (brand);
}
#endif
} // namespace

SystemFacts currentSystem (const juce::AudioProcessor& processor)
{
    SystemFacts facts;
    // The enum is stored as a plain int, and wrapperTypeName checks its range before using it as
    // an index.
    facts.wrapperType = static_cast<int> (processor.wrapperType);
    facts.hostName = juce::PluginHostType().getHostDescription();
    facts.operatingSystem = operatingSystemName();
    facts.device = editorText::about::deviceDescription;
    facts.cpu = cpuName();
    return facts;
}

juce::String wrapperTypeName (int wrapperType)
{
    const auto& names = editorText::about::wrapperTypeNames;
    // A negative value or one past the table end gives the first entry. For example, 99 gives
    // names[0].
    if (wrapperType < 0 || wrapperType >= static_cast<int> (names.size()))
        return names[0];
    return names[static_cast<size_t> (wrapperType)];
}

juce::String operatingSystemName()
{
    const auto type = juce::SystemStats::getOperatingSystemType();
#if JUCE_WINDOWS
    const auto& versions = editorText::about::windowsVersions;
    // On Windows, the low byte of the OS type minus one picks the version name, so a low byte of 1
    // gives versions[0]. A type without the Windows bit gives -1 and falls through to
    // unknownSystem.
    const int index = (type & juce::SystemStats::Windows) != 0 ? (type & 0xff) - 1 : -1;
    if (index >= 0 && index < static_cast<int> (versions.size()))
        return versions[static_cast<size_t> (index)];
#else
    // Outside Windows only Linux has a name; every other system gets unknownSystem.
    if ((type & juce::SystemStats::Linux) != 0)
        return editorText::about::linuxSystem;
#endif
    return editorText::about::unknownSystem;
}

juce::String cpuName()
{
#if defined(__x86_64__) || defined(__i386__)
    return cpuidBrandString().trim();
#else
    return juce::SystemStats::getCpuModel().trim();
#endif
}

juce::String aboutText()
{
    using namespace editorText;
    // This produces the version line, an empty line, the product line and another empty line, and
    // the credits follow it.
    auto text = line (about::versionPrefix + juce::String (OMBREX_VERSION_STRING)) + lineEnd + line (panelTitle) + lineEnd;
    for (const auto* credit : about::credits)
        text += line (editorText::text (credit));
    return text;
}

juce::String systemInfo (const SystemFacts& facts)
{
    using namespace editorText::about;
    // The lone lineEnd after the host line puts an empty line between the host and the operating
    // system.
    return line (pluginTypeLabel + wrapperTypeName (facts.wrapperType))
           + line (hostNameLabel + facts.hostName) + lineEnd
           + line (operatingSystemLabel + facts.operatingSystem)
           + line (deviceLabel + facts.device)
           + line (cpuLabel + facts.cpu);
}

juce::String supportMailBody (const juce::String& systemInfo)
{
    // systemInfo already ends in CR LF, so the extra lineEnd after it leaves one empty line before
    // the request.
    return line (juce::String ("Plugin: ") + productName + " " + OMBREX_VERSION_STRING) + systemInfo + lineEnd
           + line ("Your problem, and the steps to recreate it, if possible:");
}

juce::String supportMailSubject() { return juce::String (productName) + " help"; }
} // namespace aboutTexts
