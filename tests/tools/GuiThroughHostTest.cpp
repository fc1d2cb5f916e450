// The editor in a host's X11 window, through the built plug-ins in other processes: our test
// host and the independent Python host, with an X server of the test's own. They run against
// the silent instrument with the resizable test editor, and against Ombrex itself once it
// offers clap.gui (its window has the same limits, ratio and default size).
#include "core/globals/GlobalSettingsFile.h"
#include "core/state/ScopedFileLock.h"
#include "editor/EditorLayout.h"
#include "editor/look/Palette.h"
#include "editor/widgets/FaderPainter.h"
#include "editor/PanelLamps.h"
#include "presets/browser/RandomPresetNames.h"
#include "tests/core/presetfiles/ZipFixtures.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/Snapshot.h"
#include "tests/tools/IntegrationSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <filesystem>
#include <optional>
#include <set>

namespace ombrex::test
{
namespace
{
struct GuiPlugin
{
    const char* name;
    std::string (*path)();
    std::optional<uint32_t> fill; // the colour the whole editor shows, when it is one colour
};

void PrintTo (const GuiPlugin& plugin, std::ostream* out)
{
    *out << plugin.name;
}

const GuiPlugin guiPlugins[] = {
    { "TestEditor", testEditorPath, 0x3a6ea5 },
    { "Ombrex", ombrexPath, std::nullopt },
};

struct Size
{
    long width = -1, height = -1;
};

Size parseSize (const std::string& text)
{
    Size s;
    const auto x = text.find ('x');
    if (x != std::string::npos)
    {
        s.width = std::strtol (text.substr (0, x).c_str(), nullptr, 10);
        s.height = std::strtol (text.substr (x + 1).c_str(), nullptr, 10);
    }
    return s;
}

/** Inside 600 x 277 .. 2000 x 923, at 2.166847 to within a pixel. */
void expectInsideTheLimits (const std::string& size, const std::string& context)
{
    const auto s = parseSize (size);
    EXPECT_GE (s.width, 600) << context;
    EXPECT_LE (s.width, 2000) << context;
    EXPECT_GE (s.height, 277) << context;
    EXPECT_LE (s.height, 923) << context;
    EXPECT_NEAR (s.width / 2.166847, (double) s.height, 1.0) << context;
}

class GuiThroughHost : public testing::TestWithParam<GuiPlugin>
{
protected:
    void SetUp() override
    {
        if (! std::filesystem::exists (testEditorPath()))
            GTEST_SKIP() << "the test host and its fixtures were not built";
        const auto& server = privateXServer();
        if (! server)
            GTEST_SKIP() << "needs an X server for real windows: " << server.problem;
        startAtDefaults();
        const auto probe = runHost ({ "gui", GetParam().path(), "--seconds", "0.05" });
        if (probe.output.find ("offers no clap.gui") != std::string::npos)
            GTEST_SKIP() << GetParam().name << " offers no clap.gui yet";
        folder = makeTempFolder ("gui");
    }

    CommandResult gui (std::vector<std::string> args) const
    {
        args.insert (args.begin(), { "gui", GetParam().path() });
        return runHost (args);
    }

    /** The picture's record shows the editor: its size, and its colour all over. */
    void expectPicture (const Record& shot, const std::string& size) const
    {
        EXPECT_EQ (shot.text ("size"), size);
        EXPECT_TRUE (std::filesystem::exists (shot.text ("file"))) << shot.text ("file");
        // Not the host window's own background.
        EXPECT_NE (shot.text ("centre"), "202020");
        if (const auto fill = GetParam().fill)
        {
            char colour[8];
            std::snprintf (colour, sizeof colour, "%06x", unsigned (*fill));
            EXPECT_EQ (shot.text ("centre"), colour);
            EXPECT_GT (shot.number ("centre-share"), 0.99);
        }
    }

    std::string folder;
};

std::string nameOf (const testing::TestParamInfo<GuiPlugin>& info)
{
    return info.param.name;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Plugins, GuiThroughHost, testing::ValuesIn (guiPlugins), nameOf);

TEST_P (GuiThroughHost, EmbedsAsAChildOfTheHostWindowAtItsDefaultSize)
{
    // With the host's loop, and with our own message thread for a host without one.
    for (const char* hostLoop : { "yes", "no" })
    {
        const auto png = folder + "/open-" + hostLoop + ".png";
        const auto r = gui ({ "--host-loop", hostLoop, "--png", png });
        expectCleanRun (r);
        const auto opened = recordsOf (r.output, "gui-opened");
        ASSERT_EQ (opened.size(), 1u) << r.output;
        EXPECT_EQ (opened[0].text ("api"), "x11");
        EXPECT_EQ (opened[0].text ("floating"), "false");
        EXPECT_EQ (opened[0].text ("size"), "1200x554");
        EXPECT_EQ (opened[0].text ("can-resize"), "true");
        EXPECT_EQ (opened[0].text ("keep-ratio"), "true");
        EXPECT_EQ (opened[0].text ("ratio"), "2166847:1000000");
        EXPECT_EQ (opened[0].text ("children"), "1");
        EXPECT_EQ (opened[0].text ("editor"), "1200x554");
        EXPECT_EQ (opened[0].text ("editor-at"), "0,0");
        EXPECT_EQ (opened[0].text ("editor-viewable"), "true");
        const auto shots = recordsOf (r.output, "screenshot");
        ASSERT_EQ (shots.size(), 1u);
        expectPicture (shots[0], "1200x554");
    }
}

TEST_P (GuiThroughHost, SizesStayInsideTheLimitsAtTheRatio)
{
    const auto r = gui ({ "--png", folder + "/default.png", "--size", "600x277", "--png", folder + "/smallest.png",
                          "--size", "2000x923", "--png", folder + "/largest.png", "--size", "100x100", "--size",
                          "5000x5000", "--size", "1000x1000", "--size", "3000x500", "--size", "1234x569" });
    expectCleanRun (r);

    const auto sizes = recordsOf (r.output, "gui-size");
    ASSERT_EQ (sizes.size(), 7u) << r.output;
    for (const auto& s : sizes)
    {
        const auto context = "asked for " + s.text ("requested");
        expectInsideTheLimits (s.text ("adjusted"), context);
        EXPECT_EQ (s.text ("size"), s.text ("adjusted")) << context;
        EXPECT_EQ (s.text ("editor"), s.text ("adjusted")) << context;
        // The host sets the adjusted size, which the editor takes exactly.
        EXPECT_EQ (s.text ("set"), "true") << context;
    }
    EXPECT_EQ (sizes[0].text ("adjusted"), "600x277");
    EXPECT_EQ (sizes[1].text ("adjusted"), "2000x923");
    EXPECT_EQ (sizes[2].text ("adjusted"), "600x277");
    EXPECT_EQ (sizes[3].text ("adjusted"), "2000x923");

    const auto shots = recordsOf (r.output, "screenshot");
    ASSERT_EQ (shots.size(), 3u);
    expectPicture (shots[0], "1200x554");
    expectPicture (shots[1], "600x277");
    expectPicture (shots[2], "2000x923");
}

TEST_P (GuiThroughHost, DraggingTheCornerAsksTheHostAndARefusalKeepsTheSize)
{
    for (const char* hostLoop : { "yes", "no" })
    {
        const auto accepted = gui ({ "--host-loop", hostLoop, "--drag", "-300,-100" });
        expectCleanRun (accepted);
        const auto requests = recordsOf (accepted.output, "gui-request-resize");
        ASSERT_FALSE (requests.empty()) << accepted.output;
        for (const auto& q : requests)
        {
            EXPECT_EQ (q.text ("accepted"), "true");
            expectInsideTheLimits (q.text ("size"), "request while dragging");
        }
        const auto dragged = recordsOf (accepted.output, "gui-drag");
        ASSERT_EQ (dragged.size(), 1u);
        EXPECT_EQ (dragged[0].text ("size"), requests.back().text ("size"));
        EXPECT_EQ (dragged[0].text ("window"), dragged[0].text ("size"));
        EXPECT_EQ (dragged[0].text ("editor"), dragged[0].text ("size"));
        const auto opened = recordsOf (accepted.output, "gui-opened");
        ASSERT_EQ (opened.size(), 1u);
        EXPECT_LT (parseSize (dragged[0].text ("size")).width, parseSize (opened[0].text ("size")).width);

        // An editor that keeps its last size opens at the dragged one now.
        const auto refused = gui ({ "--host-loop", hostLoop, "--resize-requests", "refuse", "--drag", "-300,-100" });
        expectCleanRun (refused);
        ASSERT_FALSE (recordsOf (refused.output, "gui-request-resize").empty()) << refused.output;
        const auto reopened = recordsOf (refused.output, "gui-opened");
        const auto kept = recordsOf (refused.output, "gui-drag");
        ASSERT_EQ (reopened.size(), 1u);
        ASSERT_EQ (kept.size(), 1u);
        EXPECT_EQ (kept[0].text ("size"), reopened[0].text ("size"));
        EXPECT_EQ (kept[0].text ("editor"), reopened[0].text ("size"));
        EXPECT_EQ (kept[0].text ("window"), reopened[0].text ("size"));
    }
}

TEST_P (GuiThroughHost, OpensAndClosesThreeTimesInOneInstanceAndInTwo)
{
    // Under the sanitizers the host is instrumented too: a leak fails the run.
    for (const char* hostLoop : { "yes", "no" })
        for (const char* instances : { "1", "2" })
        {
            const auto r = gui ({ "--host-loop", hostLoop, "--opens", "3", "--instances", instances, "--seconds", "0.3" });
            expectCleanRun (r);
            const auto opened = recordsOf (r.output, "gui-opened");
            ASSERT_EQ (opened.size(), 3u * std::stoul (instances)) << r.output;
            for (const auto& o : opened)
            {
                EXPECT_EQ (o.text ("children"), "1") << r.output;
                EXPECT_EQ (o.text ("editor"), "1200x554") << r.output;
                EXPECT_EQ (o.text ("editor-viewable"), "true") << r.output;
            }
            EXPECT_EQ (recordsOf (r.output, "gui-closed").size(), opened.size());
        }
}

TEST_P (GuiThroughHost, EverySizeTheIndependentHostIsAnsweredItSetsAsItIs)
{
    if (! clapProbeAvailable())
        GTEST_SKIP() << clapProbeMissing();

    // Every width from 600 to 2000 at three heights: adjust_size, set_size with its answer,
    // get_size, and adjust_size again.
    const auto r = runProbeScript ("probe_sizes.py", { GetParam().path() });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (r.output.find ("host misuse"), std::string::npos) << r.output;
    EXPECT_TRUE (recordsOf (r.output, "size").empty()) << r.output;

    const auto sizes = recordsOf (r.output, "sizes");
    ASSERT_EQ (sizes.size(), 1u) << r.output;
    EXPECT_EQ (sizes[0].number ("checked"), 1401.0 * 3);
    EXPECT_EQ (sizes[0].number ("refused"), 0.0);
    EXPECT_EQ (sizes[0].number ("moved"), 0.0);
    EXPECT_EQ (sizes[0].number ("changed"), 0.0);
    EXPECT_EQ (sizes[0].number ("widths"), 1401.0);

    const auto done = recordsOf (r.output, "done");
    ASSERT_EQ (done.size(), 1u) << r.output;
    EXPECT_EQ (done[0].text ("x-errors"), "0");
}

TEST_P (GuiThroughHost, TheIndependentHostEmbedsAndResizesItToo)
{
    if (! clapProbeAvailable())
        GTEST_SKIP() << clapProbeMissing();

    // Ombrex shows the panel colour of the globals file.
    GlobalSettings settings;
    settings.panelColor = 1;
    ASSERT_TRUE (writeGlobalSettings (globalsFileFor (juce::File (presetsFolder())), settings));
    char plainColour[8];
    std::snprintf (plainColour, sizeof plainColour, "%06x",
                   unsigned (GetParam().fill.value_or (panelColour (1).getARGB() & 0xffffff)));

    const auto png = folder + "/probe.png";
    const auto r = runProbeScript ("probe_gui.py", { GetParam().path(), png });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (r.output.find ("host misuse"), std::string::npos) << r.output;

    const auto opened = recordsOf (r.output, "opened");
    ASSERT_EQ (opened.size(), 1u) << r.output;
    EXPECT_EQ (opened[0].text ("size"), "1200x554");
    EXPECT_EQ (opened[0].text ("can-resize"), "True");
    EXPECT_EQ (opened[0].text ("keep-ratio"), "True");
    EXPECT_EQ (opened[0].text ("ratio"), "2166847:1000000");
    EXPECT_EQ (opened[0].text ("children"), "1");
    EXPECT_EQ (opened[0].text ("child"), "1200x554");
    if (const auto fill = GetParam().fill)
    {
        char colour[8];
        std::snprintf (colour, sizeof colour, "%06x", unsigned (*fill));
        EXPECT_EQ (opened[0].text ("centre"), colour);
    }

    const auto adjusted = recordsOf (r.output, "adjusted");
    ASSERT_EQ (adjusted.size(), 7u) << r.output;
    for (const auto& a : adjusted)
    {
        const auto context = "asked for " + a.text ("request");
        expectInsideTheLimits (a.text ("result"), context);
        EXPECT_EQ (a.text ("size"), a.text ("result")) << context;
        EXPECT_EQ (a.text ("child"), a.text ("result")) << context;
        if (a.has ("plain"))
        {
            EXPECT_EQ (a.text ("plain"), plainColour) << context;
        }
    }
    EXPECT_EQ (std::count_if (adjusted.begin(), adjusted.end(), [] (const Record& a) { return a.has ("plain"); }), 3);

    const auto cycles = recordsOf (r.output, "cycle");
    ASSERT_EQ (cycles.size(), 3u) << r.output;
    for (const auto& c : cycles)
        EXPECT_EQ (c.text ("children"), "1200x554,1200x554") << r.output;

    const auto done = recordsOf (r.output, "done");
    ASSERT_EQ (done.size(), 1u) << r.output;
    EXPECT_EQ (done[0].text ("x-errors"), "0");
}

//==============================================================================
// Ombrex's own panel in the pictures the test host takes.
namespace
{
class OmbrexPanelThroughHost : public testing::Test
{
protected:
    void SetUp() override
    {
        const auto& server = privateXServer();
        if (! server)
            GTEST_SKIP() << "needs an X server for real windows: " << server.problem;
        if (atDefaults)
            startAtDefaults();
        else
            installFactoryContent();
        folder = makeTempFolder ("panel");
    }

    /** Whether new instances start at the parameters' defaults ("User/Default.vlpreset"
        removed) or at that preset. */
    bool atDefaults = true;

    /** The globals file every new instance reads, with this panel colour. */
    static void setPanelColour (int index)
    {
        GlobalSettings settings;
        settings.panelColor = index;
        ASSERT_TRUE (writeGlobalSettings (globalsFileFor (juce::File (presetsFolder())), settings));
    }

    /** A picture the host wrote, and the colour at a place in layout units. */
    struct Picture
    {
        juce::Image image;

        float unit() const { return (float) image.getWidth() * 0.01f; }
        juce::Colour at (float x, float y) const { return image.getPixelAt ((int) (x * unit()), (int) (y * unit())); }
    };

    static Picture load (const std::string& path)
    {
        return { juce::ImageFileFormat::loadFrom (juce::File (path)) };
    }

    /** The path of a picture left in the build folder for people to look at (CI keeps them). */
    static std::string shot (const juce::String& name)
    {
        const auto shots = juce::File (OMBREX_SCREENSHOT_DIR);
        shots.createDirectory();
        return shots.getChildFile (name).getFullPathName().toStdString();
    }

    std::string folder;
};

// Clear of every control and text on the panel.
constexpr float plainX = 37.0f, plainY = 20.0f;

// The browser reveals the current preset when it opens: here "User/Default.vlpreset".
class BrowserThroughHost : public OmbrexPanelThroughHost
{
protected:
    BrowserThroughHost() { atDefaults = false; }
};
} // namespace

TEST_F (OmbrexPanelThroughHost, PicturesAtThreeSizesShowThePanelColourOfTheGlobalsFile)
{
    setPanelColour (2);
    const auto r = runHost ({ "gui", ombrexPath(), "--png", folder + "/1200.png", "--size", "600x277", "--png",
                              folder + "/600.png", "--size", "2000x923", "--png", folder + "/2000.png" });
    expectCleanRun (r);

    for (const auto& [name, width, height] :
         { std::tuple { "1200", 1200, 554 }, { "600", 600, 277 }, { "2000", 2000, 923 } })
    {
        const auto picture = load (folder + "/" + name + ".png");
        ASSERT_EQ (picture.image.getBounds(), juce::Rectangle<int> (0, 0, width, height)) << name;
        EXPECT_EQ (picture.at (plainX, plainY).getARGB(), panelColour (2).getARGB()) << name;
        EXPECT_EQ (picture.at (50.0f, 16.0f).getARGB(), panelColour (2).getARGB()) << name;
    }
}

TEST_F (OmbrexPanelThroughHost, TheFivePanelColoursAt1200)
{
    for (int index = 0; index < numPanelColours; ++index)
    {
        setPanelColour (index);
        const auto name = juce::String (index) + "-" + juce::String (panelColourName (index)).toLowerCase();
        const auto path = shot ("panel-" + name + ".png");
        const auto r = runHost ({ "gui", ombrexPath(), "--png", path });
        expectCleanRun (r);

        const auto picture = load (path);
        ASSERT_EQ (picture.image.getBounds(), juce::Rectangle<int> (0, 0, 1200, 554)) << name;
        const auto plain = picture.at (plainX, plainY);
        if (isOnoSendai (index))
        {
            // Weathered: near the light panel colour, darker at the edges.
            EXPECT_TRUE (near (plain, panelColour (index), 24)) << plain.toDisplayString (false);
            EXPECT_LT (picture.at (0.3f, 16.0f).getBrightness(), panelColour (index).getBrightness() - 0.01f);
        }
        else
        {
            EXPECT_EQ (plain.getARGB(), panelColour (index).getARGB()) << name;
        }
    }
}

TEST_F (OmbrexPanelThroughHost, TheMtsLampLightsWithTheStandInTuningMaster)
{
    const auto lamp = [this] (bool withMaster)
    {
        const auto png = folder + (withMaster ? "/master.png" : "/none.png");
        const auto host = shellQuote (hostPath()) + " gui " + shellQuote (ombrexPath()) + " --png " + shellQuote (png);
        const auto r = runCommand (withMaster ? "OMBREX_TEST_MTS_LIBRARY=" + shellQuote (OMBREX_FAKE_MTS_MASTER) + " " + host
                                              : host);
        EXPECT_EQ (r.exitCode, 0) << r.output;
        return load (png).at (43.85f, 26.9f);
    };

    EXPECT_EQ (lamp (true).getARGB(), indicatorLampColour (true).getARGB());
    EXPECT_TRUE (near (lamp (false), indicatorLampColour (false), 2));
}

TEST (GuiThroughHostDisplay, WithoutADisplayTheHostSaysSo)
{
    if (! std::filesystem::exists (testEditorPath()))
        GTEST_SKIP() << "the test host and its fixtures were not built";
    const auto r = runCommand ("DISPLAY=:7391 " + shellQuote (hostPath()) + " gui " + shellQuote (testEditorPath()));
    EXPECT_EQ (r.exitCode, 1) << r.output;
    EXPECT_NE (r.output.find ("cannot open the X display"), std::string::npos) << r.output;
}
// An X server that no window manager ever ran on knows none of its atoms, and the host makes
// none here either. An X error there would end a host that, unlike ours, installed no handler
// of its own. Each run gets a server of its own, bare from the start.
TEST (GuiThroughHostDisplay, EditorsOpenOnABareXServerWithoutAnXError)
{
    if (! std::filesystem::exists (testEditorPath()))
        GTEST_SKIP() << "the test host and its fixtures were not built";
    const auto xvfbRun = runCommand ("command -v xvfb-run");
    if (xvfbRun.exitCode != 0)
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup.sh installs it)";
    startAtDefaults();

    for (const auto& plugin : { ombrexPath(), testEditorPath() })
        for (const char* hostLoop : { "yes", "no" })
        {
            const auto r = runCommand ("xvfb-run -a -s '-screen 0 2560x1600x24' " + shellQuote (hostPath()) + " gui "
                                       + shellQuote (plugin) + " --desktop-atoms no --opens 2 --seconds 0.3 --host-loop "
                                       + hostLoop);
            expectCleanRun (r);
            const auto done = recordsOf (r.output, "gui-done");
            ASSERT_EQ (done.size(), 1u) << r.output;
            EXPECT_EQ (done[0].text ("x-errors"), "0") << plugin << " host-loop " << hostLoop;
        }
}

TEST_F (OmbrexPanelThroughHost, AboutOpensThePageWhoseGameStartsAndRunsOnTheHostsLoop)
{

    // ABOUT, then the game's CLICK TO START box, then a click beside the game, which a
    // running game ignores; the host's loop turns for a second after each.
    const auto r = runHost ({ "gui", ombrexPath(), "--seconds", "1", "--click", "273,364", "--png", shot ("about.png"),
                              "--click", "354,484", "--png", shot ("about-game.png"), "--click", "1000,450", "--png",
                              folder + "/later.png" });
    expectCleanRun (r);

    const auto about = load (shot ("about.png"));
    EXPECT_EQ (about.at (97.0f, 40.0f).getARGB(), 0xff000000);                 // black beside the texts
    EXPECT_TRUE (near (about.at (67.9f, 27.0f), juce::Colours::black.interpolatedWith (paletteMidGrey(), 0x40 / 255.0f), 3));
    EXPECT_EQ (about.at (93.0f, 1.5f).getARGB(), 0xff000000);                  // no EXIT yet

    const auto game = load (shot ("about-game.png"));
    EXPECT_TRUE (near (game.at (93.0f, 1.5f), juce::Colours::black.interpolatedWith (paletteMidGrey(), 0x66 / 255.0f), 3));
    EXPECT_EQ (game.at (67.9f, 27.0f).getARGB(), 0xff000000);                  // the links gone

    // The page stayed open and the game went on: its radar's sweep has turned.
    const auto later = load (folder + "/later.png");
    EXPECT_TRUE (near (later.at (93.0f, 1.5f), juce::Colours::black.interpolatedWith (paletteMidGrey(), 0x66 / 255.0f), 3));
    int changed = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 280; x < 430; ++x)
            changed += game.image.getPixelAt (x, y) != later.image.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, 20);
}

TEST_F (OmbrexPanelThroughHost, SettingsAndExtrasSlideInThroughTheirButtonsAndCloseAgain)
{
    setPanelColour (0);

    // At 1200 x 554 a layout unit is 12 pixels: SETTINGS and EXTRAS are centred at (30.15,
    // 30.35) and (68.45, 30.35) units; in the Settings view the MPE switch at (31.4, 6.4),
    // SAVE and CLOSE at (83.4, 42.7) and (94.3, 42.7); in the Extras view its CLOSE again.
    const auto r = runHost ({ "gui", ombrexPath(), "--png", folder + "/panel.png", "--click", "362,364", "--png",
                              shot ("settings.png"), "--click", "376,76", "--click", "1039,512", "--click", "1131,512",
                              "--png", folder + "/closed.png", "--click", "821,364", "--png", shot ("extras.png"),
                              "--click", "1131,512", "--png", folder + "/closed-again.png" });
    expectCleanRun (r);

    const auto panel = load (folder + "/panel.png");
    const auto differingFromThePanel = [&panel] (const Picture& picture)
    {
        int differing = 0;
        for (int y = 0; y < 330; ++y) // above the keyboard, whose keys may light
            for (int x = 0; x < 1200; ++x)
                differing += picture.image.getPixelAt (x, y) != panel.image.getPixelAt (x, y) ? 1 : 0;
        return (double) differing / (1200.0 * 330.0);
    };

    const auto settings = load (shot ("settings.png"));
    EXPECT_GT (differingFromThePanel (settings), 0.1);
    EXPECT_TRUE (near (settings.at (17.05f, 20.0f), paletteOffWhite(), 3)); // the divider
    EXPECT_EQ (settings.at (60.0f, 20.0f).getARGB(), panelColour (0).getARGB());

    const auto extras = load (shot ("extras.png"));
    EXPECT_GT (differingFromThePanel (extras), 0.1);
    EXPECT_TRUE (near (extras.at (7.05f, 7.9f), paletteDark(), 3));        // the voice-mode switch
    EXPECT_TRUE (near (extras.at (92.0f, 42.0f), paletteBlue(), 3));       // the CLOSE cap

    for (const auto* closed : { "/closed.png", "/closed-again.png" })
        EXPECT_LT (differingFromThePanel (load (folder + closed)), 0.01) << closed;

    // The MPE switch changed this instance's settings and SAVE wrote them for new ones.
    GlobalSettings saved;
    ASSERT_TRUE (readGlobalSettings (globalsFileFor (juce::File (presetsFolder())), saved));
    EXPECT_TRUE (saved.mpeMode);
}

namespace
{
/** The share of the pixels of an area in which two pictures of one size differ. */
double differingShare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int differing = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return (double) differing / (double) (area.getWidth() * area.getHeight());
}

std::string point (float x, float y) { return std::to_string ((int) x) + "," + std::to_string ((int) y); }
} // namespace

TEST_F (OmbrexPanelThroughHost, EachViewCoversTheEditorAtTheSizesTheHostSetsAndItsCloseClosesIt)
{
    setPanelColour (0);

    // Opened at 1200 x 554 by its button; then the host sets 600 x 277 and closes it there, or
    // sets 600 x 277 and then 2000 x 923 and closes it there, by the view's CLOSE (at its
    // centre, 5.7 units from the right and 3.5 from the bottom) or the About page's click
    // (at 90 x 45 units, beside its texts).
    const struct
    {
        const char* name;
        const char* open; // the button's centre at 1200 x 554
        bool byClose;
    } views[] { { "settings", "362,364", true }, { "extras", "821,364", true }, { "about", "273,364", false } };

    for (const auto& view : views)
    {
        SCOPED_TRACE (view.name);
        const auto close = [&] (float w, float h)
        {
            const auto u = 0.01f * w;
            return view.byClose ? point (w - 5.7f * u, h - 3.5f * u) : point (90.0f * u, 45.0f * u);
        };
        const auto file = [&] (const char* what) { return folder + "/" + view.name + "-" + what + ".png"; };
        const auto r = runHost ({ "gui", ombrexPath(), "--seconds", "0.4",
                                  "--size", "600x277", "--png", file ("panel-600"),
                                  "--size", "2000x923", "--png", file ("panel-2000"),
                                  "--size", "1200x554", "--click", view.open, "--size", "600x277",
                                  "--png", shot (juce::String (view.name) + "-at-600.png"),
                                  "--click", close (600, 277), "--png", file ("closed-600"),
                                  "--size", "1200x554", "--click", view.open, "--size", "600x277", "--size", "2000x923",
                                  "--png", shot (juce::String (view.name) + "-at-2000.png"),
                                  "--click", close (2000, 923), "--png", file ("closed-2000") });
        expectCleanRun (r);

        for (const auto& [width, height] : { std::pair { 600, 277 }, { 2000, 923 } })
        {
            SCOPED_TRACE (width);
            const auto panel = load (file (width == 600 ? "panel-600" : "panel-2000")).image;
            const auto open = load (shot (juce::String (view.name) + "-at-" + juce::String (width) + ".png")).image;
            const auto closed = load (file (width == 600 ? "closed-600" : "closed-2000")).image;
            ASSERT_EQ (open.getBounds(), juce::Rectangle<int> (0, 0, width, height));

            // The view is over every part of the panel: its right and bottom strips, where a
            // view left at its opening size would show the panel, differ from the panel.
            const auto u = 0.01f * (float) width;
            const juce::Rectangle<int> rightStrip ((int) (64.0f * u), 0, width - (int) (64.0f * u), height);
            const juce::Rectangle<int> bottomStrip (0, (int) (31.0f * u), width, height - (int) (31.0f * u));
            EXPECT_GT (differingShare (open, panel, rightStrip), 0.2);
            EXPECT_GT (differingShare (open, panel, bottomStrip), 0.2);
            if (view.byClose)
                EXPECT_TRUE (near (open.getPixelAt ((int) ((float) width - 8.5f * u), (int) ((float) height - 4.5f * u)),
                                   paletteBlue(), 3)); // the CLOSE cap, inside the window
            else
                EXPECT_EQ (open.getPixelAt (width - 2, height / 2).getARGB(), 0xff000000);

            // Its own click at the new size closed it: the panel shows again.
            EXPECT_LT (differingShare (closed, panel, closed.getBounds()), 0.01);
        }
    }
}

TEST_F (OmbrexPanelThroughHost, AFaderPressedOnItsCapKeepsItsValueAndItsCapFollowsThePointer)
{
    setPanelColour (0);

    // Sustain, the 16th fader, at its default of 80 %: pressed on its stripe and let go, then
    // dragged up from there by 15 % of its travel, at each width.
    for (const auto& [width, height] : { std::pair { 1200, 554 }, { 600, 277 }, { 2000, 923 } })
    {
        SCOPED_TRACE (width);
        const auto layout = layoutEditor (width, height);
        const auto fader = layout.faders[15];
        const auto travel = FaderPainter::travel ((float) fader.getHeight(), layout.unit);
        const auto stripeAt = [&] (float percent)
        { return (float) fader.getY() + travel.top + (1.0f - percent / 100.0f) * travel.length; };
        const auto x = (float) fader.getCentreX();
        const auto y = std::round (stripeAt (80.0f));
        const auto up = (int) std::lround (0.15f * travel.length);

        const auto size = std::to_string (width) + "x" + std::to_string (height);
        const auto pressed = folder + "/pressed-" + size + ".png",
                   dragged = shot ("fader-dragged-" + juce::String (width) + ".png");
        const auto r = runHost ({ "gui", ombrexPath(), "--size", size, "--values", "all", "--drag-at", point (x, y) + ",0,0",
                                  "--values", "all", "--png", pressed,
                                  "--drag-at", point (x, y) + ",0," + std::to_string (-up),
                                  "--values", "all", "--png", dragged });
        expectCleanRun (r);

        std::vector<double> sustain;
        for (const auto& v : recordsOf (r.output, "value"))
            if (v.text ("name") == "Sustain")
                sustain.push_back (v.number ("value"));
        ASSERT_EQ (sustain.size(), 3u) << r.output;
        EXPECT_EQ (sustain[0], 80.0);
        EXPECT_EQ (sustain[1], 80.0) << "a press on the cap changes nothing";
        EXPECT_NEAR (sustain[2], 80.0 + 100.0 * up / travel.length, 0.01);

        // In the pictures the accent stripe's middle row lies under the pointer.
        const auto stripeMiddle = [&] (const juce::Image& image)
        {
            std::vector<int> rows;
            for (int py = fader.getY(); py < fader.getBottom(); ++py)
                if (near (image.getPixelAt ((int) x, py), paletteOrange(), 8))
                    rows.push_back (py);
            return rows.empty() ? -1.0 : 0.5 * (rows.front() + rows.back());
        };
        EXPECT_NEAR (stripeMiddle (load (pressed).image), y, 1.0);
        EXPECT_NEAR (stripeMiddle (load (dragged).image), y - up, 1.0);
    }
}

TEST_F (BrowserThroughHost, AClickOnThePresetsNameOpensTheBrowserAtTheCurrentPreset)
{
    // The browser's own colours: its background, a button's face at rest, and the selected
    // folder and preset rows (half-transparent highlight and accent over the background).
    const juce::Colour background (0xff171717), buttonFace (0xff111111);
    const auto folderRow = background.overlaidWith (juce::Colour (0xff50d2d7).withAlpha ((juce::uint8) 0x80));
    const auto presetRow = background.overlaidWith (juce::Colour (0xff0094d8).withAlpha (0.5f));

    // The grey panel and the weathered one; the browser stays open while the window resizes.
    for (const int panel : { 0, 4 })
    {
        setPanelColour (panel);
        const auto name = juce::String (panel) + "-" + juce::String (panelColourName (panel)).toLowerCase();
        const auto path = [&] (int width)
        {
            return shot ("browser-" + name + "-" + juce::String (width) + ".png");
        };
        const auto r = runHost ({ "gui", ombrexPath(), "--click", "553,364", "--png", path (1200), "--size", "600x277",
                                  "--png", path (600), "--size", "2000x923", "--png", path (2000) });
        expectCleanRun (r);
        ASSERT_EQ (recordsOf (r.output, "gui-click").size(), 1u) << r.output;

        for (const auto& [width, height] : { std::pair { 1200, 554 }, { 600, 277 }, { 2000, 923 } })
        {
            const auto context = name + " at " + juce::String (width);
            const auto picture = load (path (width));
            ASSERT_EQ (picture.image.getBounds(), juce::Rectangle<int> (0, 0, width, height)) << context;

            // The strip and an empty column place, where the panel would show its weathering.
            EXPECT_EQ (picture.at (9.0f, 40.0f).getARGB(), background.getARGB()) << context;
            EXPECT_EQ (picture.at (0.3f, 16.0f).getARGB(), background.getARGB()) << context;
            EXPECT_EQ (picture.at (90.0f, 30.0f).getARGB(), background.getARGB()) << context;
            EXPECT_EQ (picture.at (2.4f, 3.4f).getARGB(), buttonFace.getARGB()) << context;

            // Revealed, loading nothing: "User" selected in the first column, "Default" in the second.
            EXPECT_TRUE (near (picture.at (36.0f, 4.75f), folderRow, 3))
                << context << " " << picture.at (36.0f, 4.75f).toDisplayString (false);
            EXPECT_TRUE (near (picture.at (50.0f, 2.25f), presetRow, 3))
                << context << " " << picture.at (50.0f, 2.25f).toDisplayString (false);
            EXPECT_EQ (picture.at (36.0f, 7.25f).getARGB(), background.getARGB()) << context;
        }
    }
}

// Save Preset and Delete Preset through the built plug-in, by clicks at 1200 x 554 (unit 12):
// the preset display opens the browser at User/Default, the strip's buttons open the windows.
TEST_F (BrowserThroughHost, SavingUnderARandomNameAndDeletingAfterTheQuestion)
{
    const auto user = juce::File (presetsFolder()).getChildFile ("User");
    const auto presetsIn = [&] { return user.findChildFiles (juce::File::findFiles, false, "*.vlpreset"); };
    ASSERT_EQ (presetsIn().size(), 1);

    // Save Preset (9, 11.1 units), Random Name, Save.
    const auto saving = runHost ({ "gui", ombrexPath(), "--click", "553,364", "--click", "108,133", "--png",
                                   shot ("browser-save-window.png"), "--click", "733,367", "--click", "576,367" });
    expectCleanRun (saving);

    const auto saved = presetsIn();
    ASSERT_EQ (saved.size(), 2) << saving.output;
    const auto made = saved[0].getFileName() == "Default.vlpreset" ? saved[1] : saved[0];
    const auto name = made.getFileNameWithoutExtension();
    EXPECT_EQ (juce::XmlDocument::parse (made)->getStringAttribute ("PresetName"), name);
    EXPECT_TRUE (vl::nameAdjectives.contains (name.upToFirstOccurrenceOf (" ", false, false).toLowerCase())
                 || name.startsWith ("Spanish ") || name.startsWith ("French ")) << name;

    // A new instance starts at User/Default: Delete Preset (9, 14.4 units) asks about it, Do it!.
    const auto deleting = runHost ({ "gui", ombrexPath(), "--click", "553,364", "--click", "108,172", "--png",
                                     shot ("browser-delete-window.png"), "--click", "666,343" });
    expectCleanRun (deleting);
    EXPECT_FALSE (user.getChildFile ("Default.vlpreset").exists());
    EXPECT_TRUE (made.existsAsFile());

    // The dialogs over the dimmed browser (ff171717 under black at 0xbf).
    const auto saveWindow = load (shot ("browser-save-window.png"));
    const auto deleteWindow = load (shot ("browser-delete-window.png"));
    const juce::Colour dimmed (0xff060606);
    for (const auto* picture : { &saveWindow, &deleteWindow })
    {
        ASSERT_EQ (picture->image.getBounds(), juce::Rectangle<int> (0, 0, 1200, 554));
        EXPECT_TRUE (near (picture->image.getPixelAt (1150, 500), dimmed, 2))
            << picture->image.getPixelAt (1150, 500).toDisplayString (false);
        EXPECT_EQ (picture->image.getPixelAt (600, 200).getARGB(), 0xff000000);
    }
}

// At 1200 x 554 (unit 12) the columns' rows are 30 pixels high from y = 12, column k starting at
// x = 228 + 246 k; the save window's Cancel, Save and Random Name sit at y = 367 and x = 444,
// 576 and 733, the delete window's Do it! at (666, 343).
namespace
{
/** Two presets in User/Pads beside User/Default (whose row comes first), named as their files. */
void writePadsPack()
{
    const auto user = juce::File (presetsFolder()).getChildFile ("User");
    const auto document = juce::XmlDocument::parse (user.getChildFile ("Default.vlpreset"));
    ASSERT_NE (document, nullptr);
    ASSERT_TRUE (user.getChildFile ("Pads").createDirectory());

    for (const auto* name : { "P1", "P2" })
    {
        document->setAttribute ("PresetName", name);
        ASSERT_TRUE (document->writeTo (user.getChildFile ("Pads").getChildFile (juce::String (name) + ".vlpreset")));
    }
}

juce::File userFile (const char* path)
{
    return juce::File (presetsFolder()).getChildFile ("User").getChildFile (path);
}

/** The light pixels of the notice the strip shows below its buttons at 1200 x 554. */
template <typename Picture>
int lightPixelsBelowTheButtons (const Picture& picture)
{
    int count = 0;
    for (int y = 354; y < 400; ++y)
        for (int x = 24; x < 192; ++x)
            count += picture.image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
    return count;
}
} // namespace

// Load User/Pads/P2 from the columns, Save Preset, Cancel, reopen: Delete Preset asks about P2
// and deletes it alone.
TEST_F (BrowserThroughHost, DeleteAfterACancelledSaveTakesOnlyThePresetShownSelected)
{
    writePadsPack();
    const auto r = runHost ({ "gui", ombrexPath(), "--click", "553,364", "--click", "514,57", "--click", "760,57",
                              "--click", "108,133", "--click", "444,367", "--click", "553,364", "--click", "108,172",
                              "--png", shot ("browser-delete-after-cancelled-save.png"), "--click", "666,343" });
    expectCleanRun (r);

    EXPECT_FALSE (userFile ("Pads/P2.vlpreset").exists());
    EXPECT_TRUE (userFile ("Pads/P1.vlpreset").existsAsFile());
    EXPECT_TRUE (userFile ("Default.vlpreset").existsAsFile());
}

// Export Folder As Zip of User/Pads, then Export Single Preset of P1 (button at 9, 24.1
// units), through the plug-in's own file dialog code, with a stand-in dialog program that
// answers the folder the test chose: into a folder, both files are the library's bytes; when
// the answer is no folder, nothing is written and the strip says so below the buttons.
TEST_F (BrowserThroughHost, ExportsWriteTheLibrarysBytesOrSaySoInTheStrip)
{
    writePadsPack();
    const juce::File bin (makeTempFolder ("dialog"));
    const auto dialog = bin.getChildFile ("zenity");
    ASSERT_TRUE (dialog.replaceWithText ("#!/bin/sh\necho \"$EXPORT_DIR\"\n", false, false, "\n"));
    ASSERT_TRUE (dialog.setExecutePermission (true));

    const auto exportBoth = [&] (const juce::File& answer, const std::string& picture)
    {
        const auto r = runCommand ("PATH=" + shellQuote (bin.getFullPathName().toStdString()) + ":\"$PATH\" EXPORT_DIR="
                                   + shellQuote (answer.getFullPathName().toStdString()) + " " + shellQuote (hostPath())
                                   + " gui " + shellQuote (ombrexPath())
                                   + " --seconds 1 --click 553,364 --click 514,57 --click 108,289"
                                   + " --click 760,27 --click 108,289 --png " + shellQuote (picture));
        EXPECT_EQ (r.exitCode, 0) << r.output;
    };

    const juce::File chosen (makeTempFolder ("chosen"));
    exportBoth (chosen, folder + "/exported.png");
    ASSERT_EQ (relativeFilesBelow (chosen), juce::StringArray ({ "P1.vlpreset", "Pads.zip" }));
    EXPECT_TRUE (chosen.getChildFile ("P1.vlpreset").hasIdenticalContentTo (userFile ("Pads/P1.vlpreset")));

    juce::ZipFile zip (chosen.getChildFile ("Pads.zip"));
    ASSERT_EQ (zip.getNumEntries(), 2);
    for (const auto* name : { "P1.vlpreset", "P2.vlpreset" })
    {
        std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (zip.getIndexOfFileName (name)));
        ASSERT_NE (entry, nullptr) << name;
        juce::MemoryBlock bytes, original;
        entry->readIntoMemoryBlock (bytes);
        ASSERT_TRUE (userFile ((juce::String ("Pads/") + name).toRawUTF8()).loadFileAsData (original));
        EXPECT_EQ (bytes, original) << name;
    }

    const auto noFolder = chosen.getChildFile ("P1.vlpreset");
    exportBoth (noFolder, folder + "/failed.png");
    EXPECT_EQ (relativeFilesBelow (chosen), juce::StringArray ({ "P1.vlpreset", "Pads.zip" }));

    // The notice's light text below the strip's buttons, only after the failure.
    EXPECT_EQ (lightPixelsBelowTheButtons (load (folder + "/exported.png")), 0);
    EXPECT_GT (lightPixelsBelowTheButtons (load (folder + "/failed.png")), 50);
}

// Keys on the focused editor window: Escape in the save window's name field closes that window
// alone; Random Name, then Return saves one file under it; after the delete window was closed
// with Escape, Return fades the browser out.
TEST_F (BrowserThroughHost, KeysInTheSaveAndDeleteWindows)
{
    const auto user = juce::File (presetsFolder()).getChildFile ("User");
    const auto presetsIn = [&] { return user.findChildFiles (juce::File::findFiles, true, "*.vlpreset"); };
    ASSERT_EQ (presetsIn().size(), 1);
    const juce::Colour browserBackground (0xff171717);

    // A second after each step, so that every fade has ended under load too.
    const auto r = runHost ({ "gui", ombrexPath(), "--seconds", "1", "--click", "553,364", "--click", "108,133",
                              "--key", "Escape", "--png", folder + "/escaped.png", "--click", "108,133", "--click",
                              "733,367", "--key", "Return", "--png", folder + "/saved.png", "--click", "553,364",
                              "--click", "108,172", "--key", "Escape", "--png", folder + "/not-deleting.png", "--key",
                              "Return", "--png", folder + "/returned.png" });
    expectCleanRun (r);

    // Escape left the browser open, without the window's dimming and box.
    const auto escaped = load (folder + "/escaped.png");
    EXPECT_EQ (escaped.image.getPixelAt (1150, 500).getARGB(), browserBackground.getARGB());
    EXPECT_EQ (escaped.image.getPixelAt (600, 200).getARGB(), browserBackground.getARGB());

    // Random Name and Return: one new preset, and the browser faded out to the panel.
    const auto saved = presetsIn();
    ASSERT_EQ (saved.size(), 2) << r.output;
    const auto made = saved[0].getFileName() == "Default.vlpreset" ? saved[1] : saved[0];
    EXPECT_TRUE (vl::nameAdjectives.contains (made.getFileNameWithoutExtension().upToFirstOccurrenceOf (" ", false, false)
                                                  .toLowerCase())
                 || made.getFileName().startsWith ("Spanish ") || made.getFileName().startsWith ("French "))
        << made.getFullPathName();
    EXPECT_EQ (load (folder + "/saved.png").at (plainX, plainY).getARGB(), panelColour (0).getARGB());

    // Escape closed the question; Return then faded the browser out and deleted nothing.
    EXPECT_EQ (load (folder + "/not-deleting.png").image.getPixelAt (1150, 500).getARGB(), browserBackground.getARGB());
    EXPECT_EQ (load (folder + "/returned.png").at (plainX, plainY).getARGB(), panelColour (0).getARGB());
    EXPECT_EQ (presetsIn().size(), 2);
}
// With another instance keeping the favourites' lock, a row's star in the browser (Default's,
// at the right end of its row) and the preset display's star fail: the strip and the display
// say so, the stars stay as the file has them, and nothing is written.
TEST_F (BrowserThroughHost, AStarThatCannotBeSavedSaysSoInTheStripAndTheDisplay)
{
    const auto favorites = juce::File (presetsFolder()).getChildFile ("favorites.xml");
    const vl::ScopedFileLock otherInstance (juce::File (presetsFolder()).getChildFile (".favorites.lock"), 0);
    ASSERT_TRUE (otherInstance.isHeld());

    const auto strip = shot ("browser-star-failed.png"), display = shot ("panel-star-failed.png");
    const auto r = runHost ({ "gui", ombrexPath(), "--seconds", "1", "--click", "553,364", "--click", "681,27",
                              "--png", strip, "--key", "Return", "--click", "675,364", "--png", display });
    expectCleanRun (r);

    EXPECT_FALSE (favorites.exists());
    EXPECT_GT (lightPixelsBelowTheButtons (load (strip)), 50);

    // The display's dark text reaches far further right than the name "Default" would.
    const auto notice = load (display);
    int dark = 0;
    for (int y = 345; y < 382; ++y)
        for (int x = 590; x < 640; ++x)
            dark += notice.image.getPixelAt (x, y).getBrightness() < 0.3f ? 1 : 0;
    EXPECT_GT (dark, 20);
}

// What writes and an import that died left in "User" (a temporary copy of a preset, a
// staging folder of presets) is never indexed, and the next editor's library scan removes
// it; the user's own hidden file stays.
TEST_F (BrowserThroughHost, WhatAWriteOrAnImportThatDiedLeftIsNotIndexedAndTheNextScanRemovesIt)
{
    const auto user = juce::File (presetsFolder()).getChildFile ("User");
    const auto preset = user.getChildFile ("Default.vlpreset");
    ASSERT_TRUE (preset.copyFileTo (user.getChildFile (".Default.vlpreset.0123456789abcdef.tmp")));
    for (const auto* staged : { ".importing/Pack/A.vlpreset", ".importing(2)/B.vlpreset" })
        ASSERT_TRUE (user.getChildFile (staged).create().wasOk() && preset.copyFileTo (user.getChildFile (staged)));
    ASSERT_TRUE (user.getChildFile (".notes").replaceWithText ("the user's"));

    const auto indexed = [] (const CommandResult& run)
    {
        std::set<std::string> files;
        for (const auto& p : recordsOf (run.output, "preset"))
            files.insert (p.text ("file"));
        return files;
    };
    const auto before = runHost ({ "index", ombrexPath() });
    EXPECT_EQ (before.exitCode, 0) << before.output;
    EXPECT_EQ (indexed (before).size(), 101u) << before.output;

    expectCleanRun (runHost ({ "gui", ombrexPath() }));
    EXPECT_EQ (relativeFilesBelow (user), juce::StringArray ({ ".notes", "Default.vlpreset" }));
    EXPECT_EQ (indexed (runHost ({ "index", ombrexPath() })), indexed (before));
}
} // namespace ombrex::test
