// The engine rendering its voices in SIMD lanes against the plain sample-by-sample engine
// over a table of sounds and note scripts: the difference stays below -90 dB of the signal,
// with four lanes and with eight, and the shared random sequence advances alike.
#include "engine/Rozoz101.h"
#include "engine/Rozoz101VoiceLanes.h"
#include "engine/SharedRandom.h"
#include "tests/engine/NoteHz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

namespace
{

// One scripted event, applied at the start of its block before that block renders; value is the
// velocity for on, the pressure for pressure and the amount passed to setNoteBend for bend, and
// note-ons that leave it out strike at 0.8.
struct Event
{
    enum What { on, off, pressure, bend };
    int block;
    What what;
    int note;
    float value = 0.8f;
};

// One sound under test: setUp runs once after the sample rate and voice count are set, the events
// are replayed by block, and the block sizes repeat in order for the given number of blocks.
struct Case
{
    std::string name;
    int voices;
    std::function<void (vl::Rozoz101&)> setUp;
    std::vector<Event> events;
    // Block b renders blockSizes[b % size] samples, so { 200, 31 } alternates 200 and 31 sample
    // blocks; the default is a steady 256.
    std::vector<int> blockSizes { 256 };
    int blocks = 300;
};

// Lets gtest show a Case by its name in failure messages.
void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Strikes the notes one block apart from block 0 and releases them all at offBlock, so { 48, 52,
// 55 } with 200 gives note-ons at blocks 0, 1 and 2 and three note-offs at block 200.
std::vector<Event> chord (std::initializer_list<int> notes, int offBlock)
{
    std::vector<Event> events;
    int block = 0;
    for (const int note : notes)
    {
        events.push_back ({ block++, Event::on, note });
        events.push_back ({ offBlock, Event::off, note });
    }
    return events;
}

/** The whole rendering of a case, left and right interleaved, by either path. */
std::vector<float> render (const Case& c, bool inLanes)
{
    // A fresh engine per call, so both paths start from the same voice state; only the shared
    // random state lives outside it and the caller must set that.
    auto engine = std::make_unique<vl::Rozoz101>();
    engine->setSampleRate (48000.0f);
    engine->setVoiceCount (c.voices);
    c.setUp (*engine);

    std::vector<float> out, left, right;
    for (int b = 0; b < c.blocks; ++b)
    {
        // Every event is checked against every block, so a case's list need not be sorted by
        // block, and events at or beyond c.blocks never apply.
        for (const auto& e : c.events)
        {
            if (e.block != b)
                continue;
            switch (e.what)
            {
                case Event::on: engine->noteOn (1, e.note, noteHz (e.note), e.value); break;
                case Event::off: engine->noteOff (1, e.note); break;
                case Event::pressure: engine->setNotePressure (1, e.note, e.value); break;
                case Event::bend: engine->setNoteBend (1, e.note, e.value); break;
            }
        }
        // Both paths get the same sequence of block sizes, so their outputs line up sample for
        // sample.
        const int n = c.blockSizes[size_t (b) % c.blockSizes.size()];
        left.assign (size_t (n), 0.0f);
        right.assign (size_t (n), 0.0f);
        if (inLanes)
            engine->renderBlock (left.data(), right.data(), n);
        else
            engine->renderBlockReference (left.data(), right.data(), n);
        // Interleaving gives 2 * (sum of block sizes) floats, e.g. 300 blocks of 256 give 153600.
        for (int k = 0; k < n; ++k)
        {
            out.push_back (left[size_t (k)]);
            out.push_back (right[size_t (k)]);
        }
    }
    return out;
}

/** The RMS of the difference relative to the RMS of the reference, in dB. */
double differenceDb (const std::vector<float>& fast, const std::vector<float>& reference)
{
    double signal = 0.0, difference = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
    {
        signal += double (reference[i]) * double (reference[i]);
        const double d = double (fast[i]) - double (reference[i]);
        difference += d * d;
    }
    // A bit-exact match would make log10 of zero, so it reports -400 dB instead; a difference
    // energy of 1e-10 against a signal energy of 1 gives -100 dB.
    return difference == 0.0 ? -400.0 : 10.0 * std::log10 (difference / signal);
}

// Built once on first use and shared by the parameterised suite and caseNamed.
const std::vector<Case>& cases()
{
    // A single sounding voice renders sample by sample even in renderBlock, so the mono cases
    // come out exact; the lanes take over from two voices on.
    static const std::vector<Case> table = {
        { "mono saw, retriggered notes", 1, [] (vl::Rozoz101& e) { e.setCutoff (3000.0f); },
          { { 0, Event::on, 48 }, { 40, Event::on, 55 }, { 80, Event::off, 55 }, { 120, Event::off, 48 },
            { 150, Event::on, 60 } } },
        { "mono glide between legato notes", 1,
          [] (vl::Rozoz101& e) {
              e.setTriggerMode (0);
              e.setPortamentoMode (2);
              e.setGlideTime (0.25f);
              e.setPulseLevel (0.5f);
              e.setCutoff (1500.0f);
              e.setResonance (0.5f);
          },
          { { 0, Event::on, 40 }, { 30, Event::on, 52 }, { 90, Event::on, 45 }, { 150, Event::off, 45 },
            { 200, Event::off, 52 } } },
        { "poly glide: stolen and re-struck voices slide from their last pitch", 8,
          [] (vl::Rozoz101& e) {
              // All eight voices hold notes by block 6 and none is released before block 150, so
              // the notes at blocks 60 and 80 arrive with every voice busy, and note 52 at block
              // 100 is struck again while still held.
              e.setPortamentoMode (2);
              e.setGlideTime (0.3f);
              e.setCutoff (2500.0f);
              e.setResonance (0.4f);
          },
          { { 0, Event::on, 48 }, { 0, Event::on, 52 }, { 0, Event::on, 55 }, { 2, Event::on, 59 }, { 2, Event::on, 62 },
            { 4, Event::on, 65 }, { 4, Event::on, 69 }, { 6, Event::on, 72 }, { 60, Event::on, 36 }, { 80, Event::on, 84 },
            { 100, Event::on, 52 }, { 150, Event::off, 59 }, { 160, Event::on, 43 } } },
        { "poly chord of eight", 8, [] (vl::Rozoz101& e) { e.setSpread (0.6f); },
          chord ({ 48, 52, 55, 59, 62, 65, 69, 72 }, 200) },
        { "poly high resonance ringing", 8,
          [] (vl::Rozoz101& e) {
              e.setResonance (1.0f);
              e.setCutoff (600.0f);
              e.setEnvToCutoff (0.5f);
              e.setDecay (0.4f);
              e.setSustain (0.2f);
              e.setRelease (0.5f);
          },
          chord ({ 36, 43, 50, 57, 64, 71 }, 150) },
        { "poly full drive into the ladder", 8,
          [] (vl::Rozoz101& e) {
              e.setFilterDrive (1.0f);
              e.setPreFilterGain (8.0f);
              e.setResonance (0.8f);
              e.setCutoff (900.0f);
              e.setSubLevel (0.8f);
              e.setSubType (1);
          },
          chord ({ 33, 45, 57, 60, 64, 67, 69, 76 }, 220) },
        { "poly busy: all sources, PWM, LFO to cutoff and pitch, age", 8,
          [] (vl::Rozoz101& e) {
              e.setPulseLevel (0.6f);
              e.setSubLevel (0.4f);
              e.setNoiseLevel (0.2f);
              e.setPulseWidth (0.5f);
              e.setPwmSource (1);
              e.setCutoff (1200.0f);
              e.setResonance (0.6f);
              e.setFilterDrive (0.8f);
              e.setEnvToCutoff (0.4f);
              e.setLfoToCutoff (0.3f);
              e.setLfoToPitch (0.02f);
              e.setLfoRate (5.5f);
              e.setAge (1.0f);
              e.setSpread (1.0f);
          },
          chord ({ 48, 51, 55, 58, 60, 63, 67, 70 }, 250) },
        { "poly random-step LFO drawn by several voices at once", 8,
          [] (vl::Rozoz101& e) {
              // Block sizes 256, 1000 and 17 vary where the fast LFO's random steps fall relative
              // to block edges.
              e.setLfoShape (2);
              e.setLfoRate (37.0f);
              e.setLfoToPitch (0.05f);
              e.setLfoToCutoff (0.5f);
              e.setAge (0.7f);
          },
          chord ({ 50, 53, 57, 60, 64, 67, 71 }, 250), { 256, 1000, 17 } },
        { "poly random steps at audio rate, pressed faster", 8,
          [] (vl::Rozoz101& e) {
              // Note 59's pressure rises to 1.0 at block 10 and drops to 0.2 at block 40, with 200
              // and 31 sample blocks over 120 blocks.
              e.setLfoShape (2);
              e.setLfoRate (2500.0f);
              e.setAtToLfoRate (1.0f);
              e.setLfoToCutoff (0.3f);
              e.setTriggerMode (2);
              e.setAttack (0.002f);
          },
          { { 0, Event::on, 55 }, { 0, Event::on, 59 }, { 1, Event::on, 62 }, { 10, Event::pressure, 59, 1.0f },
            { 40, Event::pressure, 59, 0.2f }, { 60, Event::off, 55 } },
          { 200, 31 }, 120 },
        { "poly noise LFO, envelope PWM, LFO trigger mode, gate VCA", 8,
          [] (vl::Rozoz101& e) {
              e.setLfoShape (3);
              e.setLfoRate (9.0f);
              e.setLfoToCutoff (0.6f);
              e.setTriggerMode (2);
              e.setPwmSource (2);
              e.setPulseWidth (0.9f);
              e.setPulseLevel (1.0f);
              e.setSubType (2);
              e.setSubLevel (0.5f);
              e.setVcaMode (1);
              e.setLfoDelay (0.3f);
              e.setAttack (0.05f);
          },
          chord ({ 45, 49, 52, 56, 59, 63, 66, 70 }, 180) },
        { "five voices with pressure, bends and odd block sizes", 8,
          [] (vl::Rozoz101& e) {
              // Five notes and eight voices; the block sizes include a single-sample block, and
              // the events are listed out of block order.
              e.setPressureSmoothing (true);
              e.setPressureAttack (0.08f);
              e.setPressureRelease (0.2f);
              e.setAtToCutoff (0.7f);
              e.setAtToLfoRate (0.8f);
              e.setAtToPitchMod (0.3f);
              e.setAtToCutoffMod (0.4f);
              e.setLfoToCutoff (0.2f);
              e.setVelToVca (0.5f);
              e.setVelToCutoff (0.5f);
              e.setRelease (0.1f);
          },
          { { 0, Event::on, 60, 0.3f }, { 0, Event::on, 64, 0.9f }, { 3, Event::on, 67, 0.5f }, { 5, Event::on, 71 },
            { 9, Event::on, 74 }, { 20, Event::pressure, 64, 0.9f }, { 60, Event::pressure, 64, 0.1f },
            { 30, Event::bend, 67, 2.0f }, { 90, Event::bend, 67, -1.0f }, { 100, Event::off, 60 }, { 140, Event::off, 71 },
            { 200, Event::off, 64 } },
          { 37, 1, 300, 64, 129 }, 600 },
        { "three voices in one group of four lanes", 8,
          [] (vl::Rozoz101& e) {
              // Three notes against eight voices, the fewest that still engage the lanes after the
              // mono cases.
              e.setOctave (3);
              e.setKeyTracking (0.5f);
              e.setTune (-30.0f);
              e.setNoiseLevel (0.5f);
          },
          chord ({ 40, 47, 52 }, 200) },
    };
    return table;
}
} // namespace

class Rozoz101VoiceLanesCases : public testing::TestWithParam<Case>
{
};

TEST_P (Rozoz101VoiceLanesCases, SoundLikeTheSampleBySampleEngine)
{
    // The random state is saved before the reference render so each lane render can replay the
    // same draws.
    const auto& c = GetParam();
    const auto start = vl::peekRandomState();
    const auto reference = render (c, false);
    // The lane render must leave the shared random sequence exactly here, having drawn as many
    // values as the reference.
    const auto afterReference = vl::peekRandomState();

    for (const bool eightLanes : { false, true })
    {
        SCOPED_TRACE (eightLanes ? "eight lanes where available" : "four lanes");
        // The eight-lane switch is global; it is set back to true right after rendering, before
        // any assertion can end the test early and leave it off.
        Rozoz101VoiceLanes::allowEightLanes (eightLanes);
        // Without this the lane render would start from the state the reference left behind and
        // draw different values.
        vl::restoreRandomState (start);
        const auto fast = render (c, true);
        Rozoz101VoiceLanes::allowEightLanes (true);

        EXPECT_EQ (vl::peekRandomState(), afterReference);
        ASSERT_EQ (fast.size(), reference.size());
        double energy = 0.0;
        for (const float x : reference)
            energy += double (x) * double (x);
        // A silent case would compare near-zero signals and pass trivially, so some energy is
        // required first.
        ASSERT_GT (energy, 1.0); // the case makes sound
        const double db = differenceDb (fast, reference);
        // Stores the figure in the test report so the margin below -90 dB can be followed.
        RecordProperty (eightLanes ? "eight_lanes_dB" : "four_lanes_dB", std::to_string (db));
        EXPECT_LT (db, -90.0);
    }
}

// gtest parameter names allow only letters, digits and underscores, so "mono saw, retriggered
// notes" becomes "mono_saw__retriggered_notes".
INSTANTIATE_TEST_SUITE_P (Sounds, Rozoz101VoiceLanesCases, testing::ValuesIn (cases()),
                          [] (const testing::TestParamInfo<Case>& info) {
                              std::string name;
                              for (const char ch : info.param.name)
                                  name += std::isalnum (static_cast<unsigned char> (ch)) ? ch : '_';
                              return name;
                          });

// Matches the name prefix through rfind at position 0; with no match it falls back to the first
// case, so a misspelt prefix tests the mono saw instead.
const Case& caseNamed (const std::string& start)
{
    for (const auto& c : cases())
        if (c.name.rfind (start, 0) == 0)
            return c;
    return cases().front();
}

TEST (Rozoz101VoiceLanes, AHeldChordWithVibratoDoesNotDriftAway)
{
    // Twenty seconds of the busy sound, its pitch moving every sample: where the fast 2^x and
    // the standard one round apart (about one value in 2000, the same ones every LFO cycle),
    // the oscillators' phases creep away from the plain engine's; after 20 s by -104 dB.
    Case held = caseNamed ("poly busy");
    // The release at block 100000 lies past the last block, so the chord is held throughout.
    held.events = chord ({ 48, 51, 55, 58, 60, 63, 67, 70 }, 100000);
    // 960000 / 256 = 3750 blocks of the default 256 samples, twenty seconds at 48 kHz.
    held.blocks = 20 * 48000 / 256;
    // The voices' random offsets as a fresh process draws them, which that figure is for:
    // other offsets creep apart by other amounts.
    const std::uint32_t start = 1337;
    // Both renders start from the same fixed state, so their voices draw the same offsets.
    vl::restoreRandomState (start);
    const auto reference = render (held, false);
    vl::restoreRandomState (start);
    const auto fast = render (held, true);
    // 96000 interleaved floats are 48000 stereo frames, the final second at 48 kHz.
    const size_t second = 2 * 48000;
    const std::vector<float> lastReference (reference.end() - second, reference.end());
    const std::vector<float> lastFast (fast.end() - second, fast.end());
    // Only the end is measured, where any creeping phase difference has grown largest.
    EXPECT_LT (differenceDb (lastFast, lastReference), -100.0);
}

TEST (Rozoz101VoiceLanes, VoicesMayChangePathBetweenBlocks)
{
    // Alternating blocks of lanes and of the plain path carry each voice's state across.
    Case alternating = caseNamed ("poly busy");
    // The reference starts from whatever state earlier tests left; the mixed render replays it
    // below.
    const auto start = vl::peekRandomState();
    const auto reference = render (alternating, false);

    vl::restoreRandomState (start);
    auto engine = std::make_unique<vl::Rozoz101>();
    engine->setSampleRate (48000.0f);
    engine->setVoiceCount (alternating.voices);
    alternating.setUp (*engine);
    // Fixed 256 sample blocks, matching the busy case's default sizes so the reference lines up.
    std::vector<float> out, left (256), right (256);
    for (int b = 0; b < alternating.blocks; ++b)
    {
        // Only note-on and note-off are handled here, which are all the chord in the busy case
        // uses.
        for (const auto& e : alternating.events)
        {
            if (e.block == b && e.what == Event::on)
                engine->noteOn (1, e.note, noteHz (e.note), e.value);
            if (e.block == b && e.what == Event::off)
                engine->noteOff (1, e.note);
        }
        // Even blocks render through the lanes and odd ones through the plain path, so every voice
        // changes path at every block boundary.
        if (b % 2 == 0)
            engine->renderBlock (left.data(), right.data(), 256);
        else
            engine->renderBlockReference (left.data(), right.data(), 256);
        for (size_t k = 0; k < 256; ++k)
        {
            out.push_back (left[k]);
            out.push_back (right[k]);
        }
    }
    // Same threshold as the parameterised cases: switching paths must add no more error than the
    // lanes alone.
    EXPECT_LT (differenceDb (out, reference), -90.0);
}
