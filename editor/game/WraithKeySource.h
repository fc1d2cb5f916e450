#pragma once

#include "editor/game/WraithKeys.h"

#include <memory>

/** Where the game reads which arrow keys are down at the moment of a tick, independent of
    key-press events and of which window holds the keyboard focus. */
class WraithKeySource
{
public:
    virtual ~WraithKeySource() = default;
    virtual WraithArrows pollArrows() = 0;

    /** Whether the desktop shows a native window of the plug-in's: false once the host
        minimises or unmaps the window it embeds the editor in, which the framework's own
        idea of showing does not see. True where the desktop cannot be asked. */
    virtual bool isViewable (void* /*nativeWindow*/) { return true; }
};

/** The desktop's key state (system::openDesktopKeys: the X11 key state of the game's own
    display connection, or on Windows the asynchronous key state) when it can be read,
    otherwise JUCE's key state (which only knows keys pressed on the plug-in's windows). */
std::unique_ptr<WraithKeySource> makeWraithKeySource();
