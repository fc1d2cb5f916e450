// The editor's buttons, the preset display's click zones and its timer, through a real
// processor.
#include "tests/editor/EditorWindowFixture.h"

#include "core/state/ScopedFileLock.h"
#include "presets/library/PresetWindowTexts.h"

#include "tests/editor/EditorFixture.h"
#include "tests/platform/mts/FakeMaster.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ombrex::test;

namespace
{
// Velocities are compared exactly; the tests only expect note-offs, whose velocity is 0.
struct NoteEvent
{
    bool on;
    int channel, note;
    float velocity;

    bool operator== (const NoteEvent& o) const
    {
        return on == o.on && channel == o.channel && note == o.note && velocity == o.velocity;
    }
};

std::ostream& operator<< (std::ostream& out, const NoteEvent& e)
{
    return out << (e.on ? "on " : "off ") << e.channel << "/" << e.note << " v" << e.velocity;
}

// Registers on construction and unregisters on destruction, so it must not outlive the keyboard
// state; events are kept in the order the state reports them.
struct NoteRecorder : juce::MidiKeyboardState::Listener
{
    explicit NoteRecorder (juce::MidiKeyboardState& s) : state (s) { state.addListener (this); }
    ~NoteRecorder() override { state.removeListener (this); }

    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        events.push_back ({ true, channel, note, velocity });
    }

    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override
    {
        events.push_back ({ false, channel, note, velocity });
    }

    juce::MidiKeyboardState& state;
    std::vector<NoteEvent> events;
};

juce::Point<float> whiteKeyCentre (const ChickletKeyboard& keyboard, int key)
{
    const auto g = keyboard.geometry();
    // Horizontally the middle of the key; vertically 0.9 units down plus three quarters of the
    // keyboard's inner height.
    return { g.whiteKeyLeft (key) + 0.5f * g.keyPitch(), 0.9f * g.unit + 0.75f * g.innerHeight() };
}
} // namespace

TEST (EditorButtons, TheOctaveButtonsStopAtTwoOctavesEitherWay)
{
    EditorWindow window;
    auto& keyboard = window->getKeyboard();

    // Ten clicks are well past the limit, so the offset must clamp at +2 and then at -2 rather
    // than wrap or keep counting.
    for (int i = 0; i < 10; ++i)
        window.clickButton ("OCTUP");
    EXPECT_EQ (keyboard.getOctaveOffset(), 2);

    for (int i = 0; i < 10; ++i)
        window.clickButton ("OCTDOWN");
    EXPECT_EQ (keyboard.getOctaveOffset(), -2);
}

TEST (EditorButtons, LatchOffReleasesTheKeyboardsNotesInClickOrderThenClearsTheFlag)
{
    EditorWindow window;
    auto& keyboard = window->getKeyboard();
    auto& processor = *window.processor;

    window.clickButton ("LATCH");
    EXPECT_TRUE (keyboard.isLatched());
    EXPECT_TRUE (processor.latchEnabled.load());

    // The keys are pressed out of pitch order, so the latched list must keep click order, not
    // sorted order.
    const int keys[] { 5, 1, 9 };
    std::vector<int> notes;
    for (const auto key : keys)
    {
        keyboard.pressAt (0, whiteKeyCentre (keyboard, key));
        keyboard.releaseSource (0);
        notes.push_back (whiteKeyNote (key, 0));
    }
    ASSERT_EQ (keyboard.getLatchedNotes(), notes);

    // Attached only after latching, so it records just what turning the latch off sends.
    NoteRecorder recorder (processor.keyboardState);
    window.clickButton ("LATCH");

    // Each note-off is expected on channel 2 with velocity 0, in the order the keys were clicked.
    const std::vector<NoteEvent> expected { { false, 2, notes[0], 0.0f },
                                            { false, 2, notes[1], 0.0f },
                                            { false, 2, notes[2], 0.0f } };
    EXPECT_EQ (recorder.events, expected);
    EXPECT_TRUE (keyboard.getLatchedNotes().empty());
    EXPECT_FALSE (keyboard.isLatched());
    EXPECT_FALSE (processor.latchEnabled.load());
}

TEST (EditorButtons, UndoAndRedoFollowTheUndoManager)
{
    EditorWindow window;
    auto& processor = *window.processor;
    auto* cutoff = processor.valueTreeState.getParameter ("Cutoff");

    // Syncing and clearing here leaves the test's own change as the only undoable step.
    processor.valueTreeState.copyState();
    processor.undoManager.clearUndoHistory();
    const auto before = cutoff->getValue();

    processor.undoManager.beginNewTransaction();
    cutoff->setValueNotifyingHost (0.1f);
    processor.valueTreeState.copyState(); // the tree records the change when it syncs
    ASSERT_TRUE (processor.undoManager.canUndo());

    window.clickButton ("UNDO");
    EXPECT_NEAR (cutoff->getValue(), before, 1e-6f);
    window.clickButton ("REDO");
    EXPECT_NEAR (cutoff->getValue(), 0.1f, 1e-6f);

    // With nothing left to undo or redo, the buttons change nothing.
    processor.undoManager.clearUndoHistory();
    window.clickButton ("UNDO");
    window.clickButton ("REDO");
    EXPECT_NEAR (cutoff->getValue(), 0.1f, 1e-6f);
}

TEST (EditorButtons, AboutShowsAtOnceAndSettingsAndExtrasSlideInFromAbove)
{
    EditorWindow window;
    auto& animator = juce::Desktop::getInstance().getAnimator();
    const auto whole = window->getLocalBounds();

    window.clickButton ("ABOUT");
    auto* about = window->getAboutView();
    ASSERT_NE (about, nullptr);
    // ABOUT fills the whole editor at once, with no animation running on it.
    EXPECT_EQ (about->getBounds(), whole);
    EXPECT_EQ (about->getParentComponent(), window.editor);
    EXPECT_FALSE (animator.isAnimating (about));

    window.clickButton ("SETTINGS");
    auto* settings = window->getSettingsView();
    ASSERT_NE (settings, nullptr);
    // SETTINGS starts exactly one editor height above and animates down to the whole bounds.
    EXPECT_EQ (settings->getBounds(), whole.translated (0, -whole.getHeight()));
    EXPECT_TRUE (animator.isAnimating (settings));
    EXPECT_EQ (animator.getComponentDestination (settings), whole);

    // A second click replaces the view with a new one sliding in.
    window.clickButton ("SETTINGS");
    EXPECT_NE (window->getSettingsView(), nullptr);
    EXPECT_TRUE (animator.isAnimating (window->getSettingsView()));
    // The replacement view starts again at the top, one height above, rather than continuing from
    // where the old one was.
    EXPECT_EQ (window->getSettingsView()->getY(), -whole.getHeight());

    window.clickButton ("EXTRAS");
    ASSERT_NE (window->getExtrasView(), nullptr);
    EXPECT_TRUE (animator.isAnimating (window->getExtrasView()));
    // Cancelling with true jumps each animation to its end, so the view sits at its final bounds.
    animator.cancelAllAnimations (true);
    EXPECT_EQ (window->getExtrasView()->getBounds(), whole);

    // A view closes itself with its CLOSE button; the editor keeps it until the next click
    // replaces it.
    auto* extras = window->getExtrasView();
    juce::Component& close = extras->getCloseButton();
    close.mouseDown (mouseAt (close, { 5.0f, 5.0f }));
    close.mouseUp (mouseAt (close, { 5.0f, 5.0f }));
    // Closing only detaches the view; the editor still holds the same pointer.
    EXPECT_EQ (extras->getParentComponent(), nullptr);
    EXPECT_EQ (window->getExtrasView(), extras);
}

//==============================================================================
namespace
{
// The outcome a click on the preset display is expected to have.
enum class Click
{
    next,
    previous,
    star,
    name,
    nothing
};

struct ClickPoint
{
    const char* where;
    // Positions are in layout units, so they hold at any window width.
    float x, y; // layout units
    Click expected;
};

// The display is (38, 28.4, 24, 3.9); its keys sit at x 57.7 .. 61.1.
const ClickPoint clickPoints[] {
    { "one unit above the display, over UP", 59.4f, 27.4f, Click::next },
    { "on UP", 59.4f, 29.6f, Click::next },
    { "at the display's right edge, upper half", 61.9f, 29.0f, Click::next },
    { "on DOWN", 59.4f, 31.0f, Click::previous },
    { "one unit below the display, over DOWN", 59.4f, 33.3f, Click::previous },
    { "on the star", 56.3f, 30.3f, Click::star },
    { "just left of the star box", 54.5f, 30.3f, Click::star },
    { "on the name", 45.0f, 30.0f, Click::name },
    { "at the display's left edge", 38.05f, 30.0f, Click::name },
    { "left of the display", 37.5f, 30.0f, Click::nothing },
    { "right of the display", 62.3f, 30.0f, Click::nothing },
    { "above the zone over UP", 59.4f, 26.2f, Click::nothing },
    { "below the zone under DOWN", 59.4f, 34.4f, Click::nothing },
    { "above the name", 45.0f, 28.2f, Click::nothing },
};
} // namespace

TEST (PresetDisplay, EachClickPointStepsFavouritesOrOpensTheBrowser)
{
    constexpr int start = 3;

    for (const auto& point : clickPoints)
    {
        // Favourites are kept in the presets folder: each click starts without any.
        EditorWindow window ([] (OmbrexAudioProcessor& p) { p.presetsFolder.getChildFile ("favorites.xml").deleteFile(); });
        auto& processor = *window.processor;
        auto& browser = window->getBrowser();
        // Starting at 3 keeps both next (4) and previous (2) inside the program list.
        processor.setCurrentProgram (start);
        const auto file = processor.getProgramFile (start);
        ASSERT_TRUE (file.existsAsFile());

        window.clickAt (point.x, point.y);

        // Only the arrow zones change the program; star, name and empty points leave it at 3.
        const auto expectedProgram = point.expected == Click::next       ? start + 1
                                     : point.expected == Click::previous ? start - 1
                                                                         : start;
        EXPECT_EQ (processor.currentProgram, expectedProgram) << point.where;
        EXPECT_EQ (processor.currentPresetName, processor.getProgramName (expectedProgram)) << point.where;
        EXPECT_EQ (browser.isFavorite (file), point.expected == Click::star) << point.where;
        EXPECT_EQ (browser.isVisible(), point.expected == Click::name) << point.where;
    }
}

TEST (PresetDisplay, TheArrowsWrapAroundTheProgramList)
{
    EditorWindow window;
    auto& processor = *window.processor;
    const auto last = processor.getNumPrograms() - 1;
    // More than two programs, so wrapping to 0 or to last cannot be confused with an ordinary
    // step.
    ASSERT_GT (last, 1);

    processor.setCurrentProgram (last);
    // From the last program, UP wraps to 0; DOWN from 0 then wraps back to last.
    window.clickAt (59.4f, 29.6f);
    EXPECT_EQ (processor.currentProgram, 0);

    window.clickAt (59.4f, 31.0f);
    EXPECT_EQ (processor.currentProgram, last);
    EXPECT_EQ (processor.currentPresetName, processor.getProgramName (last));
}

TEST (PresetDisplay, TheStarMarksTheProgramTheHostLoadedAndSaysWhenItCannotBeSaved)
{
    EditorWindow window;
    auto& processor = *window.processor;
    auto& browser = window->getBrowser();

    // The host's preset load sets the program-list index; the star means that file.
    processor.setCurrentProgram (7);
    const auto file = processor.getProgramFile (7);
    // The browser's current preset file follows the program index.
    EXPECT_EQ (browser.getCurrentPresetFile(), file);

    window.clickAt (56.3f, 30.3f);
    EXPECT_TRUE (browser.isFavorite (file));
    // Only the current program's file gets the star, not its neighbour.
    EXPECT_FALSE (browser.isFavorite (processor.getProgramFile (6)));
    window.clickButton ("FAVORITE");
    EXPECT_FALSE (browser.isFavorite (file));

    // A star that cannot be saved (another instance keeps the favourites' lock) is told in the
    // display in place of the name, and in the browser's strip; the star shows what the file
    // holds. The next star that is saved clears it.
    {
        // Holding the favourites' lock with a timeout of 0 makes the click's save fail; the lock
        // is released when this scope ends.
        const vl::ScopedFileLock otherInstance (browser.library.favorites.lockFile, 0);
        ASSERT_TRUE (otherInstance.isHeld());
        window.clickAt (56.3f, 30.3f);
    }

    EXPECT_FALSE (browser.isFavorite (file));
    EXPECT_EQ (window->getPresetDisplayNotice(), presetWindowText::favoriteFailed);
    EXPECT_EQ (browser.getNotice(), presetWindowText::favoriteFailed);
    window.clickButton ("FAVORITE");
    EXPECT_TRUE (browser.isFavorite (file));
    EXPECT_EQ (window->getPresetDisplayNotice(), juce::String());

    // Outside the list there is no current file, and a click only repaints.
    processor.currentProgram = processor.getNumPrograms();
    EXPECT_EQ (browser.getCurrentPresetFile(), juce::File());
    window.clickAt (56.3f, 30.3f);
    // The click must not star the empty file.
    EXPECT_FALSE (browser.isFavorite (juce::File()));
}

//==============================================================================
TEST (EditorTimer, TheMtsLampLightsWithATuningMasterAndIsDarkWithout)
{
    EditorWindow window;
    auto& processor = *window.processor;
    // Runs one timer tick, so the editor reads the client's state, then paints and samples the
    // lamp.
    const auto lampLit = [&window]
    {
        window->timerCallback();
        return window.colourAt (window.paint(), 43.85f, 26.9f);
    };

    FakeMaster master;
    // A client pointed at the fake master's path.
    processor.mtsClient = std::make_unique<vl::mts::MtsClient> (master.path);
    EXPECT_EQ (lampLit(), indicatorLampColour (true));

    master.setConnected (false);
    EXPECT_TRUE (near (lampLit(), indicatorLampColour (false)));

    master.setConnected (true);
    EXPECT_EQ (lampLit(), indicatorLampColour (true));

    // A client with an empty path, and below no client at all; both must leave the lamp dark.
    processor.mtsClient = std::make_unique<vl::mts::MtsClient> (std::string());
    EXPECT_TRUE (near (lampLit(), indicatorLampColour (false)));

    processor.mtsClient.reset();
    EXPECT_TRUE (near (lampLit(), indicatorLampColour (false)));
}

TEST (EditorTimer, TheMidiLampLightsForFiveTicksAfterMidi)
{
    EditorWindow window;
    auto& processor = *window.processor;
    const auto lamp = [&window] { return window.colourAt (window.paint(), 38.45f, 26.9f); };

    // The flag is consumed by the timer tick.
    processor.midiActivity = true;
    window->timerCallback();
    EXPECT_EQ (lamp(), indicatorLampColour (true));
    EXPECT_FALSE (processor.midiActivity.load()); // taken

    // Four more ticks, five in all, still show it lit; the sixth tick turns it dark.
    for (int tick = 0; tick < 4; ++tick)
        window->timerCallback();
    EXPECT_EQ (lamp(), indicatorLampColour (true));

    window->timerCallback();
    EXPECT_TRUE (near (lamp(), indicatorLampColour (false)));
}
