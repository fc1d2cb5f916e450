#pragma once

#include "tools/host/EventSchedule.h"

#include <string>
#include <vector>

namespace ombrex::host
{
/** Appends the notes of a built-in phrase ("demo": a short line and a chord, about four
    seconds) to `notes`. False when there is no phrase of that name. */
bool appendPhrase (const std::string& name, std::vector<Note>& notes);
} // namespace ombrex::host
