#pragma once

#include "platform/clap/abi/PresetExtensions.h"

/** Creates the provider through which a host indexes Ombrex's preset files without an
    instance: it declares the preset file type and the factory and user preset folders, then
    describes one preset file at a time (name, plug-in, creator, flags and features). The host
    destroys it through the returned record. */
const clap_preset_discovery_provider_t* createOmbrexPresetProvider (const clap_preset_discovery_indexer_t* indexer);
