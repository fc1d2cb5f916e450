#pragma once

#include "engine/Rozoz101Voice.h"
#include "engine/dsp/vldsp_lanes.h"

/** Renders several voices at once, one voice per SIMD lane: four lanes with SSE2 (the
    x86-64 baseline), eight with AVX2 where the processor has it (chosen at run time).

    Each lane runs the steps of Rozoz101Voice::renderVoiceSample in their order with the same
    arithmetic, so it gives that voice's samples exactly, except where two per-sample
    functions are approximated: the ladder's tanh and the pitch's exp2 while the pitch moves
    (vldsp_fast_math.h, each within one unit in the last place; a pitch that holds still
    takes the standard exp2, as the oscillator's phase would otherwise drift from the plain
    engine's), and the filter-control update every 16 samples computes the corner's exp2 and
    the prewarping tan the same way. The rare per-voice events
    leave the lanes and run the voice's own code: an LFO cycle ending (with its random step
    and, in LFO trigger mode, the restarted attack), the noise LFO's next value and an
    envelope stage ending. Random steps are drawn voice after voice, as when the voices
    render one after another.

    The voices stay the owners of their state: render() loads it into the lanes and stores it
    back, so a voice may be rendered here in one block and sample by sample in the next. */
class Rozoz101VoiceLanes
{
public:
    static constexpr int maxWidth = 8;

    /** The most voices one render() call takes: 8 with AVX2 (unless disallowed), else 4. */
    static int width() noexcept;

    /** Keeps render() to four lanes even where eight could run, so that tests and benchmarks
        can compare the two. */
    static void allowEightLanes (bool allowed) noexcept;

    /** Whether render() can take this voice: its filter is in the ladder low-pass mode that
        the voice's constructor sets. */
    static bool canRender (const Rozoz101Voice& voice) noexcept;

    /** Renders n samples of `count` voices (1 to width()) and adds each one's samples times
        its pan gains to left and right, voice after voice in the order given. */
    static void render (Rozoz101Voice* const* voices, const float* gainsLeft, const float* gainsRight,
                        int count, float* left, float* right, int n) noexcept;

private:
    template <int W>
    struct VoiceState;
    template <int W>
    using Out = typename vldsp::lanes::Lanes<W>::f32;

    template <int W>
    static void renderIn (Rozoz101Voice* const* voices, const float* gainsLeft, const float* gainsRight,
                          int count, float* left, float* right, int n) noexcept;
    template <int W>
    static void load (VoiceState<W>& lanes) noexcept;
    template <int W>
    static void store (const VoiceState<W>& lanes) noexcept;
    template <int W>
    static void loadEnvelope (VoiceState<W>& lanes, int lane) noexcept;
    template <int W>
    static void reserveRandomSteps (VoiceState<W>& lanes, int n) noexcept;
    template <int W>
    static bool mayEndLfoCycles (const VoiceState<W>& lanes, int n) noexcept;
    template <int W>
    static void countLfoCycles (const VoiceState<W>& lanes, int n, int* cycles) noexcept;
    template <int W>
    static void handleLfoEvents (VoiceState<W>& lanes, const typename vldsp::lanes::Lanes<W>::i32& events) noexcept;
    template <int W>
    static void takeExactPitchPowers (VoiceState<W>& lanes, const typename vldsp::lanes::Lanes<W>::i32& settled) noexcept;
    template <int W>
    static void handleStageEnds (VoiceState<W>& lanes, const typename vldsp::lanes::Lanes<W>::i32& stageEnds) noexcept;
    template <int W>
    static void renderChunk (VoiceState<W>& lanes, Out<W>* out, int n) noexcept;

    static void renderChunkFourLanes (VoiceState<4>& lanes, Out<4>* out, int n) noexcept;
    __attribute__ ((target ("avx2"))) static void renderChunkEightLanes (VoiceState<8>& lanes, Out<8>* out, int n) noexcept;
    __attribute__ ((target ("avx2"))) static void countLfoCyclesEightLanes (const VoiceState<8>& lanes, int n,
                                                                            int* cycles) noexcept;

    /** Adds the lanes' samples (n rows of `stride` floats) into left and right. */
    static void mix (const float* out, int stride, int count, const float* gainsLeft, const float* gainsRight,
                     float* left, float* right, int n) noexcept;
};
