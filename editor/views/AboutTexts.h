#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
class AudioProcessor;
}

/** The texts of the About page: the version with the credits, and the system information
    that a support request carries, with the body of the support mail around it. Lines end
    in CR LF, as mail bodies do. */
namespace aboutTexts
{
/** What the system information tells about the machine the plug-in runs on. */
struct SystemFacts
{
    int wrapperType = 0;        // the framework's wrapper type of the processor
    juce::String hostName;      // the framework's description of the host, "Unknown" if not recognised
    juce::String operatingSystem;
    juce::String device;
    juce::String cpu;           // may be empty
};

/** The facts of this machine and host for a processor. */
SystemFacts currentSystem (const juce::AudioProcessor& processor);

/** The name of a wrapper type; "Undefined" for a number the table does not know. */
juce::String wrapperTypeName (int wrapperType);

/** "Linux" on Linux (on Windows the version's name), else "Unknown OS". */
juce::String operatingSystemName();

/** The processor's brand string from CPUID on x86 (empty when the processor offers none),
    the framework's CPU model elsewhere; trimmed either way. */
juce::String cpuName();

/** "v1.0.0", the product line and the credit lines. */
juce::String aboutText();

/** Plugin type, host name and an empty line, operating system, device, CPU. */
juce::String systemInfo (const SystemFacts& facts);

/** The support mail's body: the product and version, the system information and the
    request for a description of the problem. */
juce::String supportMailBody (const juce::String& systemInfo);

/** The support mail's subject: the product name and " help". */
juce::String supportMailSubject();
} // namespace aboutTexts
