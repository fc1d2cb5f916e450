#include "tools/host/DemoPhrase.h"

namespace ombrex::host
{
bool appendPhrase (const std::string& name, std::vector<Note>& notes)
{
    if (name != "demo")
        return false;

    struct Step { double time; int key; double velocity; double duration; };
    // A rising A minor line at 120 beats per minute, then a held A minor seventh chord.
    static const Step steps[] = {
        { 0.0, 57, 0.85, 0.45 }, { 0.5, 60, 0.70, 0.45 }, { 1.0, 64, 0.75, 0.45 },
        { 1.5, 67, 0.80, 0.20 }, { 1.75, 69, 0.90, 0.70 },
        { 2.5, 45, 0.80, 1.50 }, { 2.5, 57, 0.70, 1.50 }, { 2.5, 60, 0.70, 1.50 },
        { 2.5, 64, 0.70, 1.50 }, { 2.5, 67, 0.70, 1.50 },
    };
    for (const auto& s : steps)
    {
        Note n;
        n.time = s.time;
        n.key = s.key;
        n.velocity = s.velocity;
        n.duration = s.duration;
        notes.push_back (n);
    }
    return true;
}
} // namespace ombrex::host
