/*
 * Builds, once per process, a small presets folder under a fresh folder, plus one preset outside
 * it that a symbolic link inside the folder points at, and keeps a processor that reads and writes
 * settings documents the way the real one does. instance() makes the library on first use and
 * never deletes it. The constructor writes every file before returning, so any reader that goes
 * through instance() sees the whole folder. requireOutsideUntouched compares the outside file with
 * the exact text it was given, so that writing through the link can be detected.
 */
#include "fuzz/support/SmallLibrary.h"

#include "fuzz/support/FuzzSupport.h"
#include "tests/core/SilentProcessor.h"

namespace ombrex::fuzz
{
namespace
{
constexpr auto outsideText = "<OmbrexSettings PresetName=\"Outside\"><Parameters/></OmbrexSettings>";

void writeText (const juce::File& file, const juce::String& text)
{
    require (file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText (text),
             "could not write the small library");
}

/** Reads and writes settings documents as the processor does, without a sound. */
class DocumentProcessor final : public ombrex::test::SilentProcessor
{
public:
    DocumentProcessor()
    {
        stateTag = "OmbrexSettings";
        currentPresetName = "- Init -";
    }

    const juce::String getName() const override { return "Ombrex"; }
};
} // namespace

SmallLibrary& SmallLibrary::instance()
{
    // Never deleted, so the library, its JUCE initialiser and its processor stay alive until the
    // process ends.
    static auto* made = new SmallLibrary();
    return *made;
}

SmallLibrary::SmallLibrary()
    : folder (freshFolder ("small-library").getChildFile ("Presets")),
      outside (folder.getSiblingFile ("Outside.vlpreset")),
      processor (std::make_unique<DocumentProcessor>())
{
    const auto document = [] (const char* attributes)
    {
        return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<OmbrexSettings ") + attributes
               + " Version=\"65536\">\n  <Parameters>\n    <PARAM id=\"Cutoff\" value=\"1200.0\"/>\n  "
                 "</Parameters>\n</OmbrexSettings>\n";
    };

    writeText (folder.getChildFile ("Factory/BASS/Low.vlpreset"), document ("PresetName=\"Low\""));
    // The document carries two attributes that differ only in case: the first is empty and the
    // second holds the name.
    writeText (folder.getChildFile ("Factory/PAD/Wide.vlpreset"), document ("presetName=\"\" PresetName=\"Wide\""));
    writeText (folder.getChildFile ("User/Mine.vlpreset"), document ("PresetName=\"Mine\""));
    writeText (folder.getChildFile ("User/Sample.vlpreset"), document ("PresetName=\"Sample\" Sample=\"1\""));
    // Not XML, yet it still counts as one of the six preset files.
    writeText (folder.getChildFile ("User/Broken.vlpreset"), "not a document");
    writeText (folder.getChildFile ("User/notes.txt"), "notes");
    require (folder.getChildFile ("User/Folder.vlpreset").createDirectory().wasOk(), "could not write the small library");
    writeText (outside, outsideText);
    // The link is created inside the folder but points at the outside file; passing true replaces
    // a link that is already there.
    require (outside.createSymbolicLink (folder.getChildFile ("User/Link.vlpreset"), true),
             "could not write the small library");
}

void SmallLibrary::requireOutsideUntouched() const
{
    require (outside.loadFileAsString() == outsideText, "a preset outside the presets folder changed");
}
} // namespace ombrex::fuzz
