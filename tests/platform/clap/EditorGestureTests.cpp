// The instrument's own editor, made through "clap.gui", handled with the mouse: what its
// controls change reaches the host as whole gestures, begin, values, end, in that order.
#include "core/processor/OmbrexAudioProcessor.h"
#include "editor/look/EditorTexts.h"
#include "editor/OmbrexAudioProcessorEditor.h"
#include "platform/clap/ParameterMap.h"
#include "tests/platform/clap/ClapFixtures.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/PrivateXServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace ombrex::test;

namespace
{
/** The host's output events in the order the plug-in pushes them: "begin", "value", "end". */
struct OrderedOutput
{
    // Each event the plug-in pushed, as its kind and parameter id, in push order; types other than
    // the three are not recorded.
    std::vector<std::pair<std::string, clap_id>> events;
    // The record's ctx is this object's address, so an OrderedOutput must stay where it was made:
    // a copy would still fill the original's list.
    clap_output_events_t out { this, [] (const clap_output_events_t* list, const clap_event_header_t* event)
                               {
                                   auto& self = *static_cast<OrderedOutput*> (list->ctx);
                                   // Both views are taken before the type is known; only the one
                                   // matching event->type is read.
                                   const auto* gesture = reinterpret_cast<const clap_event_param_gesture_t*> (event);
                                   const auto* value = reinterpret_cast<const clap_event_param_value_t*> (event);
                                   if (event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN)
                                       self.events.emplace_back ("begin", gesture->param_id);
                                   else if (event->type == CLAP_EVENT_PARAM_GESTURE_END)
                                       self.events.emplace_back ("end", gesture->param_id);
                                   else if (event->type == CLAP_EVENT_PARAM_VALUE)
                                       self.events.emplace_back ("value", value->param_id);
                                   // Every push is accepted, including the types not recorded.
                                   return true;
                               } };
};

// Index of the panel fader bound to the parameter, or 0 when none is, so an unknown parameter
// would drive the first fader.
size_t faderOf (NumericalParamID parameter)
{
    for (size_t i = 0; i < editorText::panelFaders.size(); ++i)
        if (editorText::panelFaders[i].parameter == parameter)
            return i;
    return 0;
}
} // namespace

TEST (EditorGestures, TheEditorsControlsReachTheHostAsBeginValuesEnd)
{
    // Before the framework's first window, whose display it then connects to.
    privateXServer();

    const struct
    {
        const char* control;
        NumericalParamID parameter;
        std::function<void (OmbrexAudioProcessorEditor&)> handle;
        // The fewest value events the handling must produce; more are allowed.
        size_t values; // at least
    } cases[] = {
        { "a fader dragged", paramCutoff,
          [] (OmbrexAudioProcessorEditor& editor)
          {
              auto& fader = editor.getFader (faderOf (paramCutoff));
              const auto x = fader.getWidth() * 0.5f, h = (float) fader.getHeight();
              // A press at 10% of the height, then moves at 40% and 70% along the centre line: two
              // moves, hence at least two values.
              drag (fader, { { x, h * 0.1f }, { x, h * 0.4f }, { x, h * 0.7f } });
          },
          2 },
        { "a lever switch clicked", paramLfoShape,
          [] (OmbrexAudioProcessorEditor& editor)
          {
              auto& lever = *editor.getPanelSwitch (0);
              const auto geometry = lever.geometry();
              // The lever's centre at its third row, so one click both begins and ends a gesture.
              const juce::Point<float> row { geometry.leverCentreX(), geometry.rowCentre (2) };
              lever.mouseDown (mouseAt (lever, row));
          },
          1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.control);
        FakeHost host;
        auto instance = Instance::make<OmbrexAudioProcessor> (host);
        instance->plugin->init (instance->plugin);
        const auto* gui = instance->ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
        ASSERT_TRUE (gui->create (instance->plugin, CLAP_WINDOW_API_X11, false));
        {
            // The editor's components belong to the message thread, so they are handled only while
            // it is held.
            const juce::MessageManagerLock messageThreadHeld;
            auto* editor = dynamic_cast<OmbrexAudioProcessorEditor*> (instance->adapter().getProcessor().getActiveEditor());
            ASSERT_NE (editor, nullptr);
            c.handle (*editor);
        }

        OrderedOutput out;
        EventList none;
        // A flush with no input events drains what the editor queued into the ordered list.
        instance->ext<clap_plugin_params_t> (CLAP_EXT_PARAMS)->flush (instance->plugin, none.input(), &out.out);

        // Begin, at least the values the control must have made, end: one parameter's.
        const auto id = vl::clap::ParameterMap::hashId (parameterIdString (c.parameter));
        std::vector<std::pair<std::string, clap_id>> expected { { "begin", id } };
        // The expected length follows the actual one: with 5 events, values is max(2, 3) = 3,
        // giving begin, 3 values, end. With only 1 event, values is 2 and the expected 4 entries
        // fail the comparison.
        const auto values = std::max (c.values, out.events.size() >= 2 ? out.events.size() - 2 : 0);
        expected.insert (expected.end(), values, { "value", id });
        expected.emplace_back ("end", id);
        EXPECT_EQ (out.events, expected);

        // The gui goes before the next case makes its own host and instance.
        gui->destroy (instance->plugin);
    }
}
