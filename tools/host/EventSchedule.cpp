/*
 * Parses the host's note and parameter-change arguments from comma-separated key=value text, and
 * turns them into one list of events stamped with frames. Both parsers share splitFields,
 * readField and rejectLeftovers: the text is split into a map, each known field is read and
 * removed, and any field left over is an error. scheduleEvents converts seconds to frames and
 * pairs each parameter change with its resolved id by position. It then sorts the result so that
 * the events on one frame always come in a fixed order.
 */
#include "tools/host/EventSchedule.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace ombrex::host
{
namespace
{
/** Splits "a=1,b=2" into fields; an error names the piece that is not a key=value pair. */
std::string splitFields (const std::string& text, std::map<std::string, std::string>& fields)
{
    // start may reach text.size(), so a trailing comma or an empty text yields one empty piece,
    // which is rejected as not being a key=value pair.
    size_t start = 0;
    while (start <= text.size())
    {
        const size_t end = std::min (text.find (',', start), text.size());
        const std::string piece = text.substr (start, end - start);
        const size_t eq = piece.find ('=');
        if (eq == std::string::npos || eq == 0)
            return "'" + piece + "' is not a key=value pair";
        // emplace keeps the first value, so a repeated key is reported instead of overwriting the
        // earlier one.
        if (! fields.emplace (piece.substr (0, eq), piece.substr (eq + 1)).second)
            return "'" + piece.substr (0, eq) + "' given twice";
        start = end + 1;
    }
    return {};
}

bool toNumber (const std::string& text, double& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    out = std::strtod (text.c_str(), &end);
    // Trailing characters fail the conversion, e.g. "1.5s" is not a number.
    return end != nullptr && *end == '\0';
}

/** Reads one numeric field when present, checking it lies in [lo, hi]. */
std::string readField (std::map<std::string, std::string>& fields, const char* name,
                       double lo, double hi, double& out)
{
    const auto it = fields.find (name);
    // An absent field leaves out untouched, so the caller's default stands.
    if (it == fields.end())
        return {};
    double v;
    if (! toNumber (it->second, v) || ! std::isfinite (v) || v < lo || v > hi)
        return std::string (name) + "='" + it->second + "' is not a number in [" + std::to_string (lo)
               + ", " + std::to_string (hi) + "]";
    out = v;
    // Erasing each field once it is read lets rejectLeftovers find any name that no reader
    // consumed.
    fields.erase (it);
    return {};
}

std::string rejectLeftovers (const std::map<std::string, std::string>& fields)
{
    return fields.empty() ? std::string() : "unknown field '" + fields.begin()->first + "'";
}

int64_t toFrame (double seconds, double sampleRate)
{
    // Rounds to the nearest frame: 0.5 s at 48000 Hz is frame 24000.
    return int64_t (std::llround (seconds * sampleRate));
}
} // namespace

std::string parseNote (const std::string& text, Note& note)
{
    std::map<std::string, std::string> fields;
    // key and ch are read as doubles so that a fraction can be caught below; key=60.5 is refused.
    double key = note.key, channel = note.channel;
    std::string error = splitFields (text, fields);
    if (error.empty()) error = readField (fields, "t", 0.0, 1.0e6, note.time);
    if (error.empty()) error = readField (fields, "key", 0.0, 127.0, key);
    if (error.empty()) error = readField (fields, "vel", 0.0, 1.0, note.velocity);
    if (error.empty()) error = readField (fields, "dur", 0.0, 1.0e6, note.duration);
    if (error.empty()) error = readField (fields, "ch", 0.0, 15.0, channel);
    if (error.empty()) error = rejectLeftovers (fields);
    if (! error.empty())
        return "note '" + text + "': " + error;
    if (key != std::floor (key) || channel != std::floor (channel))
        return "note '" + text + "': key and ch must be whole numbers";
    note.key = int (key);
    note.channel = int (channel);
    return {};
}

std::string parseParameterChange (const std::string& text, ParameterChange& param)
{
    std::map<std::string, std::string> fields;
    std::string error = splitFields (text, fields);
    if (error.empty())
        error = readField (fields, "t", 0.0, 1.0e6, param.time);
    if (error.empty())
    {
        // id and value are checked by hand: id is text rather than a number, and value gets no
        // range check, unlike the fields that readField handles.
        const auto id = fields.find ("id");
        const auto value = fields.find ("value");
        if (id == fields.end() || id->second.empty() || value == fields.end())
            error = "id and value are required";
        else if (! toNumber (value->second, param.value))
            error = "value='" + value->second + "' is not a number";
        else
        {
            param.param = id->second;
            fields.erase (id);
            fields.erase ("value");
            error = rejectLeftovers (fields);
        }
    }
    return error.empty() ? error : "param '" + text + "': " + error;
}

double lastNoteTime (const std::vector<Note>& notes)
{
    double last = 0.0;
    for (const auto& n : notes)
        last = std::max (last, n.time + std::max (n.duration, 0.0));
    return last;
}

std::vector<TimedEvent> scheduleEvents (const std::vector<Note>& notes,
                                        const std::vector<ParameterChange>& params,
                                        const std::vector<uint32_t>& paramIds,
                                        double sampleRate)
{
    std::vector<TimedEvent> events;
    // Parameter changes pair with paramIds by position; entries beyond the shorter of the two
    // lists are dropped.
    for (size_t i = 0; i < params.size() && i < paramIds.size(); ++i)
    {
        TimedEvent e;
        e.frame = toFrame (params[i].time, sampleRate);
        e.kind = TimedEvent::Kind::param;
        e.paramId = paramIds[i];
        e.value = params[i].value;
        events.push_back (e);
    }
    for (const auto& n : notes)
    {
        TimedEvent e;
        e.frame = toFrame (n.time, sampleRate);
        e.kind = TimedEvent::Kind::noteOn;
        e.key = n.key;
        e.channel = n.channel;
        e.velocity = n.velocity;
        e.asMidi = n.asMidi;
        events.push_back (e);
        if (n.duration >= 0.0)
        {
            e.frame = toFrame (n.time + n.duration, sampleRate);
            e.kind = TimedEvent::Kind::noteOff;
            e.velocity = 0.0;
            events.push_back (e);
        }
    }
    // stable_sort keeps the input order within one frame and kind. The kind order puts a note-off
    // before a note-on on the same frame: a note at t=0 with dur=0.5 and the same key at t=0.5
    // both land on frame 24000 at 48 kHz, and the old note ends first.
    std::stable_sort (events.begin(), events.end(), [] (const TimedEvent& a, const TimedEvent& b) {
        return a.frame != b.frame ? a.frame < b.frame : int (a.kind) < int (b.kind);
    });
    return events;
}
} // namespace ombrex::host
