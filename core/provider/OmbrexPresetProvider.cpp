#include "core/provider/OmbrexPresetProvider.h"

#include "core/entry/OmbrexDescriptors.h"
#include "core/presetfiles/FactoryPresetInstaller.h"
#include "core/state/Leftovers.h"
#include "core/state/SafeFileRead.h"
#include "core/state/SafeXml.h"
#include "core/state/SettingsDocument.h"
#include "core/presetfiles/PresetsFolder.h"
#include "platform/clap/PresetDiscoveryProvider.h"

#include <array>
#include <string>

namespace
{
constexpr const char* unreadableFileMessage = "Ombrex: preset file could not be read";
constexpr const char* creator = "Velloran, Inc.";

struct CategoryFeature
{
    const char* folder;
    const char* feature;
};

// By the name of a preset's folder, compared ignoring case; the first match counts.
constexpr std::array<CategoryFeature, 5> categoryFeatures { {
    { "BASS", "bass" },
    { "LEAD", "lead" },
    { "PAD", "pad" },
    { "PERC", "percussion" },
    { "FX", "sound-effect" },
} };

/** The part of a path between its last separator ('/' or '\\') and its last full stop, or
    to its end when no full stop follows the last separator. */
juce::String nameFromPath (const juce::String& path)
{
    const int start = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\')) + 1;
    const int dot = path.lastIndexOfChar ('.');
    return path.substring (start, dot >= start ? dot : path.length());
}

/** True for a path below the presets folder that passes through one of our staging folders. */
bool isInStagingFolder (const juce::String& path)
{
    const auto root = presetsRootFolder();

    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).isAChildOf (root))
        return false;

    const auto relative = juce::File (path).getRelativePathFrom (root);

    for (const auto& name : juce::StringArray::fromTokens (relative, juce::File::getSeparatorString(), ""))
        if (vl::isStagingFolderName (name))
            return true;

    return false;
}

/** The category feature of the folder a preset lies in, or null. */
const char* categoryFeatureFor (const juce::File& file)
{
    const auto folderName = file.getParentDirectory().getFileName();

    for (const auto& row : categoryFeatures)
        if (folderName.equalsIgnoreCase (row.folder))
            return row.feature;

    return nullptr;
}

class OmbrexPresetProvider final : public vl::clap::PresetDiscoveryProvider
{
public:
    explicit OmbrexPresetProvider (const clap_preset_discovery_indexer_t* indexerIn)
        : PresetDiscoveryProvider (&OmbrexDescriptors::presetProvider, indexerIn),
          factoryPath (presetsRootFolder().getChildFile ("Factory").getFullPathName().toStdString()),
          userPath (presetsRootFolder().getChildFile ("User").getFullPathName().toStdString())
    {
    }

protected:
    bool init() override
    {
        if (indexer == nullptr)
            return false;

        const clap_preset_discovery_filetype_t fileType { "Ombrex Preset", "Velloran Ombrex preset", "vlpreset" };

        if (! indexer->declare_filetype (indexer, &fileType))
            return false;

        // A host may index before any instance has run here: the factory content is installed
        // as a new instance installs it, and only folders that exist are declared.
        installFactoryPresetsIfMissing (presetsRootFolder());

        declareLocation (CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "Ombrex Factory", factoryPath);
        declareLocation (CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, "Ombrex User", userPath);
        return true;
    }

    bool getMetadata (uint32_t locationKind, const char* location,
                      const clap_preset_discovery_metadata_receiver_t* receiver) override
    {
        if (receiver == nullptr || location == nullptr || locationKind != CLAP_PRESET_DISCOVERY_LOCATION_FILE)
            return false;

        const auto path = juce::String::fromUTF8 (location);

        if (! juce::File::createFileWithoutCheckingPath (path).hasFileExtension ("vlpreset"))
            return false;

        // An import or an extraction under way (or one that died) holds no preset of the user's.
        if (isInStagingFolder (path))
            return false;

        // A relative path names no file we could find; report it as unreadable.
        if (! juce::File::isAbsolutePath (path))
            return unreadable (receiver);

        const juce::File file (path);
        auto name = nameFromPath (path);

        if (const auto document = vl::parseXmlFile (file))
        {
            if (const auto fromDocument = documentPresetName (*document); fromDocument.isNotEmpty())
                name = fromDocument;
        }
        else if (! vl::isRegularFile (file))
        {
            // Missing, a folder, or a FIFO or device that no preset could be read from.
            return unreadable (receiver);
        }

        if (! receiver->begin_preset (receiver, name.toRawUTF8(), location))
            return false;

        const clap_universal_plugin_id_t pluginId { "clap", OmbrexDescriptors::pluginId };
        receiver->add_plugin_id (receiver, &pluginId);
        receiver->add_creator (receiver, creator);
        receiver->set_flags (receiver, isUserPreset (file) ? CLAP_PRESET_DISCOVERY_IS_USER_CONTENT
                                                           : CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
        receiver->add_feature (receiver, "instrument");
        receiver->add_feature (receiver, "synthesizer");

        if (const auto* category = categoryFeatureFor (file))
            receiver->add_feature (receiver, category);

        return true;
    }

private:
    void declareLocation (uint32_t flags, const char* name, const std::string& path) const
    {
        if (path.empty() || ! juce::File (juce::String::fromUTF8 (path.c_str())).isDirectory())
            return;

        const clap_preset_discovery_location_t declared { flags, name, CLAP_PRESET_DISCOVERY_LOCATION_FILE, path.c_str() };
        indexer->declare_location (indexer, &declared);
    }

    bool isUserPreset (const juce::File& file) const
    {
        return ! userPath.empty() && file.isAChildOf (juce::File (juce::String::fromUTF8 (userPath.c_str())));
    }

    static bool unreadable (const clap_preset_discovery_metadata_receiver_t* receiver)
    {
        receiver->on_error (receiver, 0, unreadableFileMessage);
        return false;
    }

    const std::string factoryPath;
    const std::string userPath;
};
} // namespace

const clap_preset_discovery_provider_t* createOmbrexPresetProvider (const clap_preset_discovery_indexer_t* indexer)
{
    return (new OmbrexPresetProvider (indexer))->provider();
}
