/*
 * Maps points on the keyboard to MIDI notes and sends note-ons and note-offs through a shared
 * MidiKeyboardState. KeyboardGeometry lays 19 white keys across the area inset by 0.9 units, and
 * whiteKeyNote and hasBlackKeyAfter give each key's note. Presses, drags and releases for each
 * mouse source go through hold and release, which keep heldNotes so a note starts with its first
 * touch and stops with its last; in latched mode a press toggles an entry of latchedNotes instead.
 * A 33 ms timer watches the state for lit notes, and the destructor silences whatever this
 * component still sounds.
 */
#include "editor/widgets/ChickletKeyboard.h"

#include "editor/Drawing.h"
#include "editor/look/Palette.h"
#include "editor/SharedInterface.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// White keys within an octave, counted from F: F G A B C D E.
constexpr std::array<int, 7> whiteKeyOffsets { 0, 2, 4, 6, 7, 9, 11 };

// The 19 white keys span notes 41 to 41 + 7 + 24 = 72, which is 32 semitones, one bit each in the
// 32-bit mask.
constexpr int visibleNotes = 32;

// The panel colour index whose black keys take the lighter chicklet.
constexpr int blackPanel = 3;
} // namespace

// The 0.9-unit inset on both sides removes 1.8 units, and the result is clamped at zero for tiny
// components.
float KeyboardGeometry::innerWidth() const noexcept { return std::max (0.0f, width - 1.8f * unit); }

float KeyboardGeometry::innerHeight() const noexcept { return std::max (0.0f, height - 1.8f * unit); }

// For example, width 400 at unit 9 gives 383.8 / 19 ≈ 20.2 pixels per white key.
float KeyboardGeometry::keyPitch() const noexcept { return innerWidth() / (float) numWhiteKeys; }

float KeyboardGeometry::whiteKeyLeft (int whiteKey) const noexcept { return 0.9f * unit + (float) whiteKey * keyPitch(); }

float KeyboardGeometry::boundaryAfter (int whiteKey) const noexcept
{
    return 0.9f * unit + (float) (whiteKey + 1) * keyPitch();
}

int KeyboardGeometry::noteAt (juce::Point<float> p, int octave) const noexcept
{
    // The 0.6-unit limit accepts a 0.3-unit margin outside the inner area on each side.
    if (p.x < 0.6f * unit || p.x > width - 0.6f * unit || p.y < 0.6f * unit || p.y > height - 0.6f * unit)
        return -1;

    const auto k = keyPitch();
    // The negated test also rejects a NaN pitch, not only zero.
    if (! (k > 0.0f))
        return -1;

    if (p.y >= 0.9f * unit + innerHeight() * 0.5f)
    {
        // A point in the left margin gives a negative index, and a point in the right margin gives
        // 19 or more; the clamp turns these into the end keys.
        const auto index = juce::jlimit (0, numWhiteKeys - 1, (int) ((p.x - 0.9f * unit) / k));
        return whiteKeyNote (index, octave);
    }

    // In the upper half, only points within 0.35 of a key pitch of a boundary that has a black key
    // hit; the gaps between them fall through to −1.
    for (int i = 0; i < numWhiteKeys - 1; ++i)
        if (hasBlackKeyAfter (i) && std::abs (p.x - boundaryAfter (i)) <= 0.35f * k)
            return whiteKeyNote (i, octave) + 1;

    return -1;
}

int whiteKeyNote (int whiteKey, int octave) noexcept
{
    // For example, white key 10 at octave 1: offset[3] = 6 and 10 / 7 = 1, giving 41 + 6 + 12 + 12
    // = 71.
    return KeyboardGeometry::lowestNote + whiteKeyOffsets[(size_t) (whiteKey % 7)] + 12 * (whiteKey / 7) + 12 * octave;
}

bool hasBlackKeyAfter (int whiteKey) noexcept
{
    // Index 3 modulo 7 is B and index 6 is E, counted from F. Key 18 has no boundary after it.
    return whiteKey >= 0 && whiteKey < KeyboardGeometry::numWhiteKeys - 1 && whiteKey % 7 != 3 && whiteKey % 7 != 6;
}

ChickletKeyboard::ChickletKeyboard (SharedInterface& sharedToUse, juce::MidiKeyboardState& state)
    : shared (sharedToUse), keyboardState (state)
{
    // The timer polls the keyboard state about thirty times a second.
    startTimer (33);
}

ChickletKeyboard::~ChickletKeyboard()
{
    stopTimer();

    // A note held by several touches is collected once, so it gets a single note-off.
    std::vector<int> sounding;
    for (const auto& [source, note] : heldNotes)
        if (std::find (sounding.begin(), sounding.end(), note) == sounding.end())
            sounding.push_back (note);
    heldNotes.clear();

    for (const auto note : sounding)
        sendNoteOff (note);

    for (const auto note : latchedNotes)
        sendNoteOff (note);
    latchedNotes.clear();
}

KeyboardGeometry ChickletKeyboard::geometry() const noexcept
{
    // The unit is read from the shared interface on each call, so geometry follows layout changes
    // without a resize.
    return { shared.layoutUnit, (float) getWidth(), (float) getHeight() };
}

void ChickletKeyboard::releaseLatchedNotes()
{
    for (const auto note : latchedNotes)
        sendNoteOff (note);
    latchedNotes.clear();
    repaint();
}

void ChickletKeyboard::mouseDown (const juce::MouseEvent& e) { pressAt (e.source.getIndex(), e.position); }

void ChickletKeyboard::mouseDrag (const juce::MouseEvent& e) { dragTo (e.source.getIndex(), e.position); }

void ChickletKeyboard::mouseUp (const juce::MouseEvent& e) { releaseSource (e.source.getIndex()); }

void ChickletKeyboard::pressAt (int source, juce::Point<float> position)
{
    const auto note = geometry().noteAt (position, octaveOffset);
    // Presses outside every key do nothing, not even a repaint.
    if (note < 0)
        return;

    if (latched)
    {
        // In latched mode a press only toggles the note; heldNotes is not touched, and the release
        // is ignored.
        if (const auto it = std::find (latchedNotes.begin(), latchedNotes.end(), note); it != latchedNotes.end())
        {
            latchedNotes.erase (it);
            sendNoteOff (note);
        }
        else
        {
            latchedNotes.push_back (note);
            sendNoteOn (note);
        }
    }
    else
    {
        hold (source, note);
    }

    repaint();
}

void ChickletKeyboard::dragTo (int source, juce::Point<float> position)
{
    if (latched)
        return;

    const auto held = heldNotes.find (source);
    if (held == heldNotes.end())
        return;

    const auto note = geometry().noteAt (position, octaveOffset);
    // Sliding off every key keeps the current note sounding; only a different key changes it.
    if (note < 0 || note == held->second)
        return;

    hold (source, note);
    repaint();
}

void ChickletKeyboard::releaseSource (int source)
{
    if (latched || heldNotes.count (source) == 0)
        return;

    release (source);
    repaint();
}

bool ChickletKeyboard::isHeld (int note) const noexcept
{
    return std::any_of (heldNotes.begin(), heldNotes.end(), [note] (const auto& entry) { return entry.second == note; });
}

// Several touches may hold one key: it starts with the first and stops with the last.
void ChickletKeyboard::hold (int source, int note)
{
    // The source's old note is released first, so its note-off goes out before the new note-on.
    release (source);

    // The check runs before inserting, otherwise the new entry would always count as sounding.
    const auto alreadySounding = isHeld (note);
    heldNotes[source] = note;
    if (! alreadySounding)
        sendNoteOn (note);
}

void ChickletKeyboard::release (int source)
{
    const auto entry = heldNotes.find (source);
    if (entry == heldNotes.end())
        return;

    const auto note = entry->second;
    heldNotes.erase (entry);
    if (! isHeld (note))
        sendNoteOff (note);
}

void ChickletKeyboard::sendNoteOn (int note) { keyboardState.noteOn (midiChannel, note, velocity); }

// Note-offs go out with velocity 0.
void ChickletKeyboard::sendNoteOff (int note) { keyboardState.noteOff (midiChannel, note, 0.0f); }

bool ChickletKeyboard::isPressed (int note) const
{
    // The 0xffff mask checks all 16 channels, so notes that reach the state on other channels
    // light keys too.
    return keyboardState.isNoteOnForChannels (0xffff, note) || isHeld (note)
           || std::find (latchedNotes.begin(), latchedNotes.end(), note) != latchedNotes.end();
}

void ChickletKeyboard::timerCallback()
{
    // Bit i stands for the note i semitones above the lowest visible one; at octave −1 that is
    // notes 29 to 60.
    juce::uint32 mask = 0;
    for (int i = 0; i < visibleNotes; ++i)
    {
        const auto note = KeyboardGeometry::lowestNote + i + 12 * octaveOffset;
        // The bounds check keeps offsets beyond the editor's range from asking about notes outside
        // 0 to 127.
        if (note >= 0 && note < 128 && keyboardState.isNoteOnForChannels (0xffff, note))
            mask |= 1u << i;
    }

    // Repaints only when the lit set changes; presses made here repaint on their own.
    if (mask != lastLitMask)
    {
        lastLitMask = mask;
        repaint();
    }
}

void ChickletKeyboard::paint (juce::Graphics& g)
{
    const auto u = shared.layoutUnit;
    const auto geo = geometry();
    const auto k = geo.keyPitch();
    const auto ih = geo.innerHeight();
    const auto top = 0.9f * u;
    const auto panel = shared.panelColour();

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x1f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.5f * u);

    // A cap of side s at (x, y), with its shadow; it sinks by 0.2 units and darkens while pressed.
    const auto paintChicklet = [&g, u] (float x, float y, float s, juce::Colour colour, bool pressed)
    {
        g.setColour (raisedShadowColour());
        g.fillRoundedRectangle (x + 0.3f * u, y + 0.3f * u, s, s, 0.15f * u);
        const auto d = pressed ? 0.2f * u : 0.0f;
        g.setColour (pressed ? colour.darker (0.15f) : colour);
        g.fillRoundedRectangle (x + d, y + d, s, s, 0.15f * u);
    };

    for (int i = 0; i < KeyboardGeometry::numWhiteKeys; ++i)
    {
        // Each white key is inset 0.075 units on each side, leaving a 0.15-unit gap between keys.
        const auto xl = geo.whiteKeyLeft (i) + 0.075f * u;
        const auto wk = std::max (0.0f, k - 0.15f * u);
        g.setColour (whiteKeyColour);
        g.fillRoundedRectangle (xl, top, wk, ih, 0.2f * u);

        // The cap's side is 62% of the key pitch, centred across the key and three quarters of the
        // way down.
        const auto s = 0.62f * k;
        paintChicklet (xl + wk * 0.5f - s * 0.5f, top + 0.75f * ih - s * 0.5f, s, chickletColour,
                       isPressed (whiteKeyNote (i, octaveOffset)));
    }

    const auto blackBody = panelColour (panel).overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) 0x1f));
    // On panel colour index 3 the black keys take a lighter cap colour.
    const auto blackChicklet = panel == blackPanel ? darkPanelBlackChickletColour : paletteDark();

    for (int i = 0; i < KeyboardGeometry::numWhiteKeys - 1; ++i)
    {
        if (! hasBlackKeyAfter (i))
            continue;

        const auto bx = geo.boundaryAfter (i);
        g.setColour (blackBody);
        // The black body is 0.78 of a pitch wide and centred on the boundary. Its height reaches
        // 0.4 units past the bottom of a cap centred at a quarter height with half-side 0.29
        // pitch.
        g.fillRoundedRectangle (bx - 0.39f * k, top, 0.78f * k, 0.25f * ih + 0.29f * k + 0.4f * u, 0.2f * u);

        const auto t = 0.58f * k;
        // Black keys are painted after the white ones so they lie on top where they overlap.
        paintChicklet (bx - t * 0.5f, top + 0.25f * ih - t * 0.5f, t, blackChicklet,
                       isPressed (whiteKeyNote (i, octaveOffset) + 1));
    }
}
