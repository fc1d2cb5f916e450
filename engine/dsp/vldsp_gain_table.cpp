/*
 * Builds the linear gain table at compile time and sets the gain by interpolating the table at a
 * clamped position.
 */
#include "engine/dsp/vldsp_gain_table.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr std::array<float, vldsp_gain_table::size> makeTable()
{
    std::array<float, vldsp_gain_table::size> t {};
    for (int i = 0; i < vldsp_gain_table::size; ++i)
        t[size_t (i)] = vldsp_gain_table::first
                        + (vldsp_gain_table::last - vldsp_gain_table::first) * float (i)
                              / float (vldsp_gain_table::size - 1);
    return t;
}

constexpr auto table = makeTable();
} // namespace

void vldsp_gain_table::setPosition (float p) noexcept
{
    position = vldsp::clampOrLow (p, 0.0f, 1.0f);
    const float scaled = float (size - 1) * position;
    // At position 1 the last segment is used at its end instead of reading past the table.
    const int i = std::min (int (std::floor (scaled)), size - 2);
    // Example: position 0.5 gives scaled = 49.5, so i = 49 and u = 0.5, halfway between entries 49
    // and 50. Position 1 gives i = 98 and u = 1, the last entry.
    const float u = scaled - float (i);
    gain = (1.0f - u) * table[size_t (i)] + u * table[size_t (i + 1)];
}
