// A control follows its parameter at once when the message thread changes it, and at the
// links' next tick when another thread (a host's audio thread) does.
#include "editor/ParameterLink.h"
#include "editor/SharedInterface.h"
#include "tests/editor/EditorFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace ombrex::test;

// Runs the same change once on the message thread and once on a new std::thread that is joined
// before any checks. Either way the change has fully happened before the controls are read. Only
// the thread it ran on decides whether the slider and button show it before deliverPending().
TEST (ParameterLink, AnotherThreadsValueReachesTheControlOnlyAtTheNextTick)
{
    const struct
    {
        const char* thread;
        std::function<void (std::function<void()>)> runOn;
        bool shownAtOnce;
    } cases[] = {
        { "the message thread", [] (auto change) { change(); }, true },
        { "another thread", [] (auto change) { std::thread (change).join(); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.thread);
        EditorFixture fixture;
        auto& cutoff = fixture.parameter (paramCutoff);
        juce::Slider slider;
        juce::ToggleButton poly;
        fixture.shared->attachSlider (parameterIdString (paramCutoff), slider);
        // The returned link is kept for the whole case. Being declared after poly, it is destroyed
        // before the button.
        const auto polyLink = fixture.shared->linkButton (parameterIdString (paramVoices), poly);
        auto& voices = fixture.parameter (paramVoices);

        const auto before = slider.getValue();
        const auto polyBefore = poly.getToggleState();
        c.runOn ([&]
        {
            cutoff.setValueNotifyingHost (0.75f);
            // Setting the opposite of the button's current state means the toggle visibly flips,
            // whatever the fixture's default is.
            voices.setValueNotifyingHost (polyBefore ? 0.0f : 1.0f);
        });

        const auto target = (double) cutoff.convertFrom0to1 (0.75f);
        EXPECT_DOUBLE_EQ (slider.getValue(), c.shownAtOnce ? target : before);
        EXPECT_EQ (poly.getToggleState(), c.shownAtOnce ? ! polyBefore : polyBefore);

        fixture.shared->parameterLinks.deliverPending();
        EXPECT_DOUBLE_EQ (slider.getValue(), target);
        EXPECT_EQ (poly.getToggleState(), ! polyBefore);

        // Removes the slider links while the slider still exists. The slider is declared after the
        // fixture, so it is destroyed first.
        fixture.shared->sliderLinks.clear();
    }
}
