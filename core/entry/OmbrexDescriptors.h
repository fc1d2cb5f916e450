#pragma once

#include "platform/clap/abi/Core.h"
#include "platform/clap/abi/PresetExtensions.h"

/** The identity Ombrex shows a CLAP host: the plug-in descriptor and the descriptor of its
    preset-discovery provider. Constant data, built at load time. */
namespace OmbrexDescriptors
{
    inline constexpr const char* pluginId = "com.velloran.Ombrex";
    inline constexpr const char* presetProviderId = "com.velloran.Ombrex.preset-provider";

    extern const clap_plugin_descriptor_t plugin;
    extern const clap_preset_discovery_provider_descriptor_t presetProvider;
} // namespace OmbrexDescriptors
