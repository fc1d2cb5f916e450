#pragma once

#include "editor/game/WraithCamera.h"

#include <vector>

class WraithGameRules;
struct WraithModel;

/** The world as the cockpit sees it: every visible polygon and line projected onto the logical
    screen, sorted into the two colours they are stroked in (by WraithFrame). Rebuilt on every
    tick and paint; the vectors keep their capacity between builds. */
class WraithScene
{
public:
    /** The arena border, pillars, crates, flags and the player's shots. */
    std::vector<WraithScreenPolygon> green;
    /** Enemies, explosion debris and the enemies' shots. */
    std::vector<WraithScreenPolygon> red;

    void build (const WraithGameRules& game);

private:
    void add (std::vector<WraithScreenPolygon>& into, const WraithCamera& camera, const WraithPoint3* points, int count);
    void addModel (std::vector<WraithScreenPolygon>& into, const WraithCamera& camera, const WraithModel& model,
                   WraithPoint3 position, float angle, float scale);
};
