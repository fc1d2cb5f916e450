/*
 * Builds a processor first and the editor's shared interface over it, then clears the undo
 * history. The other helpers read parameters through the processor's value tree and sync that tree
 * before touching the undo manager.
 */
#include "tests/editor/EditorFixture.h"

namespace ombrex::test
{
EditorFixture::EditorFixture() : EditorFixture ([] { return std::make_unique<OmbrexAudioProcessor>(); }) {}

EditorFixture::EditorFixture (const std::function<std::unique_ptr<OmbrexAudioProcessor>()>& makeProcessor)
    : processor (makeProcessor()),
      shared (std::make_unique<SharedInterface> (*processor, processor->valueTreeState))
{
    clearUndo();
}

EditorFixture::~EditorFixture()
{
    // The shared interface is released before the processor it was built over.
    shared.reset();
    processor.reset();
}

juce::RangedAudioParameter& EditorFixture::parameter (NumericalParamID id) const
{
    return *processor->valueTreeState.getParameter (parameterIdString (id));
}

float EditorFixture::valueOf (NumericalParamID id) const
{
    auto& p = parameter (id);
    // getValue is normalised to 0..1; convertFrom0to1 maps it back into the parameter's own range.
    return p.convertFrom0to1 (p.getValue());
}

void EditorFixture::clearUndo()
{
    // copyState is called for its side effect: the tree syncs its values and records any pending
    // change, which the next line then forgets.
    processor->valueTreeState.copyState();
    processor->undoManager.clearUndoHistory();
}

int EditorFixture::undoSteps()
{
    // Syncing first makes a change made just before this call show up in the count.
    processor->valueTreeState.copyState();
    return processor->undoManager.getUndoDescriptions().size();
}

bool showsColour (juce::Colour pixel, juce::Colour b, int tolerance)
{
    // An alpha above 96 counts as mostly covered, and both colours are compared as opaque so that
    // antialiasing's partial alpha does not count against the match.
    return pixel.getAlpha() > 96 && near (pixel.withAlpha ((juce::uint8) 255), b.withAlpha ((juce::uint8) 255), tolerance);
}
} // namespace ombrex::test
