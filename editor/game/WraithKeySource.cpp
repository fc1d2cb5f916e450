#include "editor/game/WraithKeySource.h"

#include "editor/game/JuceWraithKeySource.h"
#include "editor/game/X11WraithKeySource.h"

std::unique_ptr<WraithKeySource> makeWraithKeySource()
{
    auto x11 = std::make_unique<X11WraithKeySource>();
    if (x11->isConnected())
        return x11;
    return std::make_unique<JuceWraithKeySource>();
}
