#pragma once

// Every CLAP 1.2.7 declaration Ombrex uses, in one include.

#include "platform/clap/abi/AudioExtensions.h"
#include "platform/clap/abi/Core.h"
#include "platform/clap/abi/Events.h"
#include "platform/clap/abi/GuiExtension.h"
#include "platform/clap/abi/HostExtensions.h"
#include "platform/clap/abi/ParamsAndState.h"
#include "platform/clap/abi/PresetExtensions.h"
#include "platform/clap/abi/Process.h"
