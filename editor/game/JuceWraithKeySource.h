#pragma once

#include "editor/game/WraithKeySource.h"

/** The arrows as JUCE's key state knows them: keys pressed while one of the plug-in's windows
    has the focus. The fallback when the X server's own state cannot be read. */
class JuceWraithKeySource final : public WraithKeySource
{
public:
    WraithArrows pollArrows() override;
};
