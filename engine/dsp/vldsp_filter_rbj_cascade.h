/*
 * Runs Count copies of one filter as a single block. Each setter stores its value and forwards it
 * to every member, and each sample passes through all members in turn, so their slopes add: two
 * second-order low-passes give 24 dB per octave.
 */
#pragma once

#include "engine/dsp/vldsp_filter_rbj.h"

/** Count identical RBJ filters in series, for steeper slopes. The signal runs through the last
    member first; rate, corner, Q and reset reach every member, first to last. */
template <class Filter, int Count>
class vldsp_filter_rbj_cascade : public vldsp_filter
{
    static_assert (Count >= 2, "a cascade has at least two members");

public:
    vldsp_filter_rbj_cascade()
    {
        /* Copies the first member's defaults so that the cascade's own getters agree with its
           members from the start. */
        frequency = members[0].getFrequency();
        q = members[0].getQ();
    }

    void setSampleRate (float sr) override
    {
        vldsp_block::setSampleRate (sr);
        for (auto& m : members)
            m.setSampleRate (sr);
    }

    void setFrequency (float f) override
    {
        frequency = f;
        for (auto& m : members)
            m.setFrequency (f);
    }

    void setQ (float newQ) override
    {
        q = newQ;
        for (auto& m : members)
            m.setQ (newQ);
    }

    void setResonance (float r) override
    {
        for (auto& m : members)
            m.setResonance (r);
        /* The member maps the resonance to its Q, and that Q is read back; for the RBJ filters,
           0.5 gives 6. */
        q = members[0].getQ();
    }

    void reset() override
    {
        for (auto& m : members)
            m.reset();
    }

    /* Nothing to compute: the cascade holds no coefficients of its own, only its members do. */
    void updateCoefficients() override {}

    float processSample (float x) override
    {
        for (int i = Count - 1; i >= 0; --i)
            x = members[i].processSample (x);
        return x;
    }

private:
    Filter members[Count];
};

using vldsp_filter_rbj_low_pass_x2 = vldsp_filter_rbj_cascade<vldsp_filter_rbj_low_pass, 2>;
using vldsp_filter_rbj_low_pass_x3 = vldsp_filter_rbj_cascade<vldsp_filter_rbj_low_pass, 3>;
