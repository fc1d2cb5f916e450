/*
 * Keeps the host program list over a folder of preset files and loads settings documents from
 * those files. A scan lists the folder and reads its name cache without the lock, builds a
 * ProgramList, and installProgramList swaps it in under programLock. Names the cache lacks are
 * read from the file the first time the host asks for them. The scanned folder's path sits in a
 * shared pointer swapped atomically. Loading a program checks the file, applies it through
 * loadStateFromXml, tells the host and repaints the editor through EditorRepaint.
 */
#include "core/processor/vl_AudioProcessor.h"

#include "core/presetfiles/PresetCacheFile.h"
#include "core/presetfiles/PresetFolderScan.h"
#include "core/state/SafeXml.h"
#include "core/state/SettingsDocument.h"

//==============================================================================
/** Repaints the processor's active editor from the message thread. */
class vl_AudioProcessor::EditorRepaint final : public juce::AsyncUpdater
{
public:
    explicit EditorRepaint (juce::AudioProcessor& processorIn) : processor (processorIn) {}
    // Cancelling keeps a queued repaint from running after this helper is gone.
    ~EditorRepaint() override { cancelPendingUpdate(); }

    void request()
    {
        // On the message thread the editor repaints at once; any other thread posts the repaint to
        // it.
        if (juce::MessageManager::existsAndIsCurrentThread())
            handleAsyncUpdate();
        else
            triggerAsyncUpdate();
    }

private:
    void handleAsyncUpdate() override
    {
        if (auto* editor = processor.getActiveEditor())
            editor->repaint();
    }

    juce::AudioProcessor& processor;
};

vl_AudioProcessor::vl_AudioProcessor (const BusesProperties& buses)
    : juce::AudioProcessor (buses),
      editorRepaint (std::make_unique<EditorRepaint> (*this))
{
}

vl_AudioProcessor::~vl_AudioProcessor() = default;

//==============================================================================
juce::String vl_AudioProcessor::presetNameFromFile (const juce::File& file)
{
    // A file that does not parse falls straight through to its file name.
    if (const auto root = vl::parseXmlFile (file))
    {
        if (const auto* pluginState = vl::findChildIgnoringCase (*root, "PluginState"))
        {
            const auto name = pluginState->getStringAttribute ("PresetName");

            if (name.isNotEmpty())
                return name;
        }

        const auto name = documentPresetName (*root);

        if (name.isNotEmpty())
            return name;
    }

    return file.getFileNameWithoutExtension();
}

std::unique_ptr<juce::XmlElement> vl_AudioProcessor::readSettingsDocument (const juce::File& file) const
{
    auto root = vl::parseXmlFile (file);

    // Only a root in which settingsDocumentParameters finds parameters under stateTag is returned;
    // anything else gives null and loads nothing.
    if (root == nullptr || settingsDocumentParameters (*root, stateTag) == nullptr)
        return nullptr;

    return root;
}

bool vl_AudioProcessor::loadPresetFile (const juce::File& file, const juce::var& context)
{
    const auto document = readSettingsDocument (file);

    if (document == nullptr)
        return false;

    loadStateFromXml (document.get(), context);
    return true;
}

//==============================================================================
void vl_AudioProcessor::scanPresetFolder (const juce::File& folder)
{
    // Everything that touches the disk happens before the lock is taken.
    if (! folder.isDirectory())
    {
        // A missing folder scans with no listing and no cache. programListOf then gives no
        // entries, and the current list stays.
        scanPresetFolder (folder, {}, nullptr);
        return;
    }

    const auto listing = vl::listPresetFolder (folder);
    // The cache read is capped by a byte limit derived from the number of listed preset files.
    const auto cache = vl::readPresetCacheFile (folder.getChildFile (vl::presetCacheFileName),
                                                vl::presetCacheByteLimit (vl::countListedPresetFiles (listing)));
    scanPresetFolder (folder, listing, cache.has_value() ? &*cache : nullptr);
}

void vl_AudioProcessor::scanPresetFolder (const juce::File& folder, const std::vector<vl::PresetFolderEntry>& listing,
                                          const vl::PresetCacheContent* cache)
{
    installProgramList (programListOf (folder, listing, cache));
}

vl_AudioProcessor::ProgramList vl_AudioProcessor::programListOf (const juce::File& folder,
                                                                 const std::vector<vl::PresetFolderEntry>& listing,
                                                                 const vl::PresetCacheContent* cache)
{
    ProgramList list { folder, {} };

    if (! folder.isDirectory())
        return list;

    // Names come from the preset library's cache file where it has one for the file as the
    // listing found it; the rest are read when asked for.
    auto& entries = list.entries.emplace();

    vl::forEachPresetFile (listing, [&] (const vl::PresetFolderEntry& entry)
    {
        juce::String name;

        if (cache != nullptr)
            if (const auto found = cache->entries.find (entry.relativePath);
                found != cache->entries.end() && vl::cacheEntryMatches (found->second, entry.stamp))
                name = found->second.name;

        entries.add ({ entry.file, name, name.isNotEmpty() });
    });

    return list;
}

void vl_AudioProcessor::installProgramList (ProgramList list)
{
    // The folder is recorded even when it does not exist, so getScannedFolder reports it and
    // rescanPresetFolder checks it again.
    std::atomic_exchange (&scannedFolder, std::make_shared<const juce::String> (list.folder.getFullPathName()));

    if (! list.entries.has_value())
        return;

    const juce::SpinLock::ScopedLockType lock (programLock);
    // The old entries move into `list` and are freed when the parameter goes out of scope, after
    // the lock is released.
    programs.swapWith (*list.entries);

    // Only the first install with entries sets the limit. After a first scan of 12 files, a later
    // scan of 15 still shows 12 programs, and a later scan of 9 shows 9.
    if (programLimit < 0)
        programLimit = programs.size();
}

void vl_AudioProcessor::rescanPresetFolder()
{
    const auto folder = getScannedFolder();

    // Nothing is scanned before a first scan or once the folder is gone.
    if (folder != juce::File() && folder.isDirectory())
        scanPresetFolder (folder);
}

juce::File vl_AudioProcessor::getScannedFolder() const
{
    const auto path = std::atomic_load (&scannedFolder);
    return path == nullptr || path->isEmpty() ? juce::File() : juce::File (*path);
}

int vl_AudioProcessor::findProgram (const juce::File& file) const
{
    const juce::SpinLock::ScopedLockType lock (programLock);

    for (int i = 0; i < programs.size(); ++i)
        if (programs.getReference (i).file == file)
            return i;

    return -1;
}

//==============================================================================
int vl_AudioProcessor::visibleProgramCount() const
{
    const auto count = programs.size();
    return (programLimit < 0 || programLimit > count) ? count : programLimit;
}

int vl_AudioProcessor::getNumPrograms()
{
    const juce::SpinLock::ScopedLockType lock (programLock);
    // At least one program is reported even when the list is empty; getProgramName answers that
    // slot with currentPresetName.
    return juce::jmax (1, visibleProgramCount());
}

int vl_AudioProcessor::getCurrentProgram()
{
    const juce::SpinLock::ScopedLockType lock (programLock);

    if (currentProgram < 0)
        return 0;

    // The index is clamped into the visible range: with 12 visible programs, a current index of 20
    // reads as 11.
    return juce::jmin (currentProgram, juce::jmax (visibleProgramCount() - 1, 0));
}

const juce::String vl_AudioProcessor::getProgramName (int index)
{
    juce::File file;

    {
        const juce::SpinLock::ScopedLockType lock (programLock);

        // Outside the list, including the one slot reported for an empty list, the name is that of
        // the preset loaded now.
        if (! juce::isPositiveAndBelow (index, programs.size()))
            return currentPresetName;

        const auto& entry = programs.getReference (index);

        if (entry.nameKnown)
            return entry.name;

        file = entry.file;
    }

    // Read without the lock; the list may have been rebuilt meanwhile, so the name is only
    // stored when the entry still holds the same file.
    const auto name = presetNameFromFile (file);

    const juce::SpinLock::ScopedLockType lock (programLock);

    if (juce::isPositiveAndBelow (index, programs.size()))
    {
        auto& entry = programs.getReference (index);

        if (entry.file == file)
        {
            entry.name = name;
            entry.nameKnown = true;
        }
    }

    return name;
}

void vl_AudioProcessor::setCurrentProgram (int index)
{
    juce::File file;

    {
        const juce::SpinLock::ScopedLockType lock (programLock);

        if (! juce::isPositiveAndBelow (index, programs.size()))
            return;

        file = programs.getReference (index).file;
    }

    // The file is read without the lock held.
    const auto document = readSettingsDocument (file);

    if (document == nullptr)
        return;

    // The current program changes only once the file has proved to be a settings document; a
    // failed load leaves it and the state as they were.
    currentProgram = index;
    loadStateFromXml (document.get(), {});
    notifyPresetChanged();
}

void vl_AudioProcessor::notifyPresetChanged()
{
    updateHostDisplay (ChangeDetails().withLatencyChanged (true).withParameterInfoChanged (true).withProgramChanged (true));
    editorRepaint->request();
}

juce::File vl_AudioProcessor::getProgramFile (int index) const
{
    const juce::SpinLock::ScopedLockType lock (programLock);
    return juce::isPositiveAndBelow (index, programs.size()) ? programs.getReference (index).file : juce::File();
}
