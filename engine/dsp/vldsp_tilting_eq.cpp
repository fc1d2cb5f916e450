/*
 * Keeps a tilt and a maximum gain and turns them into opposite shelf gains. Every setter forwards
 * to the two shelf filters, which hold the corners, the rate and the state.
 */
#include "engine/dsp/vldsp_tilting_eq.h"

vldsp_tilting_eq::vldsp_tilting_eq()
{
    frequency = 0.0f;
    q = 0.0f;
    // setTilt runs before setMaxGain and uses maxGain's default; setMaxGain then reapplies the
    // tilt.
    vldsp_tilting_eq::setFrequency (1000.0f);
    vldsp_tilting_eq::setTilt (0.5f);
    vldsp_tilting_eq::setMaxGain (12.0f);
}

void vldsp_tilting_eq::reset()
{
    lowShelf.reset();
    highShelf.reset();
}

void vldsp_tilting_eq::setSampleRate (float sr)
{
    lowShelf.setSampleRate (sr);
    highShelf.setSampleRate (sr);
}

void vldsp_tilting_eq::setFrequency (float f)
{
    lowShelf.setFrequency (f);
    highShelf.setFrequency (f);
}

void vldsp_tilting_eq::setLowFrequency (float f) { lowShelf.setFrequency (f); }

void vldsp_tilting_eq::setHighFrequency (float f) { highShelf.setFrequency (f); }

void vldsp_tilting_eq::setTilt (float t)
{
    tilt = t;
    // Each gain is twice the distance from 0.5 times maxGain: tilt 0.75 with 12 dB gives -6 dB low
    // and +6 dB high, and tilt 1.5 gives -24 and +24 dB.
    if (t > 0.5f)
    {
        lowShelf.setGain ((t - 0.5f) * -2.0f * maxGain);
        highShelf.setGain ((t - 0.5f) * 2.0f * maxGain);
    }
    else
    {
        lowShelf.setGain ((0.5f - t) * 2.0f * maxGain);
        highShelf.setGain ((0.5f - t) * -2.0f * maxGain);
    }
}

void vldsp_tilting_eq::setMaxGain (float g)
{
    maxGain = g;
    setTilt (tilt);
}
