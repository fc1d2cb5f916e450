// The 42 parameters as a CLAP host sees them through the test host: names, groups, ranges,
// defaults, stepping, and the value texts at minimum, default and maximum with what they read
// back as.
#include "tests/tools/IntegrationSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ombrex::test
{
namespace
{
// One expected parameter. The test pairs row i with the i-th param record the host prints, so
// adding or reordering a parameter means editing this table at the same position.
struct ParameterRow
{
    const char* name;
    const char* group;
    double min, max, defaultValue;
    // True for the parameters whose flags must contain "stepped" exactly once; for false rows the
    // flag must not appear at all.
    bool stepped;
    // The exact strings shown at minimum, default and maximum. Each must also parse back to within
    // 2% of the parameter's range.
    const char* textMin;
    const char* textDefault;
    const char* textMax;
};

// Values in each parameter's own unit: percent, milliseconds, Hz, cents, choice index, 0/1 for
// switches, linear gain for Volume and the normalised position for LFO Rate.
const ParameterRow parameterRows[] = {
    { "Volume", "Output", 0, 1.9952623, 1.0, false, "-INF dB", "+0.00 dB", "+6.00 dB" },
    { "Post Dist", "Output", 0, 100, 0, false, "0 %", "0 %", "100 %" },
    { "Tilt", "Output", -100, 100, 0, false, "-100 %", "0 %", "100 %" },
    { "Range", "VCO", 0, 3, 1, true, "16'", "8'", "2'" },
    { "Pulse Width", "VCO", 0, 100, 0, false, "0 %", "0 %", "100 %" },
    { "PW Mod Source", "VCO", 0, 2, 0, true, "Manual", "Manual", "Env" },
    { "Saw Level", "Source Mixer", 0, 100, 100, false, "0 %", "100 %", "100 %" },
    { "Pulse Level", "Source Mixer", 0, 100, 0, false, "0 %", "0 %", "100 %" },
    { "Sub Level", "Source Mixer", 0, 100, 0, false, "0 %", "0 %", "100 %" },
    { "Sub Type", "Source Mixer", 0, 2, 0, true, "-1 Oct", "-1 Oct", "-2 Oct Pulse" },
    { "Noise Level", "Source Mixer", 0, 100, 0, false, "0 %", "0 %", "100 %" },
    { "Pre-Filter Sat", "Source Mixer", 0, 100, 0, false, "0 %", "0 %", "100 %" },
    { "Cutoff", "VCF", 10, 20000, 20000, false, "10.0 Hz", "20.00 kHz", "20.00 kHz" },
    { "Resonance", "VCF", 0, 100, 0, false, "0 %", "0 %", "100 %" },
    { "Filter Drive", "VCF", 0, 100, 0, false, "0 %", "0 %", "100 %" },
    { "Env To Cutoff", "VCF", 0, 100, 0, false, "0 %", "0 %", "100 %" },
    { "LFO To Cutoff", "VCF", 0, 100, 0, false, "0 %", "0 %", "100 %" },
    { "AT To VCF Mod", "VCF", 0, 100, 0, false, "0 %", "0 %", "100 %" },
    { "Key Tracking", "VCF", 0, 100, 100, false, "0 %", "100 %", "100 %" },
    { "Vel To VCF", "VCF", 0, 100, 0, false, "0 %", "0 %", "100 %" },
    { "AT To VCF Freq", "VCF", 0, 100, 0, false, "0 %", "0 %", "100 %" },
    { "Attack", "ENV", 1.5, 4000, 1.5, false, "1.5 ms", "1.5 ms", "4.00 s" },
    { "Decay", "ENV", 2, 10000, 141, false, "2.0 ms", "141 ms", "10.00 s" },
    { "Sustain", "ENV", 0, 100, 80, false, "0 %", "80 %", "100 %" },
    { "Release", "ENV", 2, 10000, 26, false, "2.0 ms", "26.0 ms", "10.00 s" },
    { "VCA Mode", "VCA", 0, 1, 0, true, "Env", "Env", "Gate" },
    { "Vel To VCA", "VCA", 0, 100, 0, false, "0 %", "0 %", "100 %" },
    { "Trigger Mode", "VCA", 0, 2, 1, true, "Gate", "Gate+Trig", "LFO" },
    { "LFO Rate", "LFO", 0, 1, 0.1, false, "0.10Hz", "0.11Hz", "30.00Hz" },
    { "AT To LFO Rate", "LFO", 0, 100, 0, false, "0 %", "0 %", "100 %" },
    { "LFO Sync", "LFO", 0, 1, 0, true, "Off", "Off", "On" },
    { "LFO Retrig", "LFO", 0, 1, 0, true, "Off", "Off", "On" },
    { "LFO Delay", "LFO", 0, 4000, 0, false, "0.0 ms", "0.0 ms", "4.00 s" },
    { "LFO Shape", "LFO", 0, 3, 0, true, "Triangle", "Triangle", "Noise" },
    { "LFO To Pitch", "LFO", 0, 100, 0, false, "0 %", "0 %", "100 %" },
    { "AT To VCO Mod", "LFO", 0, 100, 0, false, "0 %", "0 %", "100 %" },
    { "Portamento", "Keyboard", 0, 5000, 0, false, "0.0 ms", "0.0 ms", "5.00 s" },
    { "Portamento Mode", "Keyboard", 0, 2, 1, true, "Off", "Auto", "On" },
    { "Tune", "Keyboard", -50, 50, 0, false, "-50 ct", "0 ct", "50 ct" },
    { "Voices", "Keyboard", 0, 1, 0, true, "Mono", "Mono", "Poly" },
    { "Spread", "Keyboard", 0, 100, 0, false, "0 %", "0 %", "100 %" },
    { "Age", "Keyboard", 0, 100, 0, false, "0 %", "0 %", "100 %" },
};

// Both the count check and the per-row checks require exactly one param record per row, in the
// table's order.
TEST (ParametersThroughHost, HostSeesTheFortyTwoParametersWithTheirRangesAndTexts)
{
    const auto r = runHost ({ "info", ombrexPath() });
    expectCleanRun (r);
    const auto params = recordsOf (r.output, "param");
    // An ASSERT rather than an EXPECT, because the loop below indexes parameterRows by record
    // index and would overrun on a longer list.
    ASSERT_EQ (params.size(), std::size (parameterRows));

    std::vector<std::string> ids;
    for (size_t i = 0; i < params.size(); ++i)
    {
        const auto& row = parameterRows[i];
        const auto& p = params[i];
        SCOPED_TRACE (row.name);
        EXPECT_EQ (p.text ("name"), row.name);
        EXPECT_EQ (p.text ("module"), row.group);
        EXPECT_NEAR (p.number ("min"), row.min, 1e-6);
        // The tolerance is relative for large ranges. Cutoff's maximum of 20000 allows 0.02, while
        // any maximum of 1 or below keeps the absolute 1e-6.
        EXPECT_NEAR (p.number ("max"), row.max, 1e-6 * std::max (1.0, row.max));
        // The default's tolerance is ten times looser. For example, it is 0.2 for Cutoff's 20000
        // and 1e-5 for LFO Rate's 0.1.
        EXPECT_NEAR (p.number ("default"), row.defaultValue, 1e-5 * std::max (1.0, row.defaultValue));
        const auto flags = splitList (p.text ("flags"));
        EXPECT_EQ (std::count (flags.begin(), flags.end(), "stepped"), row.stepped ? 1 : 0);
        // Every parameter must be automatable, whether stepped or not.
        EXPECT_EQ (std::count (flags.begin(), flags.end(), "automatable"), 1);
        EXPECT_EQ (p.text ("text-min"), row.textMin);
        EXPECT_EQ (p.text ("text-default"), row.textDefault);
        EXPECT_EQ (p.text ("text-max"), row.textMax);
        // Each text reads back to its value, up to the precision the text shows.
        const double precision = 0.02 * (row.max - row.min);
        // The tolerance is 2% of the full range: 399.8 Hz for Cutoff (10 to 20000), about 0.04 for
        // Volume and 0.06 for a 0 to 3 choice. A text that shows few digits can therefore still
        // read back close enough.
        EXPECT_NEAR (p.number ("reads-min"), row.min, precision) << row.textMin;
        EXPECT_NEAR (p.number ("reads-default"), row.defaultValue, precision) << row.textDefault;
        EXPECT_NEAR (p.number ("reads-max"), row.max, precision) << row.textMax;
        // Ids are gathered only to check that they are unique and stable. Their contents are never
        // compared with the table.
        ids.push_back (p.text ("id"));
    }
    // Sorting places equal ids side by side, so std::unique returning end() shows that no id
    // repeats.
    std::sort (ids.begin(), ids.end());
    EXPECT_EQ (std::unique (ids.begin(), ids.end()), ids.end()) << "parameter ids must be unique";

    // The ids stay the same from one load of the library to the next.
    const auto again = recordsOf (runHost ({ "info", ombrexPath() }).output, "param");
    // A second, separate run of info must list the same number of parameters, with the same id at
    // each position.
    ASSERT_EQ (again.size(), params.size());
    for (size_t i = 0; i < params.size(); ++i)
        EXPECT_EQ (again[i].text ("id"), params[i].text ("id"));
}
} // namespace
} // namespace ombrex::test
