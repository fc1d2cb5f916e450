/*
 * Tests the rules that sit around a factory content download: the status text and progress share,
 * the listener that keeps a task's reports, the progress panel's painting and place, which
 * addresses and redirects are allowed, when a download is offered, and the checks of the package
 * installer. Most cases are pure functions given inputs and expected outputs. The panel test
 * paints into a snapshot and samples pixels along the bar. The installer tests build zip packages
 * in a temporary folder and check that a refused or stopped installation leaves the Factory folder
 * as it was and removes its staging folder.
 */
#include "core/processor/OmbrexAudioProcessor.h"
#include "presets/download/FactoryContentPackage.h"
#include "presets/download/SecureDownloadTask.h"
#include "presets/download/vl_PresetManagerDownload.h"
#include "presets/download/vl_PresetManagerDownloadListener.h"
#include "presets/download/vl_PresetManagerDownloadPanel.h"
#include "tests/core/SilentProcessor.h"
#include "tests/core/presetfiles/ZipFixtures.h"
#include "tests/support/Snapshot.h"
#include "tests/support/TempHome.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

namespace
{
TEST (DownloadStatus, TextsFollowTheStageAndTheShare)
{
    struct Case
    {
        const char* text;
        float progress;
        bool finished;
        const char* shown;
    };

    // Downloading shows the share as a whole percentage, rounded so 0.996 reads 100%; once
    // finished the text becomes Unarchiving whatever the share; the other texts here are shown as
    // given.
    const Case cases[] = {
        { "Downloading", 0.42f, false, "Downloading  42%" },
        { "Downloading", 0.0f, false, "Downloading  0%" },
        { "Downloading", 0.996f, false, "Downloading  100%" },
        { "Downloading", 0.5f, true, "Unarchiving" },
        { "CONTACTING SERVER", 0.3f, false, "CONTACTING SERVER" },
        { "Failed: the server answered 404", 0.0f, false, "Failed: the server answered 404" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (downloadStatusText (c.text, c.progress, c.finished), c.shown) << c.text << " " << c.progress;

    // The report of 512 bytes of 2048.
    EXPECT_EQ (downloadStatusText ("Downloading", downloadShare (512, 2048), false), "Downloading  25%");
}

TEST (DownloadStatus, TheShareStaysWithinZeroAndOne)
{
    struct Case
    {
        juce::int64 received, total;
        float share;
    };

    // The share is received over total, limited to 0 to 1: an unknown total of -1 or an announced
    // total of 0 give 0, and 4096 of 2048 gives 1.
    const Case cases[] = { { 512, 2048, 0.25f }, { 0, 2048, 0.0f }, { 2048, 2048, 1.0f },
                           { 5000, -1, 0.0f },   // unknown length (chunked)
                           { 10, 0, 0.0f },      // nothing announced
                           { 4096, 2048, 1.0f } };

    for (const auto& c : cases)
        EXPECT_EQ (downloadShare (c.received, c.total), c.share) << c.received << " of " << c.total;
}

TEST (DownloadStatus, TheListenerKeepsWhatTheTaskReported)
{
    vl_PresetManagerDownloadListener listener;
    EXPECT_FALSE (listener.hasStarted());

    // The task pointer is not used here, so a null one is accepted; any progress report marks the
    // download as started.
    listener.progress (nullptr, 512, 2048);
    EXPECT_TRUE (listener.hasStarted());
    EXPECT_EQ (listener.getProgress(), 0.25f);
    EXPECT_EQ (listener.getBytesReceived(), 512);
    EXPECT_FALSE (listener.hasFinished());

    listener.progress (nullptr, 900, -1);
    // A later report without a known length drops the share back to 0 while keeping the download
    // started.
    EXPECT_EQ (listener.getProgress(), 0.0f);

    listener.finished (nullptr, false);
    EXPECT_TRUE (listener.hasFinished());
    // Finishing without success is recorded as finished but not succeeded.
    EXPECT_FALSE (listener.hasSucceeded());
}

juce::Colour pixel (const juce::Image& image, float x, float y)
{
    // Rounds a point given in units to the nearest pixel.
    return image.getPixelAt (juce::roundToInt (x), juce::roundToInt (y));
}

/** Blending rounds differently from juce::Colour::overlaidWith by a few steps. */
void expectNear (juce::Colour actual, juce::Colour expected)
{
    // Allows 8 steps per channel and ignores alpha, so a blended track pixel matches the expected
    // overlay.
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 8) << actual.toString();
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 8) << actual.toString();
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 8) << actual.toString();
}

TEST (DownloadPanel, PaintsTheBarToTheShareOverItsTrack)
{
    juce::ScopedJuceInitialiser_GUI juceGui;
    vl_PresetManagerDownloadPanel panel;
    // At 20 pixels per unit the bar is 4 pixels thick.
    const auto u = 20.0f;   // a bar 4 pixels thick, so that its middle rows are solid
    panel.setUnit (u);
    panel.setBounds (downloadPanelBounds (u).withPosition (0, 0));
    // A new panel starts on the contacting text before any status arrives.
    EXPECT_EQ (panel.getStatusText(), "CONTACTING SERVER");

    panel.updateDownloadStatus ("Downloading", downloadShare (512, 2048), false);
    EXPECT_EQ (panel.getStatusText(), "Downloading  25%");

    const auto image = ombrex::test::snapshotOf (panel, "download-panel");
    const auto accent = panel.colours.accent;
    // The track is the accent at alpha 0x40 laid over the panel colour, as expected from painting
    // it.
    const auto track = panel.colours.panel.overlaidWith (accent.withAlpha ((juce::uint8) 0x40));

    // The bar runs from 5u to 5u + 7.5u on the line y = 10u, the track on to 35u.
    EXPECT_EQ (pixel (image, 5.5f * u, 10.0f * u), accent);
    // The track is 30 units long, from 5u to 35u, so a share of 0.25 fills 7.5 units: 12u lies in
    // the bar and 13u in the track.
    EXPECT_EQ (pixel (image, 12.0f * u, 10.0f * u), accent);
    expectNear (pixel (image, 13.0f * u, 10.0f * u), track);
    expectNear (pixel (image, 34.0f * u, 10.0f * u), track);
    // Two units below the bar's line is plain panel colour.
    EXPECT_EQ (pixel (image, 20.0f * u, 12.0f * u), panel.colours.panel);
    // At 0.05 units, 1 pixel here, the corner lies outside the face, which starts 0.2 units, 4
    // pixels, in.
    EXPECT_EQ (pixel (image, 0.05f * u, 0.05f * u).getAlpha(), 0) << "the face is inset by 0.2 units";
}

TEST (DownloadPanel, SitsWhereTheBrowserPutsIt)
{
    // At a unit of 12 this is 30, 15, 40 and 15 units.
    EXPECT_EQ (downloadPanelBounds (12.0f), juce::Rectangle<int> (360, 180, 480, 180));
    // At 9.0 every figure is three quarters of its value at 12.0, while 6.4 gives exactly half of
    // them rather than 6.4 twelfths.
    EXPECT_EQ (downloadPanelBounds (6.4f), juce::Rectangle<int> (180, 90, 240, 90));
    EXPECT_EQ (downloadPanelBounds (9.0f), juce::Rectangle<int> (270, 135, 360, 135));
}

TEST (DownloadAddress, OnlyHttpsUnlessATestAllowsPlainHttp)
{
    struct Case
    {
        const char* address;
        bool product, test;
    };

    const Case cases[] = {
        { "https://content.velloran.example/fact.zip", true, true },
        { "HTTPS://CONTENT.VELLORAN.EXAMPLE/fact.zip", true, true },
        { "http://127.0.0.1:8080/fact.zip", false, true },
        { "ftp://content.velloran.example/fact.zip", false, false },
        { "file:///etc/passwd", false, false },
        { "https://", false, false },
        { "", false, false },
    };

    for (const auto& c : cases)
    {
        // The second argument allows plain HTTP, which only the loopback address case needs; https
        // passes either way in any case, and ftp, file, a host-less https and an empty address
        // pass neither way.
        EXPECT_EQ (vl::isAllowedDownloadAddress (juce::URL (c.address), false), c.product) << c.address;
        EXPECT_EQ (vl::isAllowedDownloadAddress (juce::URL (c.address), true), c.test) << c.address;
    }
}

TEST (DownloadAddress, RedirectsPointToAbsoluteAddressesOrPathsOnTheSameServer)
{
    // The source carries a port so the tests show that a path redirect keeps the scheme, host and
    // port.
    const juce::URL from ("https://content.velloran.example:8443/packages/fact.zip");

    struct Case
    {
        const char* location;
        const char* target;
    };

    // An absolute location is taken as it is, even with another scheme; a path from the root is
    // resolved against the source after trimming spaces; a protocol-relative, relative or empty
    // location gives an empty address.
    const Case cases[] = {
        { "https://cdn.velloran.example/x/fact.zip", "https://cdn.velloran.example/x/fact.zip" },
        // refused later by the scheme rule
        { "http://cdn.velloran.example/fact.zip", "http://cdn.velloran.example/fact.zip" },
        { "/mirror/fact.zip", "https://content.velloran.example:8443/mirror/fact.zip" },
        { "  /mirror/fact.zip ", "https://content.velloran.example:8443/mirror/fact.zip" },
        { "//elsewhere.example/fact.zip", "" },
        { "fact2.zip", "" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (vl::redirectTarget (from, c.location).toString (false), c.target) << c.location;
}

TEST (DownloadOffer, TheButtonNeedsTheMissingFlagAndAnAddress)
{
    juce::ScopedJuceInitialiser_GUI juceGui;
    ombrex::test::SilentProcessor processor;

    struct Case
    {
        bool missing;
        const char* address;
        bool offered;
    };

    // The download is offered only when the content is flagged missing and an address is set.
    for (const auto& c : { Case { false, "", false }, Case { true, "", false },
                           Case { false, "https://content.velloran.example/fact.zip", false },
                           Case { true, "https://content.velloran.example/fact.zip", true } })
    {
        processor.factoryContentMissing = c.missing;
        processor.factoryContentUrl = juce::URL (c.address);
        EXPECT_EQ (vl_PresetManagerDownload::isOffered (processor), c.offered) << c.missing << " " << c.address;
    }
}

TEST (DownloadOffer, TheProductStartsWithNothingToOffer)
{
    juce::ScopedJuceInitialiser_GUI juceGui;
    OmbrexAudioProcessor processor;

    EXPECT_FALSE (processor.factoryContentMissing);
    // The product's address and checksum come from the build's macros, but nothing is offered
    // until the content is flagged missing.
    EXPECT_EQ (processor.factoryContentUrl.toString (false), OMBREX_FACTORY_CONTENT_URL);
    EXPECT_EQ (processor.factoryContentSha256, OMBREX_FACTORY_CONTENT_SHA256);
    EXPECT_FALSE (vl_PresetManagerDownload::isOffered (processor));
}

TEST (FactoryPackage, ChecksumsAreSha256InHex)
{
    // A checksum text is 64 hexadecimal digits in either case; 62 digits, a non-hex digit or an
    // empty text are refused.
    EXPECT_TRUE (vl::isSha256Text (juce::String::repeatedString ("0a", 32)));
    EXPECT_TRUE (vl::isSha256Text (juce::String::repeatedString ("FF", 32)));
    EXPECT_FALSE (vl::isSha256Text (juce::String::repeatedString ("0a", 31)));
    EXPECT_FALSE (vl::isSha256Text (juce::String::repeatedString ("0g", 32)));
    EXPECT_FALSE (vl::isSha256Text ({}));

    const auto file = juce::File (juce::String (ombrex::test::makeTempFolder ("sha"))).getChildFile ("abc");
    file.replaceWithText ("abc");
    // The well-known SHA-256 test vector for the text abc, in lower-case hex.
    EXPECT_EQ (vl::sha256OfFile (file), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // A file that cannot be read gives an empty text rather than a checksum.
    EXPECT_EQ (vl::sha256OfFile (file.getSiblingFile ("missing")), "");
}

// The destinations are checked before anything moves: a "Factory" that is a link out of the
// presets folder refuses the installation, and neither side changes.
TEST (FactoryPackage, RefusesAFactoryFolderThatLeadsOutOfThePresetsFolder)
{
    const auto root = juce::File (juce::String (ombrex::test::makeTempFolder ("linked")));
    const auto presets = root.getChildFile ("Presets");
    const auto outside = root.getChildFile ("Outside");
    outside.createDirectory();
    presets.createDirectory();
    // Factory is made a symbolic link to a folder outside Presets before the package is installed.
    ASSERT_TRUE (outside.createSymbolicLink (presets.getChildFile ("Factory"), false));

    const auto zip = ombrex::test::makeZip ({ { "Factory/BASS/Deep.vlpreset", "deep" } });
    const auto package = root.getChildFile ("fact.zip");
    package.replaceWithData (zip.getData(), zip.getSize());

    // The checksum matches the package and the stop callback never stops, so the link is the only
    // reason to refuse.
    const auto outcome = vl::installFactoryPackage (package, juce::SHA256 (zip).toHexString(), presets,
                                                    vl::factoryPackageLimits(), [] { return false; });

    EXPECT_EQ (outcome, vl::PackageFailure::cannotInstall);
    // Nothing reaches the linked folder and no staging folder is left.
    EXPECT_TRUE (ombrex::test::relativeFilesBelow (outside).isEmpty());
    EXPECT_FALSE (vl::factoryStagingFolder (presets).exists());
}
} // namespace

// A stop is heard wherever it comes before the first file moves: while the package is hashed,
// entry by entry as it is unpacked and put in the staging folder, or as its files are planned.
// The installation then ends as cancelled with "Factory" untouched and no staging folder.
TEST (FactoryPackage, AStopEndsTheInstallationAtTheNextEntry)
{
    std::vector<std::pair<juce::String, juce::String>> entries;

    // 300 entries of 400 bytes each, enough that every phase asks the stop callback many times.
    for (int i = 0; i < 300; ++i)
        entries.push_back ({ "Factory/BASS/p" + juce::String (i) + ".vlpreset", juce::String::repeatedString ("x", 400) });

    const auto zip = ombrex::test::makeZip (entries);
    const auto root = juce::File (juce::String (ombrex::test::makeTempFolder ("stop")));
    const auto package = root.getChildFile ("fact.zip");
    ASSERT_TRUE (package.replaceWithData (zip.getData(), zip.getSize()));

    // askedBeforeStop is how many times the callback answers no before it starts to answer yes;
    // the counts 0, 1, 100, 450 and 800 place the first yes in the phases named, and 1 << 30 never
    // stops.
    struct Case { const char* when; int askedBeforeStop; vl::PackageFailure outcome; };
    const Case cases[] = {
        { "before anything",        0,       vl::PackageFailure::cancelled },
        { "while hashing",          1,       vl::PackageFailure::cancelled },
        { "while unpacking",        100,     vl::PackageFailure::cancelled },
        { "while placing entries",  450,     vl::PackageFailure::cancelled },
        { "while planning moves",   800,     vl::PackageFailure::cancelled },
        { "never",                  1 << 30, vl::PackageFailure::none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.when);
        const auto presets = root.getChildFile ("Presets");
        presets.deleteRecursively();
        // An existing preset that must survive both a stop and a full installation.
        presets.getChildFile ("Factory/BASS/Old.vlpreset").create();
        int asked = 0;
        int askedAfterStop = 0;

        const auto outcome = vl::installFactoryPackage (package, juce::SHA256 (zip).toHexString(), presets,
                                                        vl::factoryPackageLimits(), [&]
        {
            // Counts every ask and starts to answer yes once askedBeforeStop asks have passed.
            if (asked++ < c.askedBeforeStop)
                return false;

            ++askedAfterStop;
            return true;
        });

        EXPECT_EQ (outcome, c.outcome);
        EXPECT_LE (askedAfterStop, 2);   // heard, then asked once more to tell a stop from a failure
        // A finished installation adds the 300 entries beside Old, 301 files; a stopped one leaves
        // only Old.
        EXPECT_EQ (ombrex::test::relativeFilesBelow (presets.getChildFile ("Factory")).size(),
                   c.outcome == vl::PackageFailure::none ? 301 : 1);
        EXPECT_FALSE (vl::factoryStagingFolder (presets).exists());
    }
}
