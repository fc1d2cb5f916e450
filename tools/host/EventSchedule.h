#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ombrex::host
{
/** One note to play: on at `time`, off `duration` seconds later (never, when duration < 0). */
struct Note
{
    double time = 0.0;
    int key = 69;
    double velocity = 0.8;
    double duration = -1.0;
    int channel = 0;
    bool asMidi = false; // MIDI note-on/off instead of CLAP note events
};

/** One parameter change at `time`; `param` is a CLAP parameter id in decimal or a name. */
struct ParameterChange
{
    double time = 0.0;
    std::string param;
    double value = 0.0;
};

/** Parses "t=0.0,key=69,vel=0.8,dur=1.0,ch=0" (every field optional). Empty string on success. */
std::string parseNote (const std::string& text, Note& note);

/** Parses "t=0.5,id=Cutoff,value=500" (id and value required). Non-finite values are let
    through on purpose: the host is also a tool for checking how a plug-in copes with them. */
std::string parseParameterChange (const std::string& text, ParameterChange& param);

/** The moment after the last note ends (or starts, for held notes); 0 without notes. */
double lastNoteTime (const std::vector<Note>& notes);

/** One event at an absolute frame. Parameter events carry the resolved CLAP id. */
struct TimedEvent
{
    enum class Kind { param, noteOff, noteOn }; // also the order of events on the same frame
    int64_t frame = 0;
    Kind kind = Kind::noteOn;
    int key = 0;
    int channel = 0;
    double velocity = 0.0;
    bool asMidi = false;
    uint32_t paramId = 0;
    double value = 0.0;
};

/** Turns the notes and parameter changes into events sorted by frame; on one frame parameter
    changes come first, then note-offs, then note-ons, each group in the order given. paramIds
    holds the resolved id of each entry of params. */
std::vector<TimedEvent> scheduleEvents (const std::vector<Note>& notes,
                                        const std::vector<ParameterChange>& params,
                                        const std::vector<uint32_t>& paramIds,
                                        double sampleRate);
} // namespace ombrex::host
