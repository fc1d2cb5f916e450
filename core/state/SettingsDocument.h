#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The settings document: the element (tag "OmbrexSettings") with "PresetName", "Version" and
    a "Parameters" child holding one "PARAM" ("id", "value") per parameter. It is the content of
    preset files, of the clipboard and, in binary form with the editor size, of the host state.
    These are the rules for reading and writing it; OmbrexAudioProcessor applies them. */

/** The version code written into every document: 1.0.0 packed as bytes. */
constexpr int settingsDocumentVersion = 0x010000;

/** The "Parameters" child of a settings document: the first child of exactly that tag, when
    the element's tag is `stateTag` (letter case ignored). Null for anything else, which is
    then no settings document: loading it changes nothing. */
const juce::XmlElement* settingsDocumentParameters (const juce::XmlElement& element, const juce::String& stateTag);

/** The "Parameters" state to hand to the parameter tree for a document's "Parameters" element:
    one "PARAM" per parameter, in the document's order, then any the document lacks at their
    current values (the framework's state replacement keeps those too). A named parameter
    whose value is missing, not a decimal number or not finite gets its default; any other
    value is clamped to the parameter's range. PARAMs with ids no parameter has, repeated ids
    (the last one counts) and anything else in the element are dropped. */
juce::ValueTree sanitisedParameterState (const juce::XmlElement& parameters,
                                         const juce::Array<juce::AudioProcessorParameter*>& parameterList,
                                         const juce::Identifier& stateType);

/** A preset file's text: the XML declaration, an empty line, then the element with two-space
    indentation, attributes wrapped at 60 columns and CR LF line ends. */
juce::String presetFileText (const juce::XmlElement& document);

/** Writes a preset file in that form (whole or not at all: replaceFileAtomically), also under
    a name that starts with '~'. Returns false when it could not be written. */
bool writePresetFile (const juce::File& file, const juce::XmlElement& document);

/** The element of a host state in the framework's binary XML form ("VC2!", a 32-bit
    little-endian length, the UTF-8 text), or null when the data is 8 bytes or shorter, lacks
    the header, has no positive length or does not parse. The length is capped by the size. */
std::unique_ptr<juce::XmlElement> decodeHostState (const void* data, int sizeInBytes);

/** The preset name a document's root gives: its "presetName" attribute when it has one (an
    older form of the name), else its "PresetName". */
juce::String documentPresetName (const juce::XmlElement& root);

/** An integer attribute from outside, clamped to the int range before conversion;
    `fallback` when it is absent or not a number. */
int readIntAttribute (const juce::XmlElement& element, juce::StringRef name, int fallback);
