#pragma once

#include "core/processor/OmbrexAudioProcessor.h"
#include "editor/SharedInterface.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/Snapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ombrex::test
{
/** A real processor with the editor's shared context over it, as the editor window makes
    them, for constructing widgets without a window. The undo history starts empty. */
struct EditorFixture
{
    EditorFixture();

    /** Over a processor that `makeProcessor` builds (a test's own subclass), once the
        framework is up. */
    explicit EditorFixture (const std::function<std::unique_ptr<OmbrexAudioProcessor>()>& makeProcessor);
    ~EditorFixture();

    juce::RangedAudioParameter& parameter (NumericalParamID id) const;
    float valueOf (NumericalParamID id) const; // denormalised

    /** The number of undo steps the processor's undo manager holds now. The parameter tree
        records a change only when it syncs its values, which this does first. */
    int undoSteps();

    /** Records what the tree has not yet recorded, then forgets every undo step. */
    void clearUndo();

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<OmbrexAudioProcessor> processor;
    std::unique_ptr<SharedInterface> shared;
};

/** True when a pixel of a thin line or an antialiased edge shows colour b: mostly covered,
    and its colour (alpha aside) near b's. */
bool showsColour (juce::Colour pixel, juce::Colour b, int tolerance = 6);
} // namespace ombrex::test
