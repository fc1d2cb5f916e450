/*
 * Reads and writes the settings document, taking every value from outside as untrusted. A loaded
 * document goes through settingsDocumentParameters to find its "Parameters" element, then
 * sanitisedParameterState rebuilds that element as a fresh ValueTree, checking each value with
 * parseDecimal and clamping it to its parameter's range. decodeHostState checks the host blob's
 * header and length before parseXmlText sees the text. presetFileText and writePresetFile produce
 * the file form, and the two attribute readers fall back rather than fail. The functions share no
 * state.
 */
#include "core/state/SettingsDocument.h"

#include "core/parameters/StrictTextParameters.h"
#include "core/state/AtomicFileWrite.h"
#include "core/state/SafeXml.h"

#include <map>

namespace
{
const juce::Identifier paramTag ("PARAM");
const juce::Identifier idAttribute ("id");
const juce::Identifier valueAttribute ("value");

const juce::String parametersTag ("Parameters");

// The parameter's present 0..1 position from currentPositionOf, taken through its range into its
// own units.
float currentValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (vl::currentPositionOf (parameter));
}

// The fallback is the default in real units. With a range of -24..24, "30" gives 24, while "abc",
// "inf" and "nan" give the default.
float sanitisedValue (const juce::RangedAudioParameter& parameter, const juce::XmlElement& param)
{
    const auto& range = parameter.getNormalisableRange();
    const auto fallback = range.convertFrom0to1 (parameter.getDefaultValue());

    if (! param.hasAttribute (valueAttribute.toString()))
        return fallback;

    const auto value = vl::parseDecimal (param.getStringAttribute (valueAttribute.toString()));

    if (! value.has_value())
        return fallback;

    // Clamping in double before the float cast means that a value such as 1e300 never reaches a
    // float conversion it cannot fit.
    const auto clamped = juce::jlimit ((double) range.start, (double) range.end, *value);
    return range.snapToLegalValue ((float) clamped);
}
} // namespace

// The root tag is matched ignoring case, but the child tag must be exactly "Parameters", and only
// the first such child counts.
const juce::XmlElement* settingsDocumentParameters (const juce::XmlElement& element, const juce::String& stateTag)
{
    if (! element.getTagName().equalsIgnoreCase (stateTag))
        return nullptr;

    for (const auto* child : element.getChildIterator())
        if (child->getTagName() == parametersTag)
            return child;

    return nullptr;
}

juce::ValueTree sanitisedParameterState (const juce::XmlElement& parameters,
                                         const juce::Array<juce::AudioProcessorParameter*>& parameterList,
                                         const juce::Identifier& stateType)
{
    // Only ranged parameters can be listed. If two parameters share an id, emplace keeps the
    // first.
    std::map<juce::String, const juce::RangedAudioParameter*> byId;

    for (auto* parameter : parameterList)
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            byId.emplace (ranged->getParameterID(), ranged);

    // The document's order of first appearance; the last PARAM of an id gives its value.
    juce::StringArray order;
    // For PARAM a=1, PARAM b=2, PARAM a=3, order becomes [a, b] and a takes 3.
    std::map<juce::String, const juce::XmlElement*> lastParam;

    for (const auto* child : parameters.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase (paramTag.toString()))
            continue;

        const auto id = child->getStringAttribute (idAttribute.toString());

        // Unknown ids are dropped here, so they never enter order.
        if (byId.count (id) == 0)
            continue;

        if (lastParam.count (id) == 0)
            order.add (id);

        lastParam[id] = child;
    }

    // Parameters that the document never names come last, in the map's sorted id order.
    for (const auto& [id, parameter] : byId)
        if (lastParam.count (id) == 0)
            order.add (id);

    juce::ValueTree state (stateType);

    for (const auto& id : order)
    {
        const auto found = lastParam.find (id);
        // at cannot throw here, since every id in order came from byId.
        const auto& parameter = *byId.at (id);

        juce::ValueTree child (paramTag);
        child.setProperty (idAttribute, id, nullptr);
        child.setProperty (valueAttribute,
                           found == lastParam.end() ? currentValue (parameter) : sanitisedValue (parameter, *found->second),
                           nullptr);
        state.appendChild (child, nullptr);
    }

    return state;
}

juce::String presetFileText (const juce::XmlElement& document)
{
    return document.toString (juce::XmlElement::TextFormat());
}

bool writePresetFile (const juce::File& file, const juce::XmlElement& document)
{
    return vl::replaceFileWithText (file, presetFileText (document)).wasOk();
}

std::unique_ptr<juce::XmlElement> decodeHostState (const void* data, int sizeInBytes)
{
    // Exactly 8 bytes would be a header with no text.
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);

    if (std::memcmp (bytes, "VC2!", 4) != 0)
        return nullptr;

    // A stored length above the int range turns negative and is refused below.
    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (storedLength <= 0)
        return nullptr;

    // With 20 bytes given and 100 stored, only 12 are read, so the read stays inside the buffer.
    const auto length = juce::jmin (storedLength, sizeInBytes - 8);
    return vl::parseXmlText (juce::String::fromUTF8 (bytes + 8, length));
}

// "3e10" gives 2147483647 and "2.9" gives 2 by truncation. Empty or non-numeric text gives the
// fallback.
int readIntAttribute (const juce::XmlElement& element, juce::StringRef name, int fallback)
{
    if (! element.hasAttribute (name))
        return fallback;

    const auto value = vl::parseDecimal (element.getStringAttribute (name));

    if (! value.has_value())
        return fallback;

    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), *value);
}

juce::String documentPresetName (const juce::XmlElement& root)
{
    return root.hasAttribute ("presetName") ? root.getStringAttribute ("presetName")
                                            : root.getStringAttribute ("PresetName");
}
