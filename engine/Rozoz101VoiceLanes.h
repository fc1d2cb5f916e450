#pragma once

#include "engine/Rozoz101Voice.h"
#include "engine/dsp/vldsp_lanes.h"

/** Renders up to four voices at once, one voice per SIMD lane.

    Each lane runs the steps of Rozoz101Voice::renderVoiceSample in their order with the same
    arithmetic, so it gives that voice's samples exactly, except where two per-sample
    functions are approximated: the ladder's tanh and the pitch's exp2 (vldsp_fast_math.h,
    each within one unit in the last place). The rare per-voice events leave the lanes and
    run the voice's own code: an LFO cycle ending (with its random step and, in LFO trigger
    mode, the restarted attack), the noise LFO's next value, an envelope stage ending and the
    filter-control update every 16 samples. Random steps are drawn voice after voice, as
    when the voices render one after another.

    The voices stay the owners of their state: render() loads it into the lanes and stores it
    back, so a voice may be rendered here in one block and sample by sample in the next. */
class Rozoz101VoiceLanes
{
public:
    static constexpr int width = vldsp::lanes::width;

    /** Whether render() can take this voice: its filter is in the ladder low-pass mode that
        the voice's constructor sets. */
    static bool canRender (const Rozoz101Voice& voice) noexcept;

    /** Renders n samples of `count` voices (1 to width) and adds each one's samples times its
        pan gains to left and right, voice after voice in the order given. */
    static void render (Rozoz101Voice* const* voices, const float* gainsLeft, const float* gainsRight,
                        int count, float* left, float* right, int n) noexcept;

private:
    struct Lanes;

    static void load (Lanes& lanes) noexcept;
    static void store (const Lanes& lanes) noexcept;
    static void loadEnvelope (Lanes& lanes, int lane) noexcept;
    static void reserveRandomSteps (Lanes& lanes, int n) noexcept;
    static void handleLfoEvents (Lanes& lanes, int laneBits) noexcept;
    static void handleStageAndControlEvents (Lanes& lanes, int laneBits, vldsp::lanes::f32 lfo, vldsp::lanes::f32 pitch) noexcept;
    static void renderChunk (Lanes& lanes, vldsp::lanes::f32* out, int n) noexcept;
};
