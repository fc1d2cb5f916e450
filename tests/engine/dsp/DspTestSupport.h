#pragma once

// Measurement helpers for the signal-block tests: a block's complex response to a cosine,
// and double-precision reference sections evaluated from their closed forms.
#include "engine/dsp/vldsp_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace dsptest
{
constexpr double pi = 3.14159265358979323846;

/** The block's complex gain at freq: a cosine of the given amplitude is played for settle
    samples, then the output is correlated with e^-jwn over one second (a whole number of
    cycles when freq and sampleRate are whole numbers of Hz). */
inline std::complex<double> measureResponse (vldsp_block& block, double freq, double sampleRate,
                                             double amplitude = 0.25, int settle = 0)
{
    const double w = 2.0 * pi * freq / sampleRate;
    const int length = int (sampleRate);
    if (settle == 0)
        settle = length;
    std::complex<double> sum {};
    for (int n = 0; n < settle + length; ++n)
    {
        const double phase = w * double (n % length);
        const float y = block.processSample (float (amplitude * std::cos (phase)));
        if (n >= settle)
            sum += double (y) * std::polar (1.0, -phase);
    }
    return sum * (2.0 / (double (length) * amplitude));
}

/** A second-order section b0 + b1 z^-1 + b2 z^-2 over 1 + a1 z^-1 + a2 z^-2 in double precision. */
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    std::complex<double> response (double freq, double sampleRate) const
    {
        const auto z1 = std::polar (1.0, -2.0 * pi * freq / sampleRate);
        return (b0 + b1 * z1 + b2 * z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1);
    }

    std::vector<double> impulseResponse (int n) const
    {
        std::vector<double> h (static_cast<size_t> (n));
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (int i = 0; i < n; ++i)
        {
            const double x = i == 0 ? 1.0 : 0.0;
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            h[size_t (i)] = y;
        }
        return h;
    }
};

/** The one-pole shelves' closed forms: (-1 + zc z^-1) / (1 - pc z^-1) for the low shelf and
    K (1 - z z^-1) / (1 - p z^-1), K = (1 - p) / (1 - z), for the high one, where a corner f
    maps onto exp(-pi f / rate) and the gain g moves the zero or the pole away from the corner. */
inline Biquad pellamShelf (bool low, double gainDb, double frequency, double sampleRate)
{
    const double g = std::pow (10.0, gainDb / 20.0);
    const auto pole = [&] (double f) { return std::exp (-pi * f / sampleRate); };
    if (low)
    {
        const double zf = gainDb < 0 ? frequency : frequency * g;
        const double pf = gainDb < 0 ? frequency / g : frequency;
        return { -1.0, pole (zf), 0.0, -pole (pf), 0.0 };
    }
    const double pf = gainDb > 0 ? frequency * g : frequency;
    const double zf = gainDb > 0 ? frequency : frequency / g;
    const double p = pole (pf), z = pole (zf), k = (1.0 - p) / (1.0 - z);
    return { k, -k * z, 0.0, -p, 0.0 };
}

enum Cookbook
{
    lowPass,
    highPass,
    bandPass,
    notch,
    lowShelf,
    highShelf
};

/** The RBJ cookbook biquads in double precision, with alpha = sin w0 sinh(1 / 2Q) and, for the
    shelves, A = 10^(gain / 40) and beta = sqrt((A^2 + 1) / S - (A - 1)^2). */
inline Biquad cookbook (Cookbook kind, double f, double q, double sr, double gainDb = 0, double slope = 1)
{
    const double w0 = 2.0 * pi * f / sr, c = std::cos (w0), sn = std::sin (w0);
    const double alpha = sn * std::sinh (1.0 / (2.0 * q)), a0 = 1.0 + alpha;
    const double A = std::pow (10.0, gainDb / 40.0);
    const double t = std::sqrt ((A * A + 1.0) / slope - (A - 1.0) * (A - 1.0)) * sn;
    switch (kind)
    {
        case lowPass: return { (1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0 };
        case highPass: return { (1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0 };
        case bandPass: return { alpha / a0, 0, -alpha / a0, -2 * c / a0, (1 - alpha) / a0 };
        case notch: return { 1 / a0, -2 * c / a0, 1 / a0, -2 * c / a0, (1 - alpha) / a0 };
        case lowShelf:
        {
            const double d = (A + 1) + (A - 1) * c + t;
            return { A * ((A + 1) - (A - 1) * c + t) / d, 2 * A * ((A - 1) - (A + 1) * c) / d,
                     A * ((A + 1) - (A - 1) * c - t) / d, -2 * ((A - 1) + (A + 1) * c) / d,
                     ((A + 1) + (A - 1) * c - t) / d };
        }
        case highShelf:
        {
            const double d = (A + 1) - (A - 1) * c + t;
            return { A * ((A + 1) + (A - 1) * c + t) / d, -2 * A * ((A - 1) + (A + 1) * c) / d,
                     A * ((A + 1) + (A - 1) * c - t) / d, 2 * ((A - 1) - (A + 1) * c) / d, ((A + 1) - (A - 1) * c - t) / d };
        }
    }
    return {};
}

/** The block's first n outputs for a unit impulse. */
inline std::vector<float> impulseResponse (vldsp_block& block, int n)
{
    std::vector<float> h (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
        h[size_t (i)] = block.processSample (i == 0 ? 1.0f : 0.0f);
    return h;
}
/** The block's impulse response and its complex gain at the given frequencies match the
    reference, within what single-precision coefficients allow. */
inline void expectMatchesReference (vldsp_block& block, const Biquad& reference, double sr,
                                    std::initializer_list<double> freqs)
{
    const auto expected = reference.impulseResponse (64);
    const auto measured = impulseResponse (block, 64);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (measured[i], expected[i], 2e-5 + 1e-4 * std::abs (expected[i])) << "impulse sample " << i;
    block.reset();
    for (double f : freqs)
    {
        const auto want = reference.response (f, sr);
        const auto got = measureResponse (block, f, sr);
        EXPECT_NEAR (std::abs (got), std::abs (want), 2e-3 * std::abs (want) + 1e-5) << "magnitude at " << f << " Hz";
        EXPECT_NEAR (std::abs (got - want), 0.0, 3e-3 * std::abs (want) + 1e-5) << "complex gain at " << f << " Hz";
    }
}

} // namespace dsptest
