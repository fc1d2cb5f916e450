#pragma once

#include "engine/dsp/vldsp_math.h"

/** The interface every signal-processing block shares: a sample rate and a virtual
    per-sample operation, with buffer processing built on top of it.

    Blocks are plain objects owned by value by their user; none allocates on the heap. */
class vldsp_block
{
public:
    virtual ~vldsp_block() = default;

    virtual void reset() {}

    /** Stores the rate and the values derived from it. A rate below 1 Hz or not finite is
        ignored, so a block always keeps a usable rate. */
    virtual void setSampleRate (float sr)
    {
        if (! vldsp::isUsableSampleRate (sr))
            return;
        sampleRate = sr;
        inverseSampleRate = 1.0f / sr;
        samplesPerMs = sr * 0.001f;
    }

    virtual float processSample (float x) { return x; }

    /** out[i] = processSample (in[i]); in and out may be the same buffer. */
    virtual void processBuffer (const float* in, float* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = processSample (in[i]);
    }

    virtual void setBypass (bool) {}

    float getSampleRate() const noexcept { return sampleRate; }

    /** Samples per millisecond, for blocks whose times are given in milliseconds. */
    float getSamplesPerMs() const noexcept { return samplesPerMs; }

protected:
    float sampleRate = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    float samplesPerMs = 44.1f;
};
