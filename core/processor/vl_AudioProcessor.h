#pragma once

#include "core/presetfiles/PresetCacheFile.h"
#include "core/presetfiles/PresetFolderScan.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The maker's reusable processor base: the settings-document operations every product
    implements, and the host program list over a folder of preset files. */
class vl_AudioProcessor : public juce::AudioProcessor
{
public:
    explicit vl_AudioProcessor (const BusesProperties& buses);
    ~vl_AudioProcessor() override;

    /** Applies a settings document; a null element or a foreign tag changes nothing.
        The context is whatever the caller wants to pass along; implementations may ignore it. */
    virtual void loadStateFromXml (const juce::XmlElement* element, const juce::var& context) = 0;

    /** Writes the current state into an element whose tag the caller has already set. */
    virtual void saveStateToXml (juce::XmlElement& element, const juce::var& context) = 0;

    // Program list over the preset files of the scanned folder.
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    /** Rebuilds the program list from a folder: its preset files as vl::listPresetFolder lists
        them, in that order (the preset library's order), named from the folder's
        "preset_info.xml" where it has a name for the file as it is now. A folder that does not
        exist keeps the list. The files are listed before the program lock is taken. */
    void scanPresetFolder (const juce::File& folder);

    /** scanPresetFolder with the folder's listing and the content of its "preset_info.xml"
        (null for none) at hand, as the preset library has them just after its rebuild. */
    void scanPresetFolder (const juce::File& folder, const std::vector<vl::PresetFolderEntry>& listing,
                           const vl::PresetCacheContent* cache);

    /** Scans the last scanned folder again when it still exists. */
    void rescanPresetFolder();

    struct ProgramEntry
    {
        juce::File file;
        juce::String name;
        bool nameKnown = false;
    };

    /** A program list made on any thread (it touches nothing of the processor), to be put in
        place on the message thread with installProgramList: no entries for a folder that does
        not exist, which keeps the list. */
    struct ProgramList
    {
        juce::File folder;
        std::optional<juce::Array<ProgramEntry>> entries;
    };

    /** The program list scanPresetFolder makes from a listing and the cache's content. */
    static ProgramList programListOf (const juce::File& folder, const std::vector<vl::PresetFolderEntry>& listing,
                                      const vl::PresetCacheContent* cache);

    void installProgramList (ProgramList list);

    /** The display name of a preset file in the program list: the "PresetName" of the
        root's first "PluginState" child, else the root's "presetName" when it has that
        attribute, else its "PresetName"; the file name without extension when these are
        empty or the file does not parse. */
    static juce::String presetNameFromFile (const juce::File& file);

    /** The preset file at a program-list index, or an empty file outside the list. */
    juce::File getProgramFile (int index) const;

    /** Parses a preset file and applies it with loadStateFromXml when it is a settings
        document (its root's tag equals `stateTag` ignoring case and it has a "Parameters"
        child). Returns false, changing nothing, for a missing, unreadable, unparsable or
        foreign file. */
    bool loadPresetFile (const juce::File& file, const juce::var& context);

    /** Tells the host that latency, parameter information and program changed, and repaints
        the active editor when there is one: at once on the message thread, else through a
        message to it (a host's thread that holds the message manager's lock included). */
    void notifyPresetChanged();

    juce::String currentPresetName;
    juce::String stateTag;
    int currentProgram = 0;
    juce::URL factoryContentUrl;               // the factory-content download's address
    juce::String factoryContentSha256;         // the SHA-256 its package must have
    bool factoryContentMissing = false;        // lets the preset browser offer the download

protected:
    /** Index of the program whose file is the given one, or -1. */
    int findProgram (const juce::File& file) const;

    /** The folder of the last scan (empty before the first). */
    juce::File getScannedFolder() const;

private:
    class EditorRepaint;

    int visibleProgramCount() const; // with programLock held
    std::unique_ptr<juce::XmlElement> readSettingsDocument (const juce::File& file) const;

    juce::Array<ProgramEntry> programs;
    mutable juce::SpinLock programLock;
    std::shared_ptr<const juce::String> scannedFolder; // swapped with std::atomic_exchange
    // The program count of the first scan that found the folder (-1 before it): later scans
    // never show the host more programs than that.
    int programLimit = -1;
    std::unique_ptr<EditorRepaint> editorRepaint;
};
