/*
 * Checks the on-screen keyboard in two layers. KeyboardGeometry::noteAt maps a point and an octave
 * offset to a MIDI note or -1, and hasBlackKeyAfter says which key boundaries have a black key.
 * ChickletKeyboard turns presses, drags and releases from numbered touch sources into note-ons and
 * note-offs on the processor's MidiKeyboardState, with latching, a release of every held note when
 * it is destroyed, and drawing that changes when a key sounds. NoteLog records what reaches that
 * state as a compact string, and KeyboardOnProcessor gives every test a keyboard with the same 398
 * by 118 layout as the geometry constant.
 */
#include "editor/look/Palette.h"
#include "editor/widgets/ChickletKeyboard.h"
#include "tests/editor/EditorFixture.h"

#include <gtest/gtest.h>

using namespace ombrex::test;

namespace
{
// Unit 10 and 398 x 118 pixels: key pitch 20, inner area from 9 to 389 across and 9 to 109
// down; the lower half starts at 59.
const KeyboardGeometry keyboard { 10.0f, 398.0f, 118.0f };

// The centre of white key k is 9 + 20k + 10; for example, key 4 gives 99.
float whiteKeyMiddle (int key) { return 9.0f + 20.0f * (float) key + 10.0f; }
// The right edge of white key k, where a black key after it would be centred; boundary(0) is 29.
float boundary (int key) { return 9.0f + 20.0f * (float) (key + 1); }

/** Every note-on and note-off the keyboard state passes on, as "+note@channel" or "-note". */
struct NoteLog : juce::MidiKeyboardState::Listener
{
    // Velocities are kept apart from the event strings so that a test can compare them as floats.
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        events.add ("+" + juce::String (note) + "@" + juce::String (channel));
        velocities.push_back (velocity);
    }
    void handleNoteOff (juce::MidiKeyboardState*, int, int note, float) override { events.add ("-" + juce::String (note)); }

    juce::StringArray events;
    std::vector<float> velocities;
};

/** The keyboard as the editor builds it, over the processor's keyboard state. */
struct KeyboardOnProcessor
{
    // layoutUnit and the size are set to match the keyboard constant, so the helpers' pixel
    // positions are the ones the widget uses.
    KeyboardOnProcessor()
    {
        fixture.shared->layoutUnit = 10.0f;
        keys = std::make_unique<ChickletKeyboard> (*fixture.shared, fixture.processor->keyboardState);
        keys->setSize (398, 118);
        fixture.processor->keyboardState.addListener (&log);
    }

    // The keyboard is destroyed while the log is still listening, so the note-offs it sends as it
    // closes are recorded; the closing test depends on this order.
    ~KeyboardOnProcessor()
    {
        keys.reset();
        fixture.processor->keyboardState.removeListener (&log);
    }

    // y 90 is in the lower half (59 to 109), where only white keys play.
    juce::Point<float> whiteKey (int key) const { return { whiteKeyMiddle (key), 90.0f }; }

    EditorFixture fixture;
    NoteLog log;
    std::unique_ptr<ChickletKeyboard> keys;
};
} // namespace

TEST (KeyboardGeometry, NoteFromPosition)
{
    const struct
    {
        float x, y;
        int note;
        const char* what;
    } table[] {
        { whiteKeyMiddle (0), 90.0f, 41, "F, the first white key" },
        { whiteKeyMiddle (4), 60.0f, 48, "C" },
        { whiteKeyMiddle (18), 100.0f, 72, "C, the last white key" },
        { 7.0f, 90.0f, 41, "the margin left of the keys plays the first key" },
        { 391.0f, 90.0f, 72, "the margin right of the keys plays the last key" },
        { 5.0f, 90.0f, -1, "outside the keyboard" },
        { 200.0f, 5.0f, -1, "above the keys" },
        { 200.0f, 113.0f, -1, "below the keys" },
        { boundary (0), 30.0f, 42, "F sharp" },
        { boundary (0) + 7.0f, 30.0f, 42, "exactly 0.35 key pitches from the black key" },
        { boundary (0) + 7.5f, 30.0f, -1, "the upper half plays only black keys" },
        { boundary (3), 30.0f, -1, "between B and C" },
        { boundary (6), 30.0f, -1, "between E and F" },
        { boundary (16), 30.0f, 70, "the last black key" },
        { boundary (0), 7.0f, 42, "the margin above plays the black key" },
        { whiteKeyMiddle (0), 30.0f, -1, "upper half of a white key" },
    };

    for (const auto& row : table)
        EXPECT_EQ (keyboard.noteAt ({ row.x, row.y }, 0), row.note) << row.what;
}

// Each octave moves both ends by 12, so -2 gives 41 - 24 = 17 and 72 - 24 = 48.
TEST (KeyboardGeometry, OctaveOffsetShiftsTheWholeRange)
{
    const struct
    {
        int octave, lowest, highest;
    } table[] { { -2, 17, 48 }, { -1, 29, 60 }, { 0, 41, 72 }, { 2, 65, 96 } };

    for (const auto& row : table)
    {
        EXPECT_EQ (keyboard.noteAt ({ whiteKeyMiddle (0), 90.0f }, row.octave), row.lowest) << row.octave;
        EXPECT_EQ (keyboard.noteAt ({ whiteKeyMiddle (18), 90.0f }, row.octave), row.highest) << row.octave;
    }
}

TEST (KeyboardGeometry, AKeyboardTooNarrowForKeysPlaysNothing)
{
    // Narrower than 1.8 units the key pitch is 0; the margins still leave points inside.
    for (const auto width : { 17.0f, 18.0f, 0.0f })
        for (const auto x : { 6.0f, 9.0f, 11.0f })
            for (const auto y : { 30.0f, 90.0f })
                EXPECT_EQ ((KeyboardGeometry { 10.0f, width, 118.0f }.noteAt ({ x, y }, 0)), -1)
                    << width << " " << x << " " << y;
}

TEST (KeyboardGeometry, ThirteenBlackKeysOnTheBoundariesThatHaveThem)
{
    int blackKeys = 0;
    // The range from -1 to 19 covers the boundary before the first key and the one after the last;
    // the boundaries with no black key are after key 3 (B to C), after key 6 (E to F) and after
    // the last key.
    for (int i = -1; i < 20; ++i)
        blackKeys += hasBlackKeyAfter (i) ? 1 : 0;
    EXPECT_EQ (blackKeys, 13);
    EXPECT_FALSE (hasBlackKeyAfter (3));
    EXPECT_FALSE (hasBlackKeyAfter (6));
    EXPECT_FALSE (hasBlackKeyAfter (18));
}

TEST (ChickletKeyboard, NotesReachTheProcessorOnChannelTwoWithItsVelocity)
{
    KeyboardOnProcessor k;
    struct AddedNotes : juce::MPEInstrument::Listener
    {
        void noteAdded (juce::MPENote note) override { notes.push_back (note); }
        std::vector<juce::MPENote> notes;
    } added;
    k.fixture.processor->mpeInstrument.addListener (&added);
    // The block has to be prepared before processBlock; the note pressed with the mouse reaches
    // the MPE instrument only through that block.
    k.fixture.processor->prepareToPlay (48000.0, 256);

    k.keys->mouseDown (mouseAt (*k.keys, k.whiteKey (4)));
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    k.fixture.processor->processBlock (buffer, midi);

    ASSERT_EQ (added.notes.size(), 1u);
    EXPECT_EQ (added.notes[0].initialNote, 48);
    EXPECT_EQ (added.notes[0].midiChannel, 2);
    // 0.787 × 127 is 99.95, which rounds to 100.
    EXPECT_EQ (added.notes[0].noteOnVelocity.as7BitInt(), 100); // 0.787 of 127
    EXPECT_FLOAT_EQ (k.log.velocities.at (0), 0.787f);

    // Releasing the mouse has to clear the note from the shared state, not only from the widget.
    k.keys->mouseUp (mouseAt (*k.keys, k.whiteKey (4)));
    EXPECT_FALSE (k.fixture.processor->keyboardState.isNoteOn (2, 48));
    k.fixture.processor->mpeInstrument.removeListener (&added);
}

TEST (ChickletKeyboard, PressesDragsAndReleasesOfEachTouch)
{
    enum Kind
    {
        press,
        drag,
        release
    };
    struct Action
    {
        Kind kind;
        int source;
        juce::Point<float> at;
    };
    const auto key = [] (int whiteKey) { return juce::Point<float> (whiteKeyMiddle (whiteKey), 90.0f); };
    // y 2 is above the keyboard and outside its margin, so a drag there finds no key and keeps the
    // note that is sounding.
    const juce::Point<float> offTheKeys (200.0f, 2.0f);

    // The expected strings show the order: a drag to a new key sends the old note's off before the
    // new note's on, and a drag of 3 pixels within one key sends nothing. A key held by two
    // touches sounds once and ends only when the last of them lets go.
    const struct
    {
        const char* what;
        std::vector<Action> actions;
        const char* notes;
    } table[] {
        { "sliding across keys plays legato steps, and off the keys keeps the last note",
          { { press, 0, key (0) },
            { drag, 0, key (0) + juce::Point<float> (3, 0) },
            { drag, 0, key (1) },
            { drag, 0, offTheKeys },
            { release, 0, {} } },
          "+41@2 -41 +43@2 -43" },
        { "two touches hold their notes independently",
          { { press, 0, key (0) }, { press, 1, key (2) }, { release, 0, {} }, { release, 1, {} } },
          "+41@2 +45@2 -41 -45" },
        { "two touches on one key end it only at the last release",
          { { press, 0, key (5) }, { press, 1, key (5) }, { release, 0, {} }, { release, 1, {} } },
          "+50@2 -50" },
        { "a touch sliding off a shared key leaves it sounding for the other",
          { { press, 0, key (5) }, { press, 1, key (5) }, { drag, 1, key (6) }, { release, 0, {} }, { release, 1, {} } },
          "+50@2 +52@2 -50 -52" },
        { "a press where no key is plays nothing", { { press, 0, { boundary (6), 30.0f } }, { release, 0, {} } }, "" },
        { "a release or drag of a touch that holds nothing does nothing", { { drag, 2, key (1) }, { release, 2, {} } }, "" },
    };

    for (const auto& row : table)
    {
        KeyboardOnProcessor k;
        for (const auto& action : row.actions)
        {
            if (action.kind == press)
                k.keys->pressAt (action.source, action.at);
            else if (action.kind == drag)
                k.keys->dragTo (action.source, action.at);
            else
                k.keys->releaseSource (action.source);
        }

        EXPECT_EQ (k.log.events.joinIntoString (" "), row.notes) << row.what;
        // Mask 0xffff covers all sixteen channels, so no row may leave any note sounding once its
        // actions end.
        for (int note = 0; note < 128; ++note)
            EXPECT_FALSE (k.fixture.processor->keyboardState.isNoteOnForChannels (0xffff, note)) << row.what << ": " << note;
    }
}

// When latched, a press toggles its key, and drags and releases do nothing. Key 0 (41) goes on and
// then off again, key 2 (45) stays on, and key 4 (48), already on for channel 1, is latched on
// channel 2 as well. Only the keyboard's own latched notes are released afterwards.
TEST (ChickletKeyboard, LatchedClicksToggleNotesAndDragsAndReleasesAreIgnored)
{
    KeyboardOnProcessor k;
    k.keys->setLatched (true);

    k.keys->pressAt (0, k.whiteKey (0));
    k.keys->dragTo (0, k.whiteKey (1));
    k.keys->releaseSource (0);
    k.keys->pressAt (0, k.whiteKey (2));
    k.keys->pressAt (0, k.whiteKey (0)); // a second click turns it off

    // A key that sounds for another reason (the host's MIDI) latches as well.
    k.fixture.processor->keyboardState.noteOn (1, 48, 0.5f);
    k.keys->pressAt (0, k.whiteKey (4));

    EXPECT_EQ (k.keys->getLatchedNotes(), (std::vector<int> { 45, 48 }));
    EXPECT_EQ (k.log.events.joinIntoString (" "), "+41@2 +45@2 -41 +48@1 +48@2");

    k.log.events.clear();
    k.keys->releaseLatchedNotes();
    EXPECT_TRUE (k.keys->getLatchedNotes().empty());
    EXPECT_EQ (k.log.events.joinIntoString (" "), "-45 -48");
}

// Key 0 is held by two sources but sounds once; key 3 is 47, and key 8, pressed after latching, is
// 55. Destroying the keyboard sends a single off for each held or latched note.
TEST (ChickletKeyboard, ClosingReleasesEveryNoteItHolds)
{
    KeyboardOnProcessor k;
    k.keys->pressAt (0, k.whiteKey (0));
    k.keys->pressAt (1, k.whiteKey (0));
    k.keys->pressAt (2, k.whiteKey (3));
    k.keys->setLatched (true);
    k.keys->pressAt (0, k.whiteKey (8));
    k.keys.reset();

    EXPECT_EQ (k.log.events.joinIntoString (" "), "+41@2 +47@2 +55@2 -41 -47 -55");
    for (const auto note : { 41, 47, 55 })
        EXPECT_FALSE (k.fixture.processor->keyboardState.isNoteOnForChannels (0xffff, note)) << note;
}

TEST (ChickletKeyboard, SoundingKeysSinkAndDarken)
{
    KeyboardOnProcessor k;
    const auto u = 10.0f;
    const auto k20 = 20.0f;

    // White key 0's chicklet: 12.4 pixels square, centred on the key at 75 % of the inner height.
    const auto s = 0.62f * k20;
    const auto wk = k20 - 0.15f * u;
    const auto cx = 9.0f + 0.075f * u + wk * 0.5f - s * 0.5f, cy = 9.0f + 75.0f - s * 0.5f;
    const juce::Point<int> nearCorner (juce::roundToInt (cx + 1.0f), juce::roundToInt (cy + 1.0f));
    const juce::Point<int> middle (juce::roundToInt (cx + s * 0.5f), juce::roundToInt (cy + s * 0.5f));

    auto image = snapshotOf (*k.keys);
    saveSnapshot (image, "keyboard");
    EXPECT_TRUE (near (image.getPixelAt (middle.x, middle.y), juce::Colour (0xffeee5c6)));
    EXPECT_TRUE (near (image.getPixelAt (nearCorner.x, nearCorner.y), juce::Colour (0xffeee5c6)));

    // Lit by the host's MIDI: the chicklet moves 2 pixels down and right and darkens.
    k.fixture.processor->keyboardState.noteOn (1, 41, 1.0f);
    image = snapshotOf (*k.keys);
    saveSnapshot (image, "keyboard_pressed");
    EXPECT_TRUE (near (image.getPixelAt (middle.x, middle.y), juce::Colour (0xffeee5c6).darker (0.15f)));
    EXPECT_FALSE (near (image.getPixelAt (nearCorner.x, nearCorner.y), juce::Colour (0xffeee5c6).darker (0.15f), 10));
    // The note is turned off again so that the fixture ends with nothing sounding.
    k.fixture.processor->keyboardState.noteOff (1, 41, 0.0f);
}

TEST (ChickletKeyboard, BlackChickletsAreLighterOnlyOnTheBlackPanel)
{
    KeyboardOnProcessor k;
    const auto t = 0.58f * 20.0f;
    // The two t halves cancel, so the pixel checked is (29, 34), the centre of the first black
    // chicklet in the upper half.
    const juce::Point<int> middle (juce::roundToInt (boundary (0)), juce::roundToInt (9.0f + 25.0f - t * 0.5f + t * 0.5f));

    // Panel 3 is the only case where the test expects a chicklet colour other than paletteDark().
    for (const auto& [panel, chicklet] :
         { std::pair { 0, paletteDark() }, { 3, juce::Colour (0xff4f5054) }, { 4, paletteDark() } })
    {
        k.fixture.processor->globalSettings.panelColor = panel;
        const auto image = snapshotOf (*k.keys);
        saveSnapshot (image, "keyboard_panel_" + juce::String (panel));
        EXPECT_TRUE (near (image.getPixelAt (middle.x, middle.y), chicklet)) << panel;
    }
}
