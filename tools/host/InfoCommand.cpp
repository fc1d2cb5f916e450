/*
 * Prints what a plug-in library and one prepared instance expose: the library, its factories, the
 * plug-in descriptors, audio and note ports, parameters with text round-trips, and remote-control
 * pages. runInfo opens a Session and prints the descriptors from the library alone. It then
 * creates a prepared instance, reads its parameter infos once and passes that list to both the
 * parameter printer and the remote-page printer. A failure to open, create or list parameters
 * returns through fail, so no later records are printed. printParameterValues prints each current
 * value and its text, and stops at the first value it cannot read.
 */
#include "tools/host/Commands.h"
#include "tools/host/Output.h"
#include "tools/host/Session.h"

namespace ombrex::host
{
namespace
{
std::string featuresText (const char* const* features)
{
    std::string out;
    // Stops at the null terminator or after 64 entries, whichever comes first. For example
    // {"instrument","synthesizer",nullptr} gives "instrument,synthesizer".
    for (size_t i = 0; features != nullptr && features[i] != nullptr && i < 64; ++i)
        out += (out.empty() ? "" : ",") + std::string (features[i]);
    return out;
}

std::string dialectsText (uint32_t dialects)
{
    // Bits are tested in table order, so the output order is fixed whatever the mask. A mask with
    // the clap and midi bits gives "clap,midi".
    static const std::pair<uint32_t, const char*> names[] = { { CLAP_NOTE_DIALECT_CLAP, "clap" },
                                                              { CLAP_NOTE_DIALECT_MIDI, "midi" },
                                                              { CLAP_NOTE_DIALECT_MIDI_MPE, "midi-mpe" },
                                                              { CLAP_NOTE_DIALECT_MIDI2, "midi2" } };
    std::string out;
    for (const auto& [bit, name] : names)
        if (dialects & bit)
            out += (out.empty() ? "" : ",") + std::string (name);
    // Prints "none" instead of leaving the field blank when no known bit is set.
    return out.empty() ? "none" : out;
}

void printDescriptors (const PluginLibrary& library)
{
    printRecord ("library path=" + quote (library.path()) + " clap-version=" + versionText (library.entry().clap_version));
    // Reports each known factory id on its own line, including the compat id that the index
    // command falls back to.
    for (const char* id : { CLAP_PLUGIN_FACTORY_ID, CLAP_PRESET_DISCOVERY_FACTORY_ID,
                            CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT })
        printRecord ("factory id=" + quote (id) + " present=" + (library.factory (id) != nullptr ? "yes" : "no"));

    const auto* factory = library.pluginFactory();
    // Without a plug-in factory the count is 0 and no plugin records are printed.
    const uint32_t count = factory != nullptr ? factory->get_plugin_count (factory) : 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto* d = factory->get_plugin_descriptor (factory, i);
        if (d == nullptr)
        {
            // A null descriptor is reported rather than skipped, so the printed indexes match the
            // factory's indexes.
            printRecord ("plugin index=" + std::to_string (i) + " descriptor=null");
            continue;
        }
        printRecord ("plugin index=" + std::to_string (i) + " id=" + quote (textOrEmpty (d->id))
                     + " name=" + quote (textOrEmpty (d->name)) + " vendor=" + quote (textOrEmpty (d->vendor))
                     + " version=" + quote (textOrEmpty (d->version))
                     + " description=" + quote (textOrEmpty (d->description))
                     + " url=" + quote (textOrEmpty (d->url)) + " manual-url=" + quote (textOrEmpty (d->manual_url))
                     + " support-url=" + quote (textOrEmpty (d->support_url))
                     + " features=" + quote (featuresText (d->features))
                     + " clap-version=" + versionText (d->clap_version));
    }
}

void printPorts (const PluginInstance& instance)
{
    if (const auto* ports = instance.audioPorts())
        for (const bool isInput : { true, false })
        {
            // The surrounding loop lists inputs first, then outputs.
            const uint32_t count = ports->count (instance.plugin(), isInput);
            for (uint32_t i = 0; i < count; ++i)
            {
                clap_audio_port_info_t info {};
                // A port whose get fails is skipped silently, which leaves a gap in the printed
                // indexes.
                if (! ports->get (instance.plugin(), i, isInput, &info))
                    continue;
                // Forces a terminator at the end of the fixed-size name in case the plug-in filled
                // the whole buffer.
                info.name[sizeof info.name - 1] = '\0';
                printRecord (std::string ("audio-port direction=") + (isInput ? "in" : "out") + " index="
                             + std::to_string (i) + " id=" + std::to_string (info.id) + " name=" + quote (info.name)
                             + " channels=" + std::to_string (info.channel_count)
                             + " type=" + quote (textOrEmpty (info.port_type))
                             + " main=" + ((info.flags & CLAP_AUDIO_PORT_IS_MAIN) ? "yes" : "no"));
            }
        }
    if (const auto* ports = instance.notePorts())
        for (const bool isInput : { true, false })
        {
            // Note ports are listed the same way as audio ports: inputs first, with failed gets
            // skipped.
            const uint32_t count = ports->count (instance.plugin(), isInput);
            for (uint32_t i = 0; i < count; ++i)
            {
                clap_note_port_info_t info {};
                if (! ports->get (instance.plugin(), i, isInput, &info))
                    continue;
                info.name[sizeof info.name - 1] = '\0';
                printRecord (std::string ("note-port direction=") + (isInput ? "in" : "out") + " index="
                             + std::to_string (i) + " id=" + std::to_string (info.id) + " name=" + quote (info.name)
                             + " dialects=" + dialectsText (info.supported_dialects)
                             + " preferred=" + dialectsText (info.preferred_dialect));
            }
        }
}

/** " text-min=\"..\" reads-min=.." : a value's text and what the plug-in reads back from it. */
std::string textAndReading (const PluginInstance& instance, clap_id id, const char* which, double value)
{
    // Converts the value to text and reads that text back, so the record shows whether the
    // plug-in's text round-trips to the same value.
    const auto text = instance.valueText (id, value);
    return std::string (" text-") + which + "=" + quote (text) + " reads-" + which + "=" + instance.valueOfText (id, text);
}

void printParameters (const PluginInstance& instance, const std::vector<clap_param_info_t>& infos)
{
    const auto* params = instance.params();
    for (size_t i = 0; i < infos.size(); ++i)
    {
        const auto& p = infos[i];
        // If get_value fails, "?" is printed for the value instead of this default.
        double value = p.default_value;
        const bool hasValue = params->get_value (instance.plugin(), p.id, &value);
        printRecord ("param index=" + std::to_string (i) + " id=" + std::to_string (p.id) + " name=" + quote (p.name)
                     + " module=" + quote (p.module) + " min=" + number (p.min_value) + " max=" + number (p.max_value)
                     + " default=" + number (p.default_value) + " flags=" + paramFlagsText (p.flags)
                     + " value=" + (hasValue ? number (value) : std::string ("?"))
                     + textAndReading (instance, p.id, "min", p.min_value)
                     + textAndReading (instance, p.id, "default", p.default_value)
                     + textAndReading (instance, p.id, "max", p.max_value));
    }
}

void printRemotePages (const PluginInstance& instance, const std::vector<clap_param_info_t>& infos)
{
    const auto* pages = instance.remoteControls();
    // A plug-in without remote controls gets no remote-page records.
    if (pages == nullptr)
        return;
    const uint32_t count = pages->count (instance.plugin());
    for (uint32_t i = 0; i < count; ++i)
    {
        clap_remote_controls_page_t page {};
        if (! pages->get (instance.plugin(), i, &page))
        {
            printRecord ("remote-page index=" + std::to_string (i) + " get=failed");
            continue;
        }
        // Both fixed-size names are terminated in case the plug-in filled them fully.
        page.section_name[sizeof page.section_name - 1] = '\0';
        page.page_name[sizeof page.page_name - 1] = '\0';
        std::string ids, names;
        // Every slot is printed. An unassigned slot shows "-" as its id and an empty name.
        for (size_t slot = 0; slot < CLAP_REMOTE_CONTROLS_COUNT; ++slot)
        {
            const clap_id id = page.param_ids[slot];
            std::string name;
            // Linear search over every info for each slot; the last match wins, and an id not in
            // infos leaves the name empty.
            for (const auto& p : infos)
                if (p.id == id)
                    name = p.name;
            ids += (slot == 0 ? "" : ",") + (id == CLAP_INVALID_ID ? std::string ("-") : std::to_string (id));
            names += (slot == 0 ? "" : ",") + name;
        }
        printRecord ("remote-page index=" + std::to_string (i) + " id=" + std::to_string (page.page_id)
                     + " section=" + quote (page.section_name) + " name=" + quote (page.page_name) + " params=" + ids
                     + " names=" + quote (names));
    }
}
} // namespace

int runInfo (const Options& options)
{
    Session session;
    std::string error;
    if (! session.open (options.pluginPath, error))
        return fail (error);
    // Descriptors are printed before any instance exists, so they appear even when creating the
    // instance fails.
    printDescriptors (*session.library);

    auto instance = session.createPrepared (options, error);
    if (instance == nullptr)
        return fail (error);
    std::vector<clap_param_info_t> infos;
    // The list is read once here and shared by printParameters and printRemotePages.
    if (! instance->parameterInfos (infos, error))
        return fail (error);

    printPorts (*instance);
    printParameters (*instance, infos);
    printRemotePages (*instance, infos);
    printRecord ("summary params=" + std::to_string (infos.size()));
    return 0;
}

bool printParameterValues (const PluginInstance& instance, std::string& error)
{
    std::vector<clap_param_info_t> infos;
    if (! instance.parameterInfos (infos, error))
        return false;
    for (const auto& p : infos)
    {
        double value = 0.0;
        // Unlike printParameters, a value that cannot be read is an error here and stops the
        // listing.
        if (! instance.params()->get_value (instance.plugin(), p.id, &value))
        {
            error = "params.get_value failed for '" + std::string (p.name) + "'";
            return false;
        }
        printRecord ("value id=" + std::to_string (p.id) + " name=" + quote (p.name) + " value=" + number (value)
                     + " text=" + quote (instance.valueText (p.id, value)));
    }
    return true;
}
} // namespace ombrex::host
