#pragma once

#include "presets/library/PresetFileOperations.h"
#include "tests/core/SilentProcessor.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace ombrex::test
{
/** A processor whose whole state is one number: it applies and writes settings documents the
    way the real one does (tag ignoring case, a "Parameters" child required) and counts what the
    host is told. */
class DocumentProcessor : public SilentProcessor
{
public:
    DocumentProcessor()
    {
        stateTag = "OmbrexSettings";
        currentPresetName = "- Init -";
        addListener (&host);
    }

    ~DocumentProcessor() override { removeListener (&host); }

    const juce::String getName() const override { return "Ombrex"; }

    void loadStateFromXml (const juce::XmlElement* element, const juce::var&) override
    {
        if (element == nullptr || ! element->getTagName().equalsIgnoreCase (stateTag))
            return;

        const auto* parameters = element->getChildByName ("Parameters");

        if (parameters == nullptr)
            return;

        currentPresetName = element->getStringAttribute ("PresetName");
        value = parameters->getDoubleAttribute ("value");
        ++loads;
    }

    void saveStateToXml (juce::XmlElement& element, const juce::var&) override
    {
        element.setAttribute ("PresetName", currentPresetName);
        element.setAttribute ("Version", 65536);
        element.createNewChildElement ("Parameters")->setAttribute ("value", value);
    }

    using vl_AudioProcessor::findProgram;

    /** What the host is told the program count is, when set: a library that size. */
    int getNumPrograms() override { return programsShown > 0 ? programsShown : vl_AudioProcessor::getNumPrograms(); }
    int programsShown = 0;

    double value = 0.0;
    int loads = 0;
    int hostNotifications = 0;

private:
    struct Host : juce::AudioProcessorListener
    {
        explicit Host (int& countIn) : count (countIn) {}

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.programChanged)
                ++count;
        }

        int& count;
    };

    Host host { hostNotifications };
};

inline juce::File freshFolder (const char* hint)
{
    return juce::File (juce::String (makeTempFolder (hint)));
}

inline void writeText (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.create().wasOk()) << file.getFullPathName();
    ASSERT_TRUE (file.replaceWithText (text)) << file.getFullPathName();
}

/** A settings document with the given root attributes and state value. */
inline juce::String presetText (const juce::String& attributes, double value = 0.5)
{
    return "<OmbrexSettings " + attributes + "><Parameters value=\"" + juce::String (value) + "\"/></OmbrexSettings>";
}

/** Writes a preset named `name` (its "PresetName") at `path` below `root`. */
inline void writePreset (const juce::File& root, const juce::String& path, const juce::String& name, double value = 0.5)
{
    writeText (root.getChildFile (path), presetText ("PresetName=\"" + name + "\"", value));
}

/** Paths of the library's flat list relative to the presets folder. */
inline juce::StringArray relativePaths (const vl::PresetLibrary& library)
{
    juce::StringArray paths;

    for (const auto& file : library.presetFiles)
        paths.add (file.getRelativePathFrom (library.presetsFolder));

    return paths;
}

/** The tree as one line per node: indentation by depth, type, name and (for presets) index. */
inline juce::String describeTree (const juce::ValueTree& node, int depth = 0)
{
    auto line = juce::String::repeatedString ("  ", depth) + node.getType().toString() + " " + node["name"].toString();

    if (node.hasType (vl::libraryNodeTypes[vl::presetNodeType]) || node.hasType (vl::libraryNodeTypes[vl::sampleNodeType]))
        line << " #" << (int) node["index"];

    line << "\n";

    for (const auto& child : node)
        line << describeTree (child, depth + 1);

    return line;
}

/** A file chooser that answers every request with the file or folder a test set beforehand. */
class FakeFileChooser : public vl::PresetFileChooser
{
public:
    void chooseFileToImport (const juce::File& initialFolder, Chosen chosen) override
    {
        requests.add ("import at " + initialFolder.getFileName());
        chosen (answer);
    }

    void chooseExportFolder (const juce::File& initialFolder, const juce::String& fileName, Chosen chosen) override
    {
        requests.add ("export " + fileName + " at " + initialFolder.getFileName());
        chosen (answer);
    }

    juce::File answer;
    juce::StringArray requests;
};

class FakeClipboard : public vl::PresetClipboard
{
public:
    void copyText (const juce::String& newText) override { text = newText; }
    juce::String getText() override { return text; }

    juce::String text;
};

/** A presets folder with a library and its operations over a DocumentProcessor, the chooser and
    clipboard replaced by fakes that the test reaches through `chooser` and `clipboard`. */
struct LibraryBench
{
    explicit LibraryBench (const char* hint = "presets") : LibraryBench (freshFolder (hint)) {}

    explicit LibraryBench (const juce::File& presetsFolder)
        : folder (presetsFolder), library (processor, folder)
    {
        auto chooserFake = std::make_unique<FakeFileChooser>();
        auto clipboardFake = std::make_unique<FakeClipboard>();
        chooser = chooserFake.get();
        clipboard = clipboardFake.get();
        operations = std::make_unique<vl::PresetFileOperations> (library, std::move (chooserFake),
                                                                 std::move (clipboardFake));
    }

    juce::File file (const juce::String& path) const { return folder.getChildFile (path); }

    DocumentProcessor processor;
    juce::File folder;
    vl::PresetLibrary library;
    FakeFileChooser* chooser = nullptr;
    FakeClipboard* clipboard = nullptr;
    std::unique_ptr<vl::PresetFileOperations> operations;
};
} // namespace ombrex::test
