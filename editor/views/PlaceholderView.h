#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SharedInterface;

/** What the About, Settings and Extras views are until each is built: an opaque overlay over
    the whole editor that a click takes off the screen, the way the views close themselves
    (their parent removes them from its children; the editor keeps owning them). */
class PlaceholderView : public juce::Component
{
public:
    explicit PlaceholderView (SharedInterface& shared);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

protected:
    SharedInterface& shared;
};
