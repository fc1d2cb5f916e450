/*
 * Drives a real vl::Keyboard, 1000 x 120 pixels at unit 10, with synthetic mouse events and
 * records two outputs: note-ons and note-offs as they reach the shared juce::MidiKeyboardState,
 * and pitch bend, slide and pressure as they reach the keyboard's own listeners. A press in the
 * key area starts a touch on the next channel with a velocity taken from its height. Drags bend
 * and slide the newest touch, and a release ends it unless LATCH is on. A press in the top bar
 * zooms and scrolls instead of playing. Further tests cover notes arriving from another thread,
 * zero sizes and a painted snapshot.
 */
#include "editor/widgets/Keyboard.h"
#include "tests/support/Snapshot.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// One recorded note event; note-offs are stored with a velocity of 0.
struct PlayedNote
{
    int channel, note;
    float velocity;
};

/** What reaches the keyboard state. */
struct NoteRecorder : juce::MidiKeyboardState::Listener
{
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        ons.push_back ({ channel, note, velocity });
    }
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float) override
    {
        offs.push_back ({ channel, note, 0.0f });
    }

    std::vector<PlayedNote> ons, offs;
};

/** What reaches the keyboard's own listeners. */
struct ExpressionRecorder : vl::Keyboard::Listener
{
    void keyboardPitchBend (int channel, int value) override { bends.push_back ({ channel, value }); }
    void keyboardSlide (int channel, int value) override { slides.push_back ({ channel, value }); }
    void keyboardPressure (int channel, int note, float pressure) override
    {
        pressures.push_back ({ channel, note, pressure });
    }

    // Pairs of channel and value, in arrival order.
    std::vector<std::pair<int, int>> bends, slides;
    std::vector<PlayedNote> pressures;
};

/** A keyboard 1000 x 120 pixels at a unit of 10: keys 38.4 wide, the key area from y = 20. */
class StripKeyboard : public testing::Test
{
protected:
    StripKeyboard()
    {
        state.addListener (&notes);
        keyboard.addListener (&expression);
        keyboard.setUnit (10.0f);
        keyboard.setBounds (0, 0, 1000, 120);
    }

    // Only the state listener is removed by hand. Members are destroyed in reverse order, so the
    // keyboard goes first, before the recorder it calls and the state it refers to, and the GUI
    // initialiser goes last.
    ~StripKeyboard() override { state.removeListener (&notes); }

    /** The x of a note's centre in the current view. */
    float xOf (int note) const { return ((float) note + 0.5f) * keyboard.getKeyWidth() - keyboard.getScroll(); }

    // Builds an event whose press position is pressedAt, with no modifier keys and one click, and
    // with the dragged flag set whenever the two points differ; the keyboard is both the event
    // component and its originator.
    juce::MouseEvent event (juce::Point<float> at, juce::Point<float> pressedAt, float pressure = 0.0f)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, {}, pressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 &keyboard, &keyboard, now, pressedAt, now, 1, at != pressedAt };
    }

    void press (float x, float y, float pressure = 0.0f) { keyboard.mouseDown (event ({ x, y }, { x, y }, pressure)); }
    // Every drag in these tests passes the original press point, and the expected bends and slides
    // are measured from it rather than from the previous drag.
    void drag (float fromX, float fromY, float x, float y) { keyboard.mouseDrag (event ({ x, y }, { fromX, fromY })); }
    void lift (float x, float y) { keyboard.mouseUp (event ({ x, y }, { x, y })); }
    void tap (int note, float y = 60.0f) { press (xOf (note), y); lift (xOf (note), y); }

    // Declared first, so JUCE's GUI is initialised before the state and keyboard are built and
    // shut down after they are destroyed.
    juce::ScopedJuceInitialiser_GUI juceGui;
    juce::MidiKeyboardState state;
    NoteRecorder notes;
    ExpressionRecorder expression;
    // Constructed from state, which must therefore be declared above it.
    vl::Keyboard keyboard { state };
};

// With LATCH on, taps leave their notes sounding: eleven taps on notes 50 to 60 use channels 2 to
// 11 and then wrap to 2 for the eleventh, and turning LATCH off releases all eleven.
TEST_F (StripKeyboard, EachLatchedTouchPlaysOnTheNextChannel)
{
    keyboard.getLatchButton().setToggleState (true, juce::sendNotificationSync);

    for (int i = 0; i < 11; ++i)
        tap (50 + i);

    ASSERT_EQ (notes.ons.size(), 11u);

    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ (notes.ons[(size_t) i].note, 50 + i);
        // i = 10 is the eleventh touch, which wraps back to channel 2.
        EXPECT_EQ (notes.ons[(size_t) i].channel, i < 10 ? 2 + i : 2) << "touch " << i;
        EXPECT_EQ (keyboard.channelOfNote (50 + i), notes.ons[(size_t) i].channel);
    }

    EXPECT_TRUE (notes.offs.empty()) << "latched notes stay on";
    EXPECT_EQ (keyboard.numTouches(), 11);
    EXPECT_EQ (expression.bends.size(), 11u) << "every touch starts at the centre";
    // 8192 is the centre of the 14-bit range.
    EXPECT_EQ (expression.bends.front(), std::make_pair (2, 8192));

    keyboard.getLatchButton().setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (notes.offs.size(), 11u);
    EXPECT_EQ (keyboard.numTouches(), 0);
}

TEST_F (StripKeyboard, VelocityComesFromThePressHeight)
{
    // y = 20 is the top of the key area and gives full velocity; 70 is half way and gives 0.5; 119
    // would give 0.01 and stops at the 0.1 floor.
    for (const auto y : { 20.0f, 70.0f, 119.0f })
        tap (60, y);

    ASSERT_EQ (notes.ons.size(), 3u);
    EXPECT_FLOAT_EQ (notes.ons[0].velocity, 1.0f);
    EXPECT_FLOAT_EQ (notes.ons[1].velocity, 0.5f);
    EXPECT_FLOAT_EQ (notes.ons[2].velocity, 0.1f);
    EXPECT_EQ (notes.offs.size(), 3u) << "without LATCH a release ends the note";
}

TEST_F (StripKeyboard, HeldKeysBendAndSlideOnTheirChannel)
{
    // At the starting scroll of 48 keys, 1843.2 pixels, note 60's centre is 60.5 * 38.4 - 1843.2 =
    // 480.
    const auto x = xOf (60);
    press (x, 80.0f);
    // The press itself sends a centre bend; clearing it means the indices below count only the
    // drags.
    expression.bends.clear();

    drag (x, 80.0f, x + 9.0f, 80.0f);            // within one unit: no bend
    drag (x, 80.0f, x + 87.0f, 50.0f);            // (87 - 10) / 38.4 semitones, 30 up
    drag (x, 80.0f, x + 5000.0f, 80.0f);          // stops at twelve

    ASSERT_EQ (expression.bends.size(), 3u);
    EXPECT_EQ (expression.bends[0], std::make_pair (2, 8192));
    // The expected values imply a 48-semitone range: (87 - 10) / 38.4 = 2.005 semitones, times
    // 8192 / 48, is 342.2, giving 8534; the slide is the 30-pixel rise from y = 80 to 50.
    EXPECT_EQ (expression.bends[1], std::make_pair (2, 8192 + 342));
    // Twelve semitones at that range add 2048, giving 10240.
    EXPECT_EQ (expression.bends[2], std::make_pair (2, 8192 + 12 * 8192 / 48));
    EXPECT_EQ (expression.slides[1], std::make_pair (2, 30));

    lift (x + 5000.0f, 80.0f);
    EXPECT_EQ (expression.bends.size(), 3u) << "no bend reset on release";

    // The next press takes channel 3, the one after channel 2 in the rotation.
    keyboard.setPitchBendRange (0);
    press (x, 80.0f);
    drag (x, 80.0f, x + 200.0f, 80.0f);
    EXPECT_EQ (expression.bends.back(), std::make_pair (3, 8192)) << "no bend range: centre";
}

TEST_F (StripKeyboard, DragsGoToTheNewestTouchOfTheirSource)
{
    // Two touches are held with LATCH; a drag of one key past the one-unit dead zone must bend
    // only channel 3, the touch made by the latest press.
    keyboard.getLatchButton().setToggleState (true, juce::sendNotificationSync);
    tap (60);                      // channel 2, stays on
    const auto x = xOf (64);
    press (x, 60.0f);              // channel 3
    expression.bends.clear();

    drag (x, 60.0f, x + 10.0f + 38.4f, 60.0f);

    ASSERT_EQ (expression.bends.size(), 1u);
    EXPECT_EQ (expression.bends[0].first, 3);
}

TEST_F (StripKeyboard, PressingASoundingKeyTakesBackOnlyItsOwnTouch)
{
    // A second tap on a latched, sounding key releases that touch on its own channel instead of
    // starting another, which leaves no touches. A key held on channel 1 through the state's own
    // noteOn is neither restarted nor released by a tap.
    keyboard.getLatchButton().setToggleState (true, juce::sendNotificationSync);
    tap (60);
    tap (60);
    ASSERT_EQ (notes.offs.size(), 1u);
    EXPECT_EQ (notes.offs[0].channel, 2);
    EXPECT_EQ (keyboard.numTouches(), 0);

    state.noteOn (1, 62, 0.8f);    // held elsewhere (the host, another keyboard)
    tap (62);
    EXPECT_EQ (notes.ons.size(), 2u) << "nothing new starts";
    EXPECT_EQ (notes.offs.size(), 1u);
    EXPECT_TRUE (state.isNoteOn (1, 62));
}

TEST_F (StripKeyboard, TheTopBarZoomsWithinItsLimitsAndScrollsWithinTheKeys)
{
    const auto u = 10.0f;
    // The starting view puts note 48 at the left edge, 48 * 38.4 = 1843.2 pixels in.
    EXPECT_FLOAT_EQ (keyboard.getScroll(), 48.0f * 38.4f) << "the view starts at note 48";

    // y = 10 is above the key area, in the top bar; every drag below keeps this press point, so
    // each one measures from x = 500, y = 10.
    press (500.0f, 10.0f);
    drag (500.0f, 10.0f, 500.0f, -1000.0f);     // far up: zoom in
    EXPECT_FLOAT_EQ (keyboard.getKeyWidth(), 8.0f * u);
    drag (500.0f, 10.0f, 500.0f, 1000.0f);      // far down: zoom out
    EXPECT_FLOAT_EQ (keyboard.getKeyWidth(), 2.0f * u);

    // A drag far to the right scrolls to the maximum for the current 20-pixel keys, and one far to
    // the left scrolls to 0.
    drag (500.0f, 10.0f, 100000.0f, 10.0f);
    EXPECT_FLOAT_EQ (keyboard.getScroll(), keyboard.getMaximumScroll());
    drag (500.0f, 10.0f, -100000.0f, 10.0f);
    EXPECT_EQ (keyboard.getScroll(), 0.0f);
    lift (-100000.0f, 10.0f);

    EXPECT_TRUE (notes.ons.empty()) << "the bar plays nothing";
}

TEST_F (StripKeyboard, NotesPlayedOnAnotherThreadReachTheNoteTable)
{
    // A second thread turns notes on and off on channel 5 a thousand times and finally holds note
    // 61 on channel 7, while the main thread paints snapshots that read the keyboard's note table.
    // After the join, note 61 must show channel 7, and note 45, which was last turned off, must
    // show 0.
    std::thread audio ([this]
    {
        for (int i = 0; i < 1000; ++i)
        {
            state.noteOn (5, 40 + i % 20, 0.5f);
            state.noteOff (5, 40 + i % 20, 0.0f);
        }

        state.noteOn (7, 61, 0.5f);
    });

    for (int i = 0; i < 20; ++i)
        keyboard.createComponentSnapshot (keyboard.getLocalBounds());

    audio.join();
    EXPECT_EQ (keyboard.channelOfNote (61), 7);
    EXPECT_EQ (keyboard.channelOfNote (45), 0);
}

TEST_F (StripKeyboard, ASizeOrUnitOfNothingDividesByNothing)
{
    // With zero size and zero unit together, press, drag and lift must play nothing and the
    // snapshot must still complete.
    keyboard.setBounds (0, 0, 0, 0);
    keyboard.setUnit (0.0f);
    press (10.0f, 10.0f);
    drag (10.0f, 10.0f, 50.0f, -50.0f);
    lift (50.0f, -50.0f);
    keyboard.createComponentSnapshot ({ 0, 0, 1, 1 });
    EXPECT_TRUE (notes.ons.empty());

    keyboard.setUnit (10.0f);
    // A height of 15 is less than the 20-pixel top of the key area, so there are no keys to draw.
    keyboard.setBounds (0, 0, 1000, 15);   // no key area
    press (xOf (60), 18.0f);
    ASSERT_EQ (notes.ons.size(), 0u) << "a press in the bar";
    // A press at y = 40, past the 15-pixel height but below the bar, still plays one note.
    press (500.0f, 40.0f);
    EXPECT_EQ (notes.ons.size(), 1u);
}

TEST_F (StripKeyboard, Snapshot)
{
    keyboard.setBounds (0, 0, 900, 110);
    // Latched taps hold notes 50 and 53 at different velocities, and a held press on 57 is dragged
    // 0.6 key widths past the dead zone, which bends it by 0.6 semitones.
    keyboard.getLatchButton().setToggleState (true, juce::sendNotificationSync);
    tap (50, 30.0f);
    tap (53, 90.0f);
    const auto x = xOf (57);
    press (x, 60.0f);
    drag (x, 60.0f, x + 10.0f + 0.6f * keyboard.getKeyWidth(), 60.0f);

    juce::Image image (juce::Image::ARGB, 900, 110, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff82807e));   // the grey panel
        keyboard.paintEntireComponent (g, false);
    }
    ombrex::test::saveSnapshot (image, "strip-keyboard");

    // The sounding keys carry the active colour on their centre lines; a bend mark reaches right.
    const auto active = juce::Colour (0xffe08428);
    const auto keyCentre = [&] (int note) { return juce::roundToInt (xOf (note)); };
    // Note 50's centre line at y = 70 uses the active colour and silent note 52 does not; the bend
    // check looks 0.3 key widths right of note 57's centre.
    EXPECT_EQ (image.getPixelAt (keyCentre (50), 70), active);
    EXPECT_NE (image.getPixelAt (keyCentre (52), 70), active);
    EXPECT_EQ (image.getPixelAt (keyCentre (57) + juce::roundToInt (0.3f * keyboard.getKeyWidth()), 65), active);
}
} // namespace
