/*
 * Chooses how the game reads held arrows. It uses the desktop's own key state when that opens, and
 * otherwise falls back to JUCE's key state.
 */
#include "editor/game/WraithKeySource.h"

#include "editor/game/JuceWraithKeySource.h"

namespace
{
/** The desktop's key state, as the game polls it. */
class DesktopWraithKeySource final : public WraithKeySource
{
public:
    explicit DesktopWraithKeySource (std::unique_ptr<vl::system::DesktopKeys> keysIn) : keys (std::move (keysIn)) {}

    WraithArrows pollArrows() override { return keys->pollArrows(); }
    bool isViewable (void* nativeWindow) override { return keys->isViewable (nativeWindow); }

private:
    std::unique_ptr<vl::system::DesktopKeys> keys;
};
} // namespace

std::unique_ptr<WraithKeySource> makeWraithKeySource()
{
    // An empty result means the desktop's keys cannot be read, so the JUCE source is used instead.
    if (auto desktop = vl::system::openDesktopKeys())
        return std::make_unique<DesktopWraithKeySource> (std::move (desktop));
    return std::make_unique<JuceWraithKeySource>();
}
