#pragma once

#include "editor/ParameterLink.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class SharedInterface;

/** Where the parts of a lever switch lie, in pixels, for its size, layout unit, number of
    rows, row pitch (in units) and side (1: lever column at the right edge; anything else:
    at the left). The rows' block is centred vertically. */
struct PanelSwitchGeometry
{
    float unit, width, height;
    int numRows;
    float rowPitch;
    int side;

    float leverCentreX() const noexcept;
    float blockHeight() const noexcept;
    float blockTop() const noexcept;
    float rowCentre (int row) const noexcept;

    /** The row nearest to a height: halves go to the lower row; above the first row gives
        row 0, below the last the last row, and a pitch of 0 or less row 0. */
    int rowAt (float y) const noexcept;

    /** The switch takes clicks within 2.2 units either side of its lever column. */
    bool hitsLeverColumn (float x) const noexcept;
};

/** The panel's multi-position lever switch for a choice parameter: a slot with a lever and
    one labelled row per position, each row naming the parameter value it selects. A click or
    drag moves the lever to the nearest row as one complete, undoable gesture; the lever
    always shows the parameter's value, so automation and undo move it too. */
class PanelSwitch : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    struct Row
    {
        juce::String label; // may hold one "\n" between two lines
        int icon = 0;       // 0 for none, else 1..8 (drawSwitchIcon)
        int value = 0;      // the parameter value (a choice index) this row selects
    };

    /** `rows` lists the positions from the top and holds at least one. */
    PanelSwitch (SharedInterface& shared, juce::RangedAudioParameter& parameter, std::vector<Row> rows,
                 int side, float rowPitch, juce::UndoManager* undoManager);

    /** The row whose value is nearest to the parameter's value; a tie goes to the upper row. */
    int currentRow() const;

    PanelSwitchGeometry geometry() const noexcept;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

private:
    void selectRowAt (const juce::MouseEvent& e);
    void paintRowLabel (juce::Graphics& g, const Row& row, float centreY, float leverX, float u) const;

    SharedInterface& shared;
    juce::RangedAudioParameter& parameter;
    std::vector<Row> rows;
    int side;
    float rowPitch;
    ParameterLink link;
};

/** The row of `rows` whose value is nearest to `value` (the first of equals). */
int nearestRow (const std::vector<PanelSwitch::Row>& rows, float value) noexcept;

/** Draws one of the switch icons (1 triangle, 2 square, 3 narrow pulse, 4 saw, 5 envelope,
    6 gate, 7 random steps, 8 noise) as an open stroked path in `box`; any other number
    draws nothing. */
void drawSwitchIcon (juce::Graphics& g, int icon, juce::Rectangle<float> box, float thickness, juce::Colour colour);
