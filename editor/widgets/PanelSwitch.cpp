/*
 * Lays out and drives the panel's lever switch. PanelSwitchGeometry turns the layout unit, size,
 * row count, pitch and side into pixel positions for the lever column, the row block and each row
 * centre. PanelSwitch builds a fresh geometry from shared.layoutUnit whenever it paints or handles
 * the mouse. A press or drag maps the mouse height to a row and writes that row's value through
 * the link, while painting reads the parameter to place the lever. drawSwitchIcon strokes the row
 * icons as polylines scaled into a box.
 */
#include "editor/widgets/PanelSwitch.h"

#include "editor/Drawing.h"
#include "editor/look/FontRoles.h"
#include "editor/look/Palette.h"
#include "editor/SharedInterface.h"

#include <cmath>

// Side 1 places the column 1.6 units in from the right edge, and any other side places it from the
// left: width 100 with u = 10 gives 84, or 16.
float PanelSwitchGeometry::leverCentreX() const noexcept { return side == 1 ? width - 1.6f * unit : 1.6f * unit; }

float PanelSwitchGeometry::blockHeight() const noexcept
{
    // The block spans from the first row centre to the last, plus the 1.9-unit lever and a
    // 0.5-unit margin: 3 rows at pitch 2 with u = 10 give 40 + 19 + 5 = 64 px.
    return (float) (numRows - 1) * rowPitch * unit + 1.9f * unit + 0.5f * unit;
}

float PanelSwitchGeometry::blockTop() const noexcept { return (height - blockHeight()) * 0.5f; }

float PanelSwitchGeometry::rowCentre (int row) const noexcept
{
    // 1.2 units is half the margin plus half the lever, so the first and last lever positions sit
    // exactly at the block's edges.
    return blockTop() + 1.2f * unit + (float) row * rowPitch * unit;
}

int PanelSwitchGeometry::rowAt (float y) const noexcept
{
    const auto pitch = rowPitch * unit;
    // The negated test also catches a NaN pitch, since NaN > 0 is false.
    if (! (pitch > 0.0f) || numRows < 1)
        return 0;

    // Example: the first centre at 10, pitch 20 and y = 35 give 1.25, which rounds to row 1. A y
    // far above the block rounds negative and is clamped to 0, and a non-finite result falls back
    // to 0.
    const auto row = std::round ((y - rowCentre (0)) / pitch);
    return std::isfinite (row) ? (int) juce::jlimit (0.0f, (float) (numRows - 1), row) : 0;
}

// Because hitTest uses this, the 4.4-unit-wide column takes the clicks while the label area takes
// none.
bool PanelSwitchGeometry::hitsLeverColumn (float x) const noexcept { return std::abs (x - leverCentreX()) <= 2.2f * unit; }

int nearestRow (const std::vector<PanelSwitch::Row>& rows, float value) noexcept
{
    // The search starts at row 0, and the strict < keeps the earliest row on a tie: values {0,2,4}
    // with value 3 give row 1. An empty list returns 0.
    int best = 0;
    for (size_t i = 1; i < rows.size(); ++i)
        if (std::abs ((float) rows[i].value - value) < std::abs ((float) rows[(size_t) best].value - value))
            best = (int) i;
    return best;
}

PanelSwitch::PanelSwitch (SharedInterface& sharedToUse, juce::RangedAudioParameter& parameterToUse,
                          std::vector<Row> rowsToUse, int sideToUse, float rowPitchToUse, juce::UndoManager* undoManager)
    : shared (sharedToUse),
      parameter (parameterToUse),
      rows (std::move (rowsToUse)),
      side (sideToUse),
      rowPitch (rowPitchToUse),
      link (shared.parameterLinks, parameter, [this] (float) { repaint(); }, undoManager)
{
    // The assertion acts in debug builds only, so selectRowAt and paint still check for an empty
    // row list themselves.
    jassert (! rows.empty());
    link.sendInitialUpdate();
}

// The normalised value is converted back to the parameter's own range before matching, so even a
// value that matches no row exactly picks the nearest one.
int PanelSwitch::currentRow() const { return nearestRow (rows, parameter.convertFrom0to1 (parameter.getValue())); }

PanelSwitchGeometry PanelSwitch::geometry() const noexcept
{
    // The geometry is rebuilt on each call rather than stored, so it always reflects the current
    // size and layout unit.
    return { shared.layoutUnit, (float) getWidth(), (float) getHeight(), (int) rows.size(), rowPitch, side };
}

void PanelSwitch::mouseDown (const juce::MouseEvent& e) { selectRowAt (e); }

void PanelSwitch::mouseDrag (const juce::MouseEvent& e) { selectRowAt (e); }

bool PanelSwitch::hitTest (int x, int) { return geometry().hitsLeverColumn ((float) x); }

void PanelSwitch::selectRowAt (const juce::MouseEvent& e)
{
    if (rows.empty())
        return;

    const auto row = geometry().rowAt (e.position.y);
    // A write happens only on a change of row, so dragging within one row sends no repeated
    // gestures.
    if (row != currentRow())
        link.setValueAsCompleteGesture ((float) rows[(size_t) row].value);
}

void PanelSwitch::paint (juce::Graphics& g)
{
    const auto u = shared.layoutUnit;
    const auto geo = geometry();
    const auto bx = geo.leverCentreX();
    // The slot's left edge sits 0.7 units left of the lever centre, which gives a 1.4-unit-wide
    // slot.
    const auto a = bx - 0.7f * u;

    g.setColour (paletteDark());
    g.fillRoundedRectangle (a, geo.blockTop(), 1.4f * u, geo.blockHeight(), 0.25f * u);

    // Labels are painted before the lever, and rows with neither text nor icon are skipped.
    g.setFont (shared.fontByRole (fontRegular, 0.95f * u));
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].label.isNotEmpty() || rows[i].icon != 0)
            paintRowLabel (g, rows[i], geo.rowCentre ((int) i), bx, u);

    if (rows.empty())
        return;

    // The lever is 1.9 units tall and centred on the current row. The dark bar drawn after it is
    // 0.12 units thick and centred on that row line (e + 0.95u - 0.06u).
    const auto e = geo.rowCentre (currentRow()) - 0.95f * u;
    const juce::Rectangle<float> lever (a, e, 1.4f * u, 1.9f * u);
    g.setColour (raisedShadowColour());
    g.fillRoundedRectangle (lever.translated (raisedShadowOffset * u, raisedShadowOffset * u), 0.25f * u);
    g.setColour (paletteGraphite());
    g.fillRoundedRectangle (lever, 0.25f * u);
    g.setColour (paletteDark());
    g.fillRect (juce::Rectangle<float> (a + 0.25f * u, e + 0.95f * u - 0.06f * u, 0.9f * u, 0.12f * u));
}

void PanelSwitch::paintRowLabel (juce::Graphics& g, const Row& row, float c, float bx, float u) const
{
    const auto ink = inkColour (shared.panelColour());
    g.setColour (ink);

    const auto text = [&g] (const juce::String& s, float x, float y, float w, float h, juce::Justification j)
    {
        g.drawText (s, juce::Rectangle<float> (x, y, w, h), j, true);
    };

    // On side 1 the tick mark sits left of the lever and the text is right-aligned in a box ending
    // 1.75 units left of it; icons are not drawn on this side.
    if (side == 1)
    {
        g.fillRect (juce::Rectangle<float> (bx - 1.5f * u, c - 0.05f * u, 0.45f * u, 0.1f * u));
        text (row.label, bx - 4.75f * u, c - 0.7f * u, 3.0f * u, 1.4f * u, juce::Justification::centredRight);
        return;
    }

    g.fillRect (juce::Rectangle<float> (bx + 1.05f * u, c - 0.05f * u, 0.45f * u, 0.1f * u));
    const auto lx = bx + 1.9f * u;
    const auto left = juce::Justification::centredLeft;

    // When a row has both text and an icon, the text goes above the row line and the icon below
    // it.
    if (row.label.isNotEmpty() && row.icon != 0)
    {
        text (row.label, lx, c - 1.15f * u, 3.0f * u, 1.2f * u, left);
        drawSwitchIcon (g, row.icon, { lx + 0.7f * u, c + 0.25f * u, 1.2f * u, 0.75f * u }, 0.12f * u, ink);
    }
    else if (row.label.isNotEmpty() && row.label.containsChar ('\n'))
    {
        // Only the first "\n" splits the label: the first line goes above the row centre and the
        // rest below, both in a wider 4.6-unit box.
        text (row.label.upToFirstOccurrenceOf ("\n", false, false), lx, c - 1.1f * u, 4.6f * u, 1.2f * u, left);
        text (row.label.fromFirstOccurrenceOf ("\n", false, false), lx, c - 0.1f * u, 4.6f * u, 1.2f * u, left);
    }
    else if (row.label.isNotEmpty())
    {
        text (row.label, lx, c - 0.7f * u, 3.0f * u, 1.4f * u, left);
    }
    else
    {
        // An icon-only row gets a box centred on the row: 0.375 units is half the 0.75-unit icon
        // height.
        drawSwitchIcon (g, row.icon, { lx, c - 0.375f * u, 1.2f * u, 0.75f * u }, 0.12f * u, ink);
    }
}

void drawSwitchIcon (juce::Graphics& g, int icon, juce::Rectangle<float> box, float thickness, juce::Colour colour)
{
    // Points as fractions of the box, y down; icon 5 ends in a curve, added below.
    using Polyline = std::vector<juce::Point<float>>;
    // The table is built once. An icon number n selects entry n - 1.
    static const std::vector<Polyline> icons {
        { { 0, 1 }, { 0.25f, 0 }, { 0.75f, 1 }, { 1, 0 } },
        { { 0, 1 }, { 0, 0 }, { 0.5f, 0 }, { 0.5f, 1 }, { 1, 1 }, { 1, 0 } },
        { { 0, 1 }, { 0, 0 }, { 0.3f, 0 }, { 0.3f, 1 }, { 1, 1 } },
        { { 0, 1 }, { 0.85f, 0 }, { 0.85f, 1 } },
        { { 0, 1 }, { 0.3f, 0 } },
        { { 0, 1 }, { 0.15f, 1 }, { 0.15f, 0 }, { 0.85f, 0 }, { 0.85f, 1 }, { 1, 1 } },
        { { 0, 0.7f }, { 0.25f, 0.7f }, { 0.25f, 0.1f }, { 0.5f, 0.1f }, { 0.5f, 0.9f }, { 0.75f, 0.9f }, { 0.75f, 0.4f },
          { 1, 0.4f } },
        { { 0, 0.5f }, { 0.125f, 0.15f }, { 0.25f, 0.8f }, { 0.375f, 0.3f }, { 0.5f, 0.95f }, { 0.625f, 0.1f },
          { 0.75f, 0.7f }, { 0.875f, 0.25f }, { 1, 0.6f } },
    };

    // Icon 0, negative numbers and numbers past the table all return before any drawing.
    if (icon < 1 || icon > (int) icons.size())
        return;

    // Fractions are mapped into the box: the box (10,20,12,8) and the point (0.5,1) give (16,28).
    const auto at = [box] (juce::Point<float> f)
    {
        return juce::Point<float> (box.getX() + f.x * box.getWidth(), box.getY() + f.y * box.getHeight());
    };

    const auto& points = icons[(size_t) icon - 1];
    juce::Path path;
    path.startNewSubPath (at (points.front()));
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo (at (points[i]));

    // For icon 5 the curve continues from the polyline's last point to the box's bottom-right
    // corner.
    if (icon == 5)
        path.quadraticTo (at ({ 0.55f, 0.9f }), at ({ 1, 1 }));

    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}
