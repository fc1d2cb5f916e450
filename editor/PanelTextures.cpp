/*
 * Draws the editor's textures from seeded juce::Random, so the same size always gives the same
 * pixels. The grain is filled pixel by pixel. The overlay is a warm radial gradient, then blobs,
 * specks, edge shading, glows and grooves, all painted into one Graphics. Sizes are in units U of
 * one hundredth of the width, as the glow tables are. Blobs and specks share one generator, so
 * changing any draw count or draw order shifts every draw that follows.
 */
#include "editor/PanelTextures.h"

#include "editor/look/Palette.h"

#include <array>
#include <cstdint>

namespace
{
constexpr int grainWidth = 128, grainHeight = 32;
constexpr juce::int64 grainSeed = 0x3a5c71;
constexpr juce::int64 overlaySeed = 11047183;

constexpr int numBlobs = 28;
// An 800 x 369 window gets 800 * 369 / 150 = 1968 specks.
constexpr int pixelsPerSpeck = 150;

struct Glow
{
    // Centre and radii; the glow is an ellipse of 2 * rx by 2 * ry.
    float cx, cy, rx, ry; // overlay units
};

// Every fader and switch glow sits at this height.
constexpr float upperRowGlowY = 10.35f;

// Behind the faders and behind the lever columns of five switches, then around the knobs,
// the middle row and the preset display's corner.
constexpr std::array<float, 17> faderGlowCentres { 3.6f, 7.35f, 17.6f, 26.3f, 36.7f, 40.65f, 44.6f, 56.0f, 60.7f,
                                                   64.55f, 68.4f, 72.25f, 76.1f, 86.5f, 89.85f, 93.2f, 96.55f };
constexpr std::array<float, 5> switchGlowCentres { 11.2f, 22.9f, 29.9f, 48.0f, 80.75f };
constexpr std::array<Glow, 9> otherGlows { {
    { 14.0f, 23.5f, 4.0f, 4.0f }, { 22.5f, 23.5f, 4.0f, 4.0f }, { 75.5f, 23.5f, 4.0f, 4.0f },
    { 82.5f, 23.5f, 4.0f, 4.0f }, { 92.0f, 23.5f, 5.5f, 5.5f }, { 26.5f, 30.3f, 8.0f, 2.5f },
    { 68.4f, 30.3f, 4.0f, 2.5f }, { 50.0f, 30.3f, 14.0f, 3.0f }, { 92.2f, 40.33333f, 7.0f, 4.5f },
} };

// Vertical centres of the two grooves, in overlay units; each groove is 0.2 units tall.
constexpr std::array<float, 2> grooveCentres { 16.666666f, 33.333332f };

// A draw taken as an unsigned 32-bit value, scaled into [0, 1) as nextFloat scales it.
float unitInterval (std::uint32_t draw) noexcept
{
    // Float rounding can turn a draw near the maximum into 2^32, giving exactly 1.0, so that case
    // is pulled just below 1.
    const auto value = (float) draw / ((float) std::numeric_limits<std::uint32_t>::max() + 1.0f);
    return value == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : value;
}

void paintBlobs (juce::Graphics& g, juce::Random& random, float w, float h, float U)
{
    for (int i = 0; i < numBlobs; ++i)
    {
        const auto x = random.nextFloat() * w;
        const auto y = random.nextFloat() * h;
        // Radii run from 3 to 14 units; alpha below runs from 0.012 to 0.032.
        const auto radius = (random.nextFloat() * 11.0f + 3.0f) * U;
        const auto colour = juce::Colour (random.nextBool() ? 0xff6b5a44 : 0xff55504a);
        const auto alpha = random.nextFloat() * 0.02f + 0.012f;
        g.setColour (colour.withAlpha (alpha));

        // Three layers, so each blob darkens towards its centre.
        for (int n = 3; n >= 1; --n)
        {
            // With n = 3, 2, 1 the radii are the full, two thirds and one third radius; the
            // translucent layers stack, so the centre gets three coats and the rim one.
            const auto rho = (float) n * radius / 3.0f;
            g.fillEllipse (x - rho, y - 0.7f * rho, 2.0f * rho, 1.4f * rho);
        }
    }
}

void paintSpecks (juce::Graphics& g, juce::Random& random, int width, int height, float U)
{
    // 64-bit so the product cannot overflow int for large sizes.
    const auto count = (juce::int64) width * (juce::int64) height / pixelsPerSpeck;
    // At least one pixel: a 600 wide window gives 0.54, so 1; a 2000 wide one gives 1.8.
    const auto base = std::max (0.09f * U, 1.0f);

    for (juce::int64 i = 0; i < count; ++i)
    {
        const auto x = random.nextFloat() * (float) width;
        const auto y = random.nextFloat() * (float) height;
        // One speck in twelve is white.
        const auto kind = random.nextInt (12);
        const auto draw = (std::uint32_t) random.nextInt();

        juce::Colour colour;

        if (kind == 0)
        {
            colour = juce::Colours::white.withAlpha (unitInterval (draw) * 0.04f + 0.04f);
        }
        else
        {
            // The draw's top two bits choose the colour, as nextInt (4) would.
            const auto shade = (int) (((std::uint64_t) draw * 4u) >> 32);
            colour = juce::Colour (shade == 0 ? 0xff5a4632 : 0xff000000).withAlpha (random.nextFloat() * 0.05f + 0.03f);
        }

        // One speck in three is twice as wide.
        const auto side = random.nextInt (3) == 0 ? 2.0f * base : base;
        g.setColour (colour);
        g.fillRect (x, y, side, side);
    }
}

void paintEdgeShading (juce::Graphics& g, float w, float h, float U)
{
    const auto e = 2.2f * U;
    const auto edge = juce::Colours::black.withAlpha (0.06f);

    const auto strip = [&] (juce::Rectangle<float> area, juce::Point<float> from, juce::Point<float> to)
    {
        // Each strip fades from 6% black at the outer edge to clear 2.2 units inwards.
        g.setGradientFill (juce::ColourGradient (edge, from, paletteClear(), to, false));
        g.fillRect (area);
    };

    strip ({ 0.0f, 0.0f, e, h }, { 0.0f, 0.0f }, { e, 0.0f });
    strip ({ w - e, 0.0f, e, h }, { w, 0.0f }, { w - e, 0.0f });
    strip ({ 0.0f, 0.0f, w, e }, { 0.0f, 0.0f }, { 0.0f, e });
    strip ({ 0.0f, h - e, w, e }, { 0.0f, h }, { 0.0f, h - e });
}

void paintGlows (juce::Graphics& g, float U)
{
    // All glows share this 2% colour; the three nested ellipses stack to about 6% at the centre.
    g.setColour (juce::Colour (0xff4a4238).withAlpha (0.02f));

    const auto glow = [&g, U] (const Glow& glow)
    {
        for (const auto f : { 1.0f, 2.0f / 3.0f, 1.0f / 3.0f })
        {
            const auto rx = f * glow.rx * U, ry = f * glow.ry * U;
            g.fillEllipse (glow.cx * U - rx, glow.cy * U - ry, 2.0f * rx, 2.0f * ry);
        }
    };

    for (const auto cx : faderGlowCentres)
        glow ({ cx, upperRowGlowY, 2.2f, 7.0f });
    for (const auto cx : switchGlowCentres)
        glow ({ cx, upperRowGlowY, 2.0f, 5.0f });
    for (const auto& other : otherGlows)
        glow (other);
}
} // namespace

juce::Image makeGrainImage()
{
    juce::Image grain (juce::Image::ARGB, grainWidth, grainHeight, true);
    juce::Random random (grainSeed);

    for (int y = 0; y < grainHeight; ++y)
        for (int x = 0; x < grainWidth; ++x)
        {
            const auto colour = random.nextBool() ? juce::Colours::black : juce::Colours::white;
            // Each pixel takes a bool and then a float, in this order.
            grain.setPixelAt (x, y, colour.withAlpha (random.nextFloat() * 0.05f));
        }

    return grain;
}

juce::Image renderPanelOverlayImage (int width, int height)
{
    width = std::max (1, width);
    height = std::max (1, height);

    juce::Image overlay (juce::Image::ARGB, width, height, true);
    juce::Graphics g (overlay);
    const auto w = (float) width, h = (float) height;
    // At 600 pixels wide, U is 6.
    const auto U = w * 0.01f;

    const auto warm = juce::Colour (0xffbf8f3a);
    // Radial: centred at half the width and 35% of the height, fading out by the distance to the
    // bottom-left corner.
    g.setGradientFill (juce::ColourGradient (warm.withAlpha (0.05f), w * 0.5f, 0.35f * h, warm.withAlpha (0.0f), 0.0f, h,
                       true));
    g.fillAll();

    // The draws are taken in exactly this order: blobs, then specks.
    juce::Random random (overlaySeed);
    paintBlobs (g, random, w, h, U);
    paintSpecks (g, random, width, height, U);
    paintEdgeShading (g, w, h, U);
    paintGlows (g, U);

    // The grooves are full-width dark lines.
    g.setColour (juce::Colours::black.withAlpha (0.05f));
    for (const auto centre : grooveCentres)
        g.fillRect (0.0f, centre * U - 0.1f * U, w, 0.2f * U);

    return overlay;
}
