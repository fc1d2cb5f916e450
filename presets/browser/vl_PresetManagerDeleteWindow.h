#pragma once

#include "presets/browser/PresetBrowserPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace vl
{
/** Where the delete window puts its dialog box and buttons in a window of W x H at unit u:
    the box (W/2 - 15u, H/2 - 8u, 30u, 16u); "Cancel" at (W/2 - 10.5u, top + 12u) and
    "Do it!" at (W/2 + 0.5u, top + 12u), each 10u x 3u, rounded coordinate by coordinate. */
struct DeleteWindowLayout
{
    juce::Rectangle<float> dialog;
    juce::Rectangle<int> doIt, cancel;
};

DeleteWindowLayout deleteWindowLayout (float width, float height, float unit);
} // namespace vl

/** The confirmation the browser shows over itself before it deletes the selected preset file
    or folder: it names the target (vl::deletionQuestion), asks "Are you absolutely sure?" and
    offers "Do it!" and "Cancel" (invisible click targets with those ids, drawn by paint).

    "Do it!" deletes through vl::deleteFromLibrary over the library of the browser panel the
    window is a child of; after any attempt the browser shows the rebuilt library with its
    folders reopened down to the deepest that survived. When the target went the window
    closes; a refused target or one that went only in part is told in the dialog, which
    stays. The browser itself stays open. Message thread only. */
class vl_PresetManagerDeleteWindow : public juce::Component,
                                     public juce::Button::Listener
{
public:
    /** For the full path of the preset file or folder to delete. */
    explicit vl_PresetManagerDeleteWindow (const juce::String& targetPath);
    ~vl_PresetManagerDeleteWindow() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** "Do it!" deletes; any other id cancels (the window leaves the panel). */
    void buttonClicked (juce::Button* button) override;

    /** Why the last "Do it!" did not delete everything (translated), or an empty string. */
    const juce::String& getProblem() const noexcept { return problem; }

    float unit = 9.0f;           ///< the panel's unit, set by the creator
    juce::String targetPath;
    juce::Rectangle<float> dialogBounds;
    std::array<std::unique_ptr<juce::TextButton>, 2> confirmButtons;   ///< "Do it!", "Cancel"

private:
    vl::PresetBrowserPanel* panel() const;
    float currentUnit() const;
    juce::File target() const;
    void deleteTarget();

    juce::String problem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vl_PresetManagerDeleteWindow)
};
