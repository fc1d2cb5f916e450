/*
 * Defines the constant descriptors the header declares: the identity, feature list and links a
 * CLAP host reads for the plug-in, and the identity of its preset-discovery provider. The ids come
 * from the header's constants, so the factories and these records agree.
 */
#include "core/entry/OmbrexDescriptors.h"

namespace OmbrexDescriptors
{
namespace
{
    // CLAP reads the feature list up to a null entry, so the trailing nullptr ends it.
    const char* const features[] = { "instrument", nullptr };
} // namespace

const clap_plugin_descriptor_t plugin {
    CLAP_VERSION_INIT,
    pluginId,
    "Ombrex",
    "Velloran, Inc.",
    OMBREX_VENDOR_URL,
    OMBREX_MANUAL_URL,
    OMBREX_SUPPORT_URL,
    "1.0.0",
    "Audio Synth",
    features,
};

const clap_preset_discovery_provider_descriptor_t presetProvider {
    CLAP_VERSION_INIT,
    presetProviderId,
    "Ombrex Presets",
    "Velloran, Inc.",
};
} // namespace OmbrexDescriptors
