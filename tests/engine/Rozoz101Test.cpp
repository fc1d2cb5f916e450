/*
 * Tests the Rozoz101 engine through its setters, note calls and voice getters, mostly through
 * EngineFixture, which sets a sample rate, a 1 ms attack and decay so that a short render reaches
 * sustain, and a voice count, and then renders into its own buffers. Table-driven tests apply
 * note-on and note-off steps with a render before each, then read the voice's note, gate, envelope
 * stage, pitch and glide, or the used-voice order and free queue. Other tests cover voice count
 * changes, per-note expression, rejection of unusable input, tuning measured from zero crossings,
 * stereo spread, and the display LFO's draws from the shared random generator.
 */
#include "engine/Rozoz101.h"
#include "engine/SharedRandom.h"
#include "tests/engine/NoteHz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

// Applies draws multiplicative steps to a copy of the state, with the unsigned product wrapping
// modulo 2^32; the display LFO tests compare the generator's state with this result to count its
// draws.
std::uint32_t advanceRandom (std::uint32_t state, int draws)
{
    for (int i = 0; i < draws; ++i)
        state *= 16807u;
    return state;
}

/** An engine at 48 kHz whose envelope reaches its sustain within a few milliseconds. */
struct EngineFixture
{
    // The voice count is set after the rate and the envelope times.
    explicit EngineFixture (int voices, float rate = 48000.0f)
        : engine (std::make_unique<vl::Rozoz101>())
    {
        engine->setSampleRate (rate);
        engine->setAttack (0.001f);
        engine->setDecay (0.001f);
        engine->setVoiceCount (voices);
    }

    // Frequencies come from noteHz, so note 69 plays 440 Hz; velocity is fixed at 0.8.
    void on (int note, int channel = 1) { engine->noteOn (channel, note, noteHz (note), 0.8f); }
    void off (int note, int channel = 1) { engine->noteOff (channel, note); }

    // Both buffers are resized and zeroed on each call, so left and right hold only the last
    // block.
    void render (int n)
    {
        left.assign (size_t (n), 0.0f);
        right.assign (size_t (n), 0.0f);
        engine->renderBlock (left.data(), right.data(), n);
    }

    // Searches only the first getVoiceCount voices for the note on that channel and returns -1
    // when no voice holds it, which is also what a released note gives.
    int voiceOf (int note, int channel = 1) const
    {
        for (int c = 0; c < engine->getVoiceCount(); ++c)
            if (engine->getVoiceNote (c) == note && engine->getVoiceChannel (c) == channel)
                return c;
        return -1;
    }

    // Used voices in the engine's own order, which the stealing cases show runs oldest first: the
    // stolen voice 0 moves to the end.
    std::vector<int> usedOrder() const
    {
        std::vector<int> order;
        for (int i = 0; i < engine->getUsedCount(); ++i)
            order.push_back (engine->getUsedVoice (i));
        return order;
    }

    // Free voices from the front of the queue, which is the next one a note-on takes.
    std::vector<int> freeQueue() const
    {
        std::vector<int> queue;
        for (int i = 0; i < engine->getFreeCount(); ++i)
            queue.push_back (engine->getFreeVoice (i));
        return queue;
    }

    std::unique_ptr<vl::Rozoz101> engine;
    std::vector<float> left, right;
};

enum class Op { on, off };
enum class Glide { jumps, glides };

// Names for envelope stage numbers 0 to 4, so a failed EXPECT_STREQ prints words; any other number
// prints ?.
const char* stageName (int stage)
{
    static const char* names[] = { "idle", "attack", "decay", "sustain", "release" };
    return stage >= 0 && stage <= 4 ? names[stage] : "?";
}

/** Upward zero crossings located by linear interpolation: the mean period in samples. */
double meanPeriod (const std::vector<float>& x)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i)
    {
        if (! (x[i - 1] < 0.0f && x[i] >= 0.0f))
            continue;
        // The crossing lies -x[i-1] / (x[i] - x[i-1]) of a sample past i - 1; for -0.2 then 0.6
        // that is a quarter of the way. The denominator is positive because of the check above.
        const double at = double (i - 1) + double (-x[i - 1]) / double (x[i] - x[i - 1]);
        if (crossings == 0)
            first = at;
        last = at;
        ++crossings;
    }
    return crossings > 1 ? (last - first) / double (crossings - 1) : 0.0;
}
} // namespace

// Drives one voice through note steps under each trigger and portamento mode. The expectations
// show trigger mode 1 taking the newest key and retriggering, modes 0 and 2 taking the lowest key
// legato, and portamento modes 0, 1 and 2 behaving as off, auto and on.
TEST (Rozoz101, MonoNotePriorityRetriggerAndGlide)
{
    struct Step
    {
        Op op;
        int note;
        int expectedNote;
        bool expectedGate;
        int expectedStage;
        Glide glide;
        int expectedHeld;
    };
    struct Case
    {
        const char* name;
        int triggerMode;
        int portamentoMode;
        std::vector<Step> steps;
    };
    constexpr int attack = Rozoz101Voice::stageAttack, sustain = Rozoz101Voice::stageSustain,
                  release = Rozoz101Voice::stageRelease;
    const Case cases[] = {
        { "gate+trig: newest retriggers, back to the held key legato, gliding in auto", 1, 1,
          { { Op::on, 60, 60, true, attack, Glide::jumps, 1 },
            { Op::on, 64, 64, true, attack, Glide::glides, 2 },
            { Op::off, 64, 60, true, sustain, Glide::glides, 1 },
            { Op::off, 60, 60, false, release, Glide::glides, 0 } } },
        { "gate: the lowest key sounds, legato", 0, 0,
          { { Op::on, 64, 64, true, attack, Glide::jumps, 1 },
            { Op::on, 60, 60, true, sustain, Glide::jumps, 2 },
            { Op::on, 67, 60, true, sustain, Glide::jumps, 3 },
            { Op::off, 60, 64, true, sustain, Glide::jumps, 2 } } },
        { "auto: the first key after silence jumps, a second glides", 1, 1,
          { { Op::on, 60, 60, true, attack, Glide::jumps, 1 },
            { Op::on, 62, 62, true, attack, Glide::glides, 2 },
            { Op::off, 62, 60, true, sustain, Glide::glides, 1 },
            { Op::off, 60, 60, false, release, Glide::glides, 0 },
            { Op::on, 65, 65, true, attack, Glide::jumps, 1 } } },
        { "on: even the first key glides", 1, 2,
          { { Op::on, 60, 60, true, attack, Glide::glides, 1 } } },
        { "off: keys never glide", 1, 0,
          { { Op::on, 60, 60, true, attack, Glide::jumps, 1 },
            { Op::on, 72, 72, true, attack, Glide::jumps, 2 },
            { Op::off, 72, 60, true, sustain, Glide::jumps, 1 } } },
        { "the same key twice is held once and glides in auto", 1, 1,
          { { Op::on, 60, 60, true, attack, Glide::jumps, 1 },
            { Op::on, 60, 60, true, attack, Glide::glides, 1 } } },
        { "lfo mode: lowest key, legato", 2, 0,
          { { Op::on, 60, 60, true, attack, Glide::jumps, 1 },
            { Op::on, 55, 55, true, sustain, Glide::jumps, 2 },
            { Op::on, 58, 55, true, sustain, Glide::jumps, 3 } } },
        { "a note-off for a key never pressed re-targets the priority key", 0, 0,
          { { Op::on, 60, 60, true, attack, Glide::jumps, 1 },
            { Op::off, 40, 60, true, sustain, Glide::jumps, 1 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineFixture f (1);
        f.engine->setTriggerMode (c.triggerMode);
        f.engine->setPortamentoMode (c.portamentoMode);
        f.engine->setGlideTime (0.1f);
        f.engine->setLfoRate (0.0f);
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const auto& s = c.steps[i];
            SCOPED_TRACE ("step " + std::to_string (i));
            // 2000 samples, about 42 ms at 48 kHz, let the 1 ms attack and decay finish, so a step
            // that does not retrigger finds the voice in sustain.
            f.render (2000);
            s.op == Op::on ? f.on (s.note) : f.off (s.note);
            const auto& v = f.engine->getVoice (0);
            EXPECT_EQ (f.engine->getVoiceNote (0), s.expectedNote);
            EXPECT_EQ (v.gate, s.expectedGate);
            EXPECT_STREQ (stageName (v.envelope.stage), stageName (s.expectedStage));
            EXPECT_EQ (f.engine->getHeldCount(), s.expectedHeld);
            // A glide shows as a positive glide coefficient, and a jump as the current pitch
            // already equal to the target.
            if (s.glide == Glide::glides)
                EXPECT_GT (v.glideCoefficient, 0.0f);
            else
                EXPECT_EQ (v.currentPitch, v.targetPitch);
            if (s.expectedGate)
            {
                // Pitch is kept as log2 of the frequency, so note 69 targets log2 440, about 8.78;
                // this is only checked while the gate is open.
                EXPECT_FLOAT_EQ (v.targetPitch, std::log2 (noteHz (s.expectedNote)));
            }
        }
    }
}

// Several keys on note 60 from different channels tie for lowest in gate mode, and the channel of
// the sounding note shows which one won.
TEST (Rozoz101, MonoPriorityAmongEqualLowestNotes)
{
    struct Case
    {
        std::vector<int> channels; // all on note 60, pressed in this order
        int extraNote;             // a later, higher key on channel 9, or 0 for none
        int expectedChannel;
    };
    const Case cases[] = {
        { { 1, 2 }, 0, 2 },     // the newest is one of the lowest: it wins
        { { 1, 2, 3 }, 64, 1 }, // the newest is not: the oldest of the lowest wins
    };
    for (const auto& c : cases)
    {
        EngineFixture f (1);
        f.engine->setTriggerMode (0);
        for (int ch : c.channels)
            f.on (60, ch);
        if (c.extraNote != 0)
            f.on (c.extraNote, 9);
        EXPECT_EQ (f.engine->getVoiceNote (0), 60);
        EXPECT_EQ (f.engine->getVoiceChannel (0), c.expectedChannel);
    }
}

// Thirty-three keys from 40 to 72 overflow a stack of 32: the oldest, 40, is dropped and 41
// becomes the oldest held. A later note-off for 40 then matches nothing, so the pitch and gate
// stay as they were.
TEST (Rozoz101, MonoStackForgetsTheOldestOfThirtyThreeKeys)
{
    EngineFixture f (1);
    f.engine->setTriggerMode (1);
    for (int note = 40; note < 73; ++note)
        f.on (note);
    EXPECT_EQ (f.engine->getHeldCount(), 32);
    EXPECT_EQ (f.engine->getHeldNote (0), 41);
    EXPECT_EQ (f.engine->getVoiceNote (0), 72);

    const float pitch = f.engine->getVoice (0).targetPitch;
    f.off (40);
    EXPECT_EQ (f.engine->getHeldCount(), 32);
    EXPECT_EQ (f.engine->getVoiceNote (0), 72);
    EXPECT_EQ (f.engine->getVoice (0).targetPitch, pitch);
    EXPECT_TRUE (f.engine->getVoice (0).gate);
}

// Eight-voice allocation: notes take free voices from the front of the queue, released voices join
// its back, a ninth note steals the oldest used voice, and a re-struck key keeps its voice but
// moves to the newest place.
TEST (Rozoz101, PolyAllocationAndStealing)
{
    struct Step
    {
        Op op;
        int note;
        int expectedVoice; // on: the voice that takes the note; off: the voice released, -1 none
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> expectedUsed;
        std::vector<int> expectedFree;
    };
    // In the third case the queue starts as 0 to 7: note 60 takes voice 0, and its release puts 0
    // at the back, so note 62 takes voice 1 and the queue ends as 2 to 7 followed by 0.
    const Case cases[] = {
        { "the ninth key steals the oldest; its key then finds no voice",
          { { Op::on, 60, 0 }, { Op::on, 61, 1 }, { Op::on, 62, 2 }, { Op::on, 63, 3 }, { Op::on, 64, 4 },
            { Op::on, 65, 5 }, { Op::on, 66, 6 }, { Op::on, 67, 7 }, { Op::on, 68, 0 }, { Op::off, 60, -1 } },
          { 1, 2, 3, 4, 5, 6, 7, 0 }, {} },
        { "freed voices are reused first in, first out",
          { { Op::on, 60, 0 }, { Op::on, 61, 1 }, { Op::on, 62, 2 }, { Op::on, 63, 3 }, { Op::on, 64, 4 },
            { Op::on, 65, 5 }, { Op::on, 66, 6 }, { Op::on, 67, 7 }, { Op::off, 62, 2 }, { Op::off, 65, 5 },
            { Op::on, 70, 2 }, { Op::on, 71, 5 } },
          { 0, 1, 3, 4, 6, 7, 2, 5 }, {} },
        { "a released voice goes to the back of the free queue",
          { { Op::on, 60, 0 }, { Op::off, 60, 0 }, { Op::on, 62, 1 } },
          { 1 }, { 2, 3, 4, 5, 6, 7, 0 } },
        { "a re-struck key keeps its voice and moves to the newest place",
          { { Op::on, 60, 0 }, { Op::on, 62, 1 }, { Op::on, 60, 0 } },
          { 1, 0 }, { 2, 3, 4, 5, 6, 7 } },
        { "a note-off for an unknown key changes nothing",
          { { Op::on, 60, 0 }, { Op::off, 61, -1 } },
          { 0 }, { 1, 2, 3, 4, 5, 6, 7 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineFixture f (8);
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const auto& s = c.steps[i];
            SCOPED_TRACE ("step " + std::to_string (i));
            // A short render before each step lets the 1 ms stages move on between events.
            f.render (64);
            if (s.op == Op::on)
            {
                f.on (s.note);
                EXPECT_EQ (f.voiceOf (s.note), s.expectedVoice);
                EXPECT_TRUE (f.engine->getVoice (s.expectedVoice).gate);
            }
            else
            {
                EXPECT_EQ (f.voiceOf (s.note), s.expectedVoice);
                f.off (s.note);
                // After a note-off the note is no longer found on any voice, even while that voice
                // may still be sounding its release; only when a voice held the key must its gate
                // be closed.
                EXPECT_EQ (f.voiceOf (s.note), -1);
                if (s.expectedVoice >= 0)
                {
                    EXPECT_FALSE (f.engine->getVoice (s.expectedVoice).gate);
                }
            }
        }
        EXPECT_EQ (f.usedOrder(), c.expectedUsed);
        EXPECT_EQ (f.freeQueue(), c.expectedFree);
    }
}

// Plays note 60, renders 4000 samples, then plays a second note and checks whether that note's
// voice restarted its envelope, started a glide and reset its LFO phase. In poly the second note
// is the same key again; in mono it is another key, which takes voice 0. Pressure must be back at
// 0 on each note start.
TEST (Rozoz101, RetriggerAndGlideOnNoteStart)
{
    struct Case
    {
        const char* name;
        int voices, triggerMode, portamentoMode;
        bool lfoRetrigger;
        bool secondKeyIsSame; // poly: re-strike the same key, mono: press a second key
        bool expectRetrigger, expectGlide, expectLfoRestart;
    };
    const Case cases[] = {
        { "mono gate+trig", 1, 1, 1, false, false, true, true, false },
        { "mono gate", 1, 0, 1, false, false, false, true, false },
        { "mono lfo restarts the lfo", 1, 2, 0, false, false, false, false, true },
        { "mono gate with lfo retrigger", 1, 0, 0, true, false, false, false, true },
        { "poly re-strike retriggers and glides in auto", 8, 0, 1, false, true, true, true, false },
        { "poly re-strike with portamento off", 8, 1, 0, false, true, true, false, false },
        { "poly lfo mode", 8, 2, 2, false, true, true, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineFixture f (c.voices);
        f.engine->setTriggerMode (c.triggerMode);
        f.engine->setPortamentoMode (c.portamentoMode);
        f.engine->setLfoRetrigger (c.lfoRetrigger);
        f.engine->setGlideTime (0.2f);
        f.engine->setLfoRate (3.0f);
        f.on (60);
        // At 3 Hz, 4000 samples at 48 kHz are a quarter of a cycle, so a phase of exactly 0
        // afterwards marks a restart.
        f.render (4000);
        const int second = c.secondKeyIsSame ? 60 : 67;
        f.on (second);
        const auto& v = f.engine->getVoice (f.voiceOf (second));
        EXPECT_EQ (v.envelope.stage == Rozoz101Voice::stageAttack, c.expectRetrigger);
        EXPECT_EQ (v.glideCoefficient > 0.0f, c.expectGlide);
        EXPECT_EQ (v.lfoPhase == 0.0f, c.expectLfoRestart);
        EXPECT_EQ (v.pressure, 0.0f);
    }
}

// Each change of voice count, even to the same count, releases the sounding voices and empties the
// used list and the held stack. Counts are clamped to 1 to 8, so 0 gives 1 and 9 gives 8.
TEST (Rozoz101, VoiceCountChangesReleaseEverythingAndClearTheAllocation)
{
    struct Case
    {
        int from, to, expectedCount;
    };
    const Case cases[] = { { 8, 1, 1 }, { 1, 8, 8 }, { 8, 8, 8 }, { 8, 3, 3 }, { 8, 0, 1 }, { 1, 9, 8 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.from) + " -> " + std::to_string (c.to));
        EngineFixture f (c.from);
        for (int note = 60; note < 63; ++note)
            f.on (note);
        f.render (1000);
        f.engine->setVoiceCount (c.to);
        EXPECT_EQ (f.engine->getVoiceCount(), c.expectedCount);
        EXPECT_EQ (f.engine->getUsedCount(), 0);
        EXPECT_EQ (f.engine->getHeldCount(), 0);
        EXPECT_EQ (f.engine->getFreeCount(), c.expectedCount);
        for (int i = 0; i < vl::Rozoz101::maxVoices; ++i)
        {
            const auto& v = f.engine->getVoice (i);
            EXPECT_FALSE (v.gate) << i;
            EXPECT_EQ (f.engine->getVoiceNote (i), -1) << i;
            // Three notes were played, but a single voice holds only one of them, so starting from
            // one voice only voice 0 was sounding.
            const bool wasSounding = i < (c.from == 1 ? 1 : 3);
            // Sounding voices within the new count are left in their release stage rather than
            // cut.
            if (i >= c.expectedCount)
            {
                EXPECT_FALSE (v.isActive()) << i; // cut, and never to come back
            }
            else if (wasSounding)
            {
                EXPECT_EQ (v.envelope.stage, Rozoz101Voice::stageRelease) << i;
            }
        }
    }
}

// With a 2 s release, voices 1 and 2 would still be sounding after 1256 samples had the drop to
// one voice not cut them. Raising the count back to 8 must not bring them back, while voice 0,
// which was kept, is still releasing.
TEST (Rozoz101, VoicesCutByAVoiceCountChangeDoNotResumeTheirTails)
{
    EngineFixture f (8);
    f.engine->setRelease (2.0f);
    for (int note = 60; note < 63; ++note)
        f.on (note);
    f.render (1000);
    f.engine->setVoiceCount (1);
    f.render (256);
    f.engine->setVoiceCount (8);
    EXPECT_TRUE (f.engine->getVoice (0).isActive());
    for (int i = 1; i < 8; ++i)
        EXPECT_FALSE (f.engine->getVoice (i).isActive()) << i;
}

// Note 60 is still held when the count is set again. The new note 62 takes voice 0 because the
// queue restarts, and the later note-off for 60 must not close voice 0, which now plays 62.
TEST (Rozoz101, KeysHeldBeforeAVoiceCountChangeAreForgotten)
{
    EngineFixture f (8);
    f.on (60);
    f.engine->setVoiceCount (8);
    f.on (62);
    EXPECT_EQ (f.voiceOf (62), 0); // the allocation starts over
    f.off (60);
    EXPECT_TRUE (f.engine->getVoice (0).gate);
}

// allNotesOff keeps the voice count but returns each voice to the free queue; the two sounding
// voices go into release rather than silence.
TEST (Rozoz101, AllNotesOffReleasesEveryVoice)
{
    EngineFixture f (8);
    f.on (60);
    f.on (64);
    f.render (500);
    f.engine->allNotesOff();
    EXPECT_EQ (f.engine->getVoiceCount(), 8);
    EXPECT_EQ (f.engine->getUsedCount(), 0);
    EXPECT_EQ (f.engine->getFreeCount(), 8);
    for (int i : { 0, 1 })
    {
        EXPECT_FALSE (f.engine->getVoice (i).gate);
        EXPECT_EQ (f.engine->getVoice (i).envelope.stage, Rozoz101Voice::stageRelease);
    }
}

// The same note on channels 2 and 3 sits on two voices. Pressure, bend and retuning addressed to
// channel 3 must leave the channel 2 voice at its defaults, and retuning sets the target pitch to
// log2 of the new frequency.
TEST (Rozoz101, ExpressionAndRetuningReachOnlyTheMatchingNote)
{
    EngineFixture f (8);
    f.on (60, 2);
    f.on (60, 3);
    f.engine->setNotePressure (3, 60, 0.6f);
    f.engine->setNoteBend (3, 60, -2.0f);
    f.engine->retuneNote (3, 60, 300.0f);
    const auto& touched = f.engine->getVoice (f.voiceOf (60, 3));
    const auto& other = f.engine->getVoice (f.voiceOf (60, 2));
    EXPECT_EQ (touched.pressure, 0.6f);
    EXPECT_EQ (touched.pitchBend, -2.0f);
    EXPECT_FLOAT_EQ (touched.targetPitch, std::log2 (300.0f));
    EXPECT_EQ (other.pressure, 0.0f);
    EXPECT_EQ (other.pitchBend, 0.0f);
    EXPECT_FLOAT_EQ (other.targetPitch, std::log2 (noteHz (60)));

    // Mono: the held stack takes the new frequency too, so returning to the key uses it.
    EngineFixture m (1);
    // In mono, the retune of held key 60 while 64 sounds is stored in the held stack, so releasing
    // 64 returns to 60 at 250 Hz.
    m.engine->setTriggerMode (1);
    m.on (60);
    m.on (64);
    m.engine->retuneNote (1, 60, 250.0f);
    EXPECT_EQ (m.engine->getHeldFrequency (0), 250.0f);
    m.off (64);
    EXPECT_FLOAT_EQ (m.engine->getVoice (0).targetPitch, std::log2 (250.0f));
}

// In both mono and poly, note-ons with a frequency of 0, a negative, NaN or infinite frequency, or
// a NaN velocity must neither take a voice nor enter the held stack; a velocity of 7 is clamped to
// 1.
TEST (Rozoz101, UnusableNoteValuesAreIgnored)
{
    for (int voices : { 1, 8 })
    {
        EngineFixture f (voices);
        for (float bad : { 0.0f, -440.0f, NAN, INFINITY })
        {
            f.engine->noteOn (1, 60, bad, 1.0f);
            EXPECT_EQ (f.engine->getUsedCount() + f.engine->getHeldCount(), 0) << bad;
        }
        f.engine->noteOn (1, 60, 440.0f, NAN);
        EXPECT_EQ (f.engine->getUsedCount() + f.engine->getHeldCount(), 0);

        f.engine->noteOn (1, 60, 440.0f, 7.0f);
        EXPECT_EQ (f.engine->getVoice (0).velocity, 1.0f);
        // Bad retunes, a NaN pressure and an infinite bend must leave the voice's pitch, pressure
        // and bend as they were, and the rendered block must be finite.
        for (float bad : { 0.0f, -1.0f, NAN, INFINITY })
            f.engine->retuneNote (1, 60, bad);
        f.engine->setNotePressure (1, 60, NAN);
        f.engine->setNoteBend (1, 60, INFINITY);
        const auto& v = f.engine->getVoice (0);
        EXPECT_FLOAT_EQ (v.targetPitch, std::log2 (440.0f));
        EXPECT_EQ (v.pressure, 0.0f);
        EXPECT_EQ (v.pitchBend, 0.0f);
        f.render (512);
        for (size_t i = 0; i < f.left.size(); ++i)
            ASSERT_TRUE (std::isfinite (f.left[i]) && std::isfinite (f.right[i]));
    }
}

// Rates of 0, 0.5, negative, NaN and infinity are each refused; the check on voice 7 shows the
// kept rate also holds on the voice array, not only on the engine.
TEST (Rozoz101, UnusableSampleRatesKeepThePreviousRate)
{
    vl::Rozoz101 engine;
    engine.setSampleRate (96000.0f);
    for (float bad : { 0.0f, 0.5f, -48000.0f, NAN, INFINITY })
    {
        engine.setSampleRate (bad);
        EXPECT_EQ (engine.getSampleRate(), 96000.0f) << bad;
        EXPECT_EQ (engine.getVoice (7).sampleRate, 96000.0f) << bad;
    }
}

// Each setter gets NaN, +infinity and -infinity in turn before the same performance as the
// reference engine; the output must match the reference sample for sample, so any of the three
// values that changes the engine's state shows up as a difference.
TEST (Rozoz101, NonFiniteParameterValuesAreIgnored)
{
    using Setter = void (vl::Rozoz101::*) (float);
    const struct { const char* name; Setter set; } setters[] = {
        { "pulse width", &vl::Rozoz101::setPulseWidth }, { "saw", &vl::Rozoz101::setSawLevel },
        { "pulse", &vl::Rozoz101::setPulseLevel }, { "sub", &vl::Rozoz101::setSubLevel },
        { "noise", &vl::Rozoz101::setNoiseLevel }, { "pre-filter", &vl::Rozoz101::setPreFilterGain },
        { "cutoff", &vl::Rozoz101::setCutoff }, { "resonance", &vl::Rozoz101::setResonance },
        { "drive", &vl::Rozoz101::setFilterDrive }, { "env to cutoff", &vl::Rozoz101::setEnvToCutoff },
        { "lfo to cutoff", &vl::Rozoz101::setLfoToCutoff }, { "at to vcf mod", &vl::Rozoz101::setAtToCutoffMod },
        { "key tracking", &vl::Rozoz101::setKeyTracking }, { "vel to vcf", &vl::Rozoz101::setVelToCutoff },
        { "at to vcf", &vl::Rozoz101::setAtToCutoff }, { "attack", &vl::Rozoz101::setAttack },
        { "decay", &vl::Rozoz101::setDecay }, { "sustain", &vl::Rozoz101::setSustain },
        { "release", &vl::Rozoz101::setRelease }, { "vel to vca", &vl::Rozoz101::setVelToVca },
        { "lfo rate", &vl::Rozoz101::setLfoRate }, { "at to lfo rate", &vl::Rozoz101::setAtToLfoRate },
        { "lfo delay", &vl::Rozoz101::setLfoDelay }, { "lfo to pitch", &vl::Rozoz101::setLfoToPitch },
        { "at to vco mod", &vl::Rozoz101::setAtToPitchMod }, { "glide", &vl::Rozoz101::setGlideTime },
        { "tune", &vl::Rozoz101::setTune }, { "spread", &vl::Rozoz101::setSpread },
        { "age", &vl::Rozoz101::setAge }, { "pressure attack", &vl::Rozoz101::setPressureAttack },
        { "pressure release", &vl::Rozoz101::setPressureRelease },
    };
    // Turns on pressure smoothing, the pitch LFO and portamento mode 2, and holds two notes with
    // pressure on one, so that many of the parameters reach the output.
    auto play = [] (EngineFixture& f) {
        f.engine->setPressureSmoothing (true);
        f.engine->setLfoToPitch (0.1f);
        f.engine->setPortamentoMode (2);
        f.engine->setGlideTime (0.05f);
        f.on (57);
        f.on (64);
        f.engine->setNotePressure (1, 64, 0.5f);
        f.render (2048);
    };
    EngineFixture reference (8);
    play (reference);

    for (const auto& s : setters)
    {
        SCOPED_TRACE (s.name);
        EngineFixture f (8);
        for (float bad : { NAN, INFINITY, -INFINITY })
            (f.engine.get()->*s.set) (bad);
        play (f);
        EXPECT_EQ (f.left, reference.left);
        EXPECT_EQ (f.right, reference.right);
    }
}

TEST (Rozoz101, NoteAtKey69SoundsAt440Hz)
{
    for (float rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        SCOPED_TRACE (rate);
        EngineFixture f (1, rate);
        f.engine->setCutoff (20000.0f);
        f.on (69);
        // The first tenth of a second is discarded so the measurement starts after the attack; two
        // seconds are then measured.
        f.render (int (rate) / 10);
        f.render (int (rate) * 2);
        const double hz = double (rate) / meanPeriod (f.left);
        // 1200 * log2 (hz / 440) is the error in cents, which must stay within a tenth of a cent.
        EXPECT_NEAR (1200.0 * std::log2 (hz / 440.0), 0.0, 0.1) << hz;
    }
}

TEST (Rozoz101, SpreadPansPolyVoicesWithEqualPower)
{
    // Fresh engines with age 0 produce identical voices, so one voice's gains can be compared.
    auto renderVoice0 = [] (int voices, float spread) {
        auto f = std::make_unique<EngineFixture> (voices);
        f->engine->setSpread (spread);
        f->on (60);
        f->render (1024);
        return f;
    };
    const auto centre = renderVoice0 (8, 0.0f);
    const auto hardLeft = renderVoice0 (8, 1.0f);
    const auto mono = renderVoice0 (1, 1.0f);

    double energy = 0.0;
    for (size_t i = 0; i < 1024; ++i)
    {
        EXPECT_EQ (hardLeft->right[i], 0.0f);
        // At spread 1, voice 0 sits hard left with a gain of sqrt 2, about 1.414, while the centre
        // gives 1 on each side: 1^2 + 1^2 = 2 = (sqrt 2)^2, the same power.
        EXPECT_NEAR (hardLeft->left[i], centre->left[i] * 1.4142135f, 1e-5f);
        EXPECT_NEAR (centre->left[i], centre->right[i], 1e-6f); // unity on both sides at the centre
        EXPECT_EQ (mono->left[i], centre->left[i]);             // mono ignores the spread
        EXPECT_EQ (mono->right[i], centre->right[i]);
        energy += std::abs (centre->left[i]);
    }
    // Guards that the note actually sounded, so the equalities above cannot pass on silence.
    EXPECT_GT (energy, 1.0);

    // Voice 1 sits at the other side.
    EngineFixture f (8);
    f.engine->setSpread (1.0f);
    // With no release and 4800 samples after the note-off, voice 0 falls silent and voice 1 is
    // left alone; at full spread it is on the right, so the left side is at most a millionth of
    // the right.
    f.engine->setRelease (0.0f);
    f.on (60);
    f.on (64);
    f.off (60);
    f.render (4800);
    ASSERT_FALSE (f.engine->getVoice (0).isActive());
    f.render (1024);
    for (size_t i = 0; i < 1024; ++i)
        EXPECT_LE (std::abs (f.left[i]), std::abs (f.right[i]) * 1e-6f);
}

TEST (Rozoz101, DisplayLfo)
{
    // At 1 Hz and 48 kHz a cycle is 48000 samples, so 12000 is a quarter cycle and 36000 three
    // quarters. The triangle is expected at 0 a quarter in and -1 half way, the square at +1 in
    // its first half and -1 in its second, and shape 7 is read as the triangle.
    const struct { int shape; int samples; float expected; } shapes[] = {
        { 0, 12000, 0.0f },  // triangle at a quarter cycle
        { 0, 24000, -1.0f }, // and at half a cycle
        { 1, 12000, 1.0f },  // square, first half
        { 1, 36000, -1.0f },
        { 7, 12000, 0.0f },  // unknown shapes show the triangle
    };
    for (const auto& s : shapes)
    {
        vl::Rozoz101 engine;
        engine.setSampleRate (48000.0f);
        engine.setLfoRate (1.0f);
        engine.setLfoShape (s.shape);
        std::vector<float> l (size_t (s.samples)), r (size_t (s.samples));
        engine.renderBlock (l.data(), r.data(), s.samples);
        EXPECT_NEAR (engine.getDisplayLfoValue(), s.expected, 1e-4f) << s.shape << " " << s.samples;
    }
}

TEST (Rozoz101, DisplayLfoRandomDraws)
{
    vl::Rozoz101 engine;
    engine.setSampleRate (48000.0f);
    float block[4800];

    // Shape 3 draws once per call, even for an empty block, which moves nothing else.
    engine.setLfoShape (3);
    engine.setLfoRate (1.0f);
    engine.renderBlock (block, block, 4800);
    const float phase = engine.getDisplayLfoPhase();
    std::uint32_t state = vl::peekRandomState();
    block[0] = 123.0f;
    engine.renderBlock (block, block, 0);
    EXPECT_EQ (block[0], 123.0f);
    EXPECT_EQ (engine.getDisplayLfoPhase(), phase);
    // state * 16807 is the generator one draw on from the peeked state.
    EXPECT_EQ (engine.getDisplayLfoValue(), vl::randomValueOfState (state * 16807u));

    // Shape 2 draws one step per wrap: ten cycles, ten draws, the last one shown.
    engine.setLfoShape (2);
    engine.setLfoRate (100.0f);
    state = vl::peekRandomState();
    engine.renderBlock (block, block, 4800);
    state = advanceRandom (state, 10);
    EXPECT_EQ (vl::peekRandomState(), state);
    EXPECT_EQ (engine.getDisplayLfoValue(), std::round (32.0f * vl::randomValueOfState (state)) / 32.0f);
}

// Rates of 1e30 and 3e38 must still finish a 512-sample block with exactly 64 draws, one per 8
// samples, with a phase within 0 to 1 and a finite value.
TEST (Rozoz101, AbsurdDisplayLfoRatesCannotStallTheBlock)
{
    for (float rate : { 1.0e30f, 3.0e38f })
    {
        vl::Rozoz101 engine;
        engine.setSampleRate (48000.0f);
        engine.setLfoShape (2);
        engine.setLfoRate (rate);
        float block[512];
        const std::uint32_t state = vl::peekRandomState();
        engine.renderBlock (block, block, 512);
        EXPECT_EQ (vl::peekRandomState(), advanceRandom (state, 64)) << rate;
        EXPECT_GE (engine.getDisplayLfoPhase(), 0.0f);
        EXPECT_LT (engine.getDisplayLfoPhase(), 1.0f);
        EXPECT_TRUE (std::isfinite (engine.getDisplayLfoValue()));
    }
}
