/*
 * Runs complete factory content downloads against a loopback HTTP server and checks what they
 * leave in a temporary presets folder. The fixture fills the folder, points the processor at the
 * server and sets the download options; each test serves replies, runs a download the way the
 * browser would, by calling advance() until onFinished is called, and watches the statuses it
 * sends to a real progress panel. A success must merge the package's Factory folder into the
 * presets and rescan the programs. Every failure or cancel must show its reason, remove the
 * downloaded package and the staging folder, leave every file as it was and keep the content
 * flagged missing so it can be tried again.
 */
#include "presets/download/vl_PresetManagerDownload.h"
#include "presets/download/vl_PresetManagerDownloadPanel.h"
#include "tests/core/SilentProcessor.h"
#include "tests/core/presetfiles/ZipFixtures.h"
#include "tests/presets/download/LoopbackHttpServer.h"
#include "tests/support/TempHome.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace
{
using ombrex::test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;
using Framing = Reply::Framing;

// Exposes findProgram so the tests can check that an installed preset was rescanned into the
// program list.
class DownloadingProcessor : public ombrex::test::SilentProcessor
{
public:
    using vl_AudioProcessor::findProgram;
};

juce::String sha256Of (const juce::MemoryBlock& data)
{
    return juce::SHA256 (data).toHexString();
}

/** Every file below a folder with its content: what a failed download must leave as it was. */
std::map<juce::String, juce::String> filesBelow (const juce::File& folder)
{
    // Keyed by path relative to the folder, so two snapshots compare both the file names and their
    // contents.
    std::map<juce::String, juce::String> files;

    for (const auto& path : ombrex::test::relativeFilesBelow (folder))
        files[path] = folder.getChildFile (path).loadFileAsString();

    return files;
}

const juce::MemoryBlock& factoryPackage()
{
    // Built once and kept; it includes a bare Factory/ folder entry and a User preset that an
    // installation must not copy.
    static const auto package = ombrex::test::makeZip ({ { "Factory/", "" },
                                                         { "Factory/BASS/Deep.vlpreset", "new deep" },
                                                         { "Factory/PAD/Fresh.vlpreset", "fresh" },
                                                         { "User/Default.vlpreset", "package default" } });
    return package;
}

/** A package big enough to arrive in many pieces: about 200 KB of packed pseudo-random text. */
const juce::MemoryBlock& bigPackage()
{
    static const auto package = []
    {
        // A fixed seed makes the noise, and so the package's checksum, the same on every run.
        juce::Random random (21);
        // A stream rather than a String: appending to a String measures it first.
        juce::MemoryOutputStream noise;

        // 50000 hex texts of random integers, which pack poorly and so give a large package.
        for (int i = 0; i < 50000; ++i)
            noise << juce::String::toHexString (random.nextInt());

        return ombrex::test::makeZip ({ { "Factory/BASS/Deep.vlpreset", "new deep" },
                                        { "Factory/Noise.txt", noise.toString() } });
    }();
    return package;
}

/** Waits up to a time for a condition, asking it every 2 ms. */
bool eventually (const std::function<bool()>& condition, double timeoutMs = 10000.0)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    // The condition is asked before each sleep and the deadline checked after a false answer, so a
    // condition already true returns at once.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;

        juce::Thread::sleep (2);
    }

    return true;
}

// By default the body is served with a Content-Length header and status 200.
Reply reply (const juce::MemoryBlock& body, Framing framing = Framing::contentLength, int status = 200)
{
    Reply r;
    r.body = body;
    r.framing = framing;
    r.status = status;
    return r;
}

class FactoryContentDownload : public testing::Test
{
public:
    FactoryContentDownload()
    {
        write ("Factory/BASS/Deep.vlpreset", "old deep");
        write ("Factory/FX/Phenomenology.vlpreset", "marker");
        write ("User/Mine.vlpreset", "mine");
        // The scan makes the existing presets known to the processor before any download.
        processor.scanPresetFolder (presets);
        processor.factoryContentMissing = true;
        processor.factoryContentUrl = server.url ("/fact.zip");
        processor.factoryContentSha256 = sha256Of (factoryPackage());
        // The server is plain HTTP on the loopback address, so plain HTTP must be allowed here.
        options.download.allowPlainHttp = true;
        options.download.timeoutMs = 10000;
        // Zero keeps a failure from waiting on the panel before onFinished is called.
        options.failureShownMs = 0;
    }

    void write (const juce::String& path, const juce::String& text) const
    {
        const auto file = presets.getChildFile (path);
        file.create();
        file.replaceWithText (text);
    }

    /** Runs a download the way the browser will: a panel takes its status, and the end is
        awaited by stepping the state machine as its timer would. */
    void runDownload()
    {
        // The download lives only for this call, so each run starts from a new object.
        vl_PresetManagerDownload download (processor, presets, options);
        start (download);
        awaitEnd (download);
    }

    void start (vl_PresetManagerDownload& download)
    {
        // The callbacks are set before start() so that the first status is caught.
        download.onStatus = [this] (const juce::String& text, float progress, bool done)
        {
            panel.updateDownloadStatus (text, progress, done);
            statusTexts.add (panel.getStatusText());
            // Every status must leave the panel's share between 0 and 1, whatever the task
            // reported.
            EXPECT_GE (panel.getProgress(), 0.0f);
            EXPECT_LE (panel.getProgress(), 1.0f);
        };
        download.onFinished = [this] (bool installed) { finishedWith = installed; };
        download.start();
    }

    void awaitEnd (vl_PresetManagerDownload& download)
    {
        // advance() steps the download as the browser's timer would; 30 seconds allows for the
        // large and failing cases.
        ASSERT_TRUE (eventually ([&] { download.advance(); return finishedWith.has_value(); }, 30000.0))
            << "the download never ended";
    }

    void expectNothingLeftBehind (const std::map<juce::String, juce::String>& before)
    {
        EXPECT_EQ (filesBelow (presets), before);
        EXPECT_FALSE (presets.getChildFile ("fact.zip").exists());
        EXPECT_FALSE (vl::factoryStagingFolder (presets).exists());
        // Counting the files below the presets folder's parent catches anything written beside
        // Presets, not only inside it.
        EXPECT_EQ (ombrex::test::relativeFilesBelow (presets.getParentDirectory()).size(), (int) before.size());
        EXPECT_TRUE (processor.factoryContentMissing);
        EXPECT_EQ (finishedWith, std::optional<bool> (false));
    }

    // Declared first so the GUI framework is up for the processor and panel.
    juce::ScopedJuceInitialiser_GUI juceGui;
    juce::File presets { juce::File (juce::String (ombrex::test::makeTempFolder ("download"))).getChildFile ("Presets") };
    DownloadingProcessor processor;
    LoopbackHttpServer server;
    vl_PresetManagerDownload::Options options;
    vl_PresetManagerDownloadPanel panel;
    juce::StringArray statusTexts;
    std::optional<bool> finishedWith;
};

TEST_F (FactoryContentDownload, InstallsTheFactoryFolderOfAPackageSentWithOrWithoutALength)
{
    struct Case
    {
        const char* name;
        Framing framing;
        bool lengthKnown;
    };

    for (const auto& c : { Case { "length", Framing::contentLength, true }, Case { "chunked", Framing::chunked, false } })
    {
        SCOPED_TRACE (c.name);
        server.serve ("/fact.zip", reply (factoryPackage(), c.framing));
        // Each pass puts back the old Deep preset and resets the flag and the records, so the
        // second case starts like the first.
        write ("Factory/BASS/Deep.vlpreset", "old deep");
        processor.factoryContentMissing = true;
        statusTexts.clear();
        finishedWith.reset();

        runDownload();

        EXPECT_EQ (finishedWith, std::optional<bool> (true));
        EXPECT_FALSE (processor.factoryContentMissing);
        EXPECT_EQ (presets.getChildFile ("Factory/BASS/Deep.vlpreset").loadFileAsString(), "new deep");
        EXPECT_EQ (presets.getChildFile ("Factory/PAD/Fresh.vlpreset").loadFileAsString(), "fresh");
        // Phenomenology is not in the package and stays, so Factory is merged into rather than
        // replaced.
        EXPECT_EQ (presets.getChildFile ("Factory/FX/Phenomenology.vlpreset").loadFileAsString(), "marker");
        EXPECT_EQ (presets.getChildFile ("User/Mine.vlpreset").loadFileAsString(), "mine");
        // The package's User preset is not installed; only its Factory folder is.
        EXPECT_FALSE (presets.getChildFile ("User/Default.vlpreset").exists()) << "only the Factory folder is installed";
        EXPECT_FALSE (presets.getChildFile ("fact.zip").exists());
        EXPECT_FALSE (vl::factoryStagingFolder (presets).exists());
        EXPECT_GE (processor.findProgram (presets.getChildFile ("Factory/PAD/Fresh.vlpreset")), 0)
            << "the program list is rescanned";

        ASSERT_GE (statusTexts.size(), 3);
        EXPECT_EQ (statusTexts[0], "CONTACTING SERVER");
        EXPECT_TRUE (statusTexts[1].startsWith ("Downloading  ")) << statusTexts[1];
        // The first status is the contacting text and the last is Unarchiving.
        EXPECT_EQ (statusTexts[statusTexts.size() - 1], "Unarchiving");
        // With a known length the share reaches 100%; a chunked reply has no length, so the share
        // stays 0 as downloadShare gives for an unknown total.
        EXPECT_TRUE (statusTexts.contains (c.lengthKnown ? "Downloading  100%" : "Downloading  0%"))
            << statusTexts.joinIntoString (" | ");
    }
}

TEST_F (FactoryContentDownload, FollowsARedirectOnTheSameServer)
{
    Reply moved;
    moved.status = 302;
    // A path from the root, which the download resolves against the same server.
    moved.location = "/files/fact.zip";
    server.serve ("/fact.zip", moved);
    server.serve ("/files/fact.zip", reply (factoryPackage()));

    runDownload();

    EXPECT_EQ (finishedWith, std::optional<bool> (true));
    EXPECT_EQ (presets.getChildFile ("Factory/PAD/Fresh.vlpreset").loadFileAsString(), "fresh");
    // One request for the redirect and one for the file it points to.
    EXPECT_EQ (server.requestCount(), 2);
}

// Each failure shows its reason on the panel, removes "fact.zip" and the staging folder,
// leaves every file as it was (nothing outside the presets folder either) and keeps the
// missing flag for a retry.
TEST_F (FactoryContentDownload, ReportsEachFailureAndLeavesNothingBehind)
{
    const auto hostile = ombrex::test::makeZip ({ { "Factory/BASS/Fine.vlpreset", "fine" },
                                                  { "../escape.vlpreset", "evil" } });
    const auto noFactory = ombrex::test::makeZip ({ { "User/Other.vlpreset", "other" } });
    juce::MemoryBlock notAZip;
    notAZip.append ("plainly not a zip archive", 25);
    // 4096 zero bytes, beyond the 1000-byte limit the two too-large cases set.
    juce::MemoryBlock large (4096, true);

    struct Case
    {
        const char* name;
        std::function<void (FactoryContentDownload&, const juce::String& path)> arrange;
        const char* reason;
    };

    // Each case arranges one failure on its own path; the first serves nothing there, which the
    // server answers with 404.
    const Case cases[] = {
        { "404", [] (auto&, auto&) {}, "Failed: the server answered 404" },
        { "refused", [] (auto& t, auto& path) {
              // A port on which the loopback connection is refused.
              t.processor.factoryContentUrl = juce::URL ("http://127.0.0.1:"
                                                         + juce::String (ombrex::test::refusingLoopbackPort()) + path); },
          "Failed: the server cannot be reached" },
        { "truncated", [] (auto& t, auto& path) {
              t.server.serve (path, reply (bigPackage(), Framing::truncated));
              // The checksum of the whole package is given, so the cut is reported rather than a
              // mismatch.
              t.processor.factoryContentSha256 = sha256Of (bigPackage()); },
          "Failed: the download was cut short" },
        { "wrong hash", [] (auto& t, auto& path) {
              t.server.serve (path, reply (factoryPackage()));
              t.processor.factoryContentSha256 = juce::String::repeatedString ("ab", 32); },
          "Failed: the package does not match its checksum" },
        { "hostile entry", [&] (auto& t, auto& path) {
              t.server.serve (path, reply (hostile));
              t.processor.factoryContentSha256 = sha256Of (hostile); },
          "Failed: the package cannot be unpacked" },
        { "not a zip", [&] (auto& t, auto& path) {
              t.server.serve (path, reply (notAZip));
              t.processor.factoryContentSha256 = sha256Of (notAZip); },
          "Failed: the package cannot be unpacked" },
        { "no factory folder", [&] (auto& t, auto& path) {
              t.server.serve (path, reply (noFactory));
              t.processor.factoryContentSha256 = sha256Of (noFactory); },
          "Failed: the package holds no factory presets" },
        { "too large", [&] (auto& t, auto& path) {
              t.server.serve (path, reply (large));
              // The announced length of 4096 is already over the limit; the chunked case below
              // announces none.
              t.options.download.maxBytes = 1000; },
          "Failed: the package is too large" },
        { "too large, unannounced", [&] (auto& t, auto& path) {
              t.server.serve (path, reply (large, Framing::chunked));
              t.options.download.maxBytes = 1000; },
          "Failed: the package is too large" },
        { "silent server", [] (auto& t, auto& path) {
              t.server.serve (path, reply ({}, Framing::silent));
              // A server that never answers, with a short timeout so the case ends quickly.
              t.options.download.timeoutMs = 300; },
          "Failed: the server stopped answering" },
        { "plain http in the product", [] (auto& t, auto& path) {
              t.server.serve (path, reply (factoryPackage()));
              // The loopback address is plain HTTP, so this case shows the product rule refusing
              // it.
              t.options.download.allowPlainHttp = false; },
          "Failed: the address is not HTTPS" },
        { "redirect to another scheme", [] (auto& t, auto& path) {
              Reply moved;
              moved.status = 301;
              moved.location = "ftp://127.0.0.1/fact.zip";
              // A redirect to an ftp address is refused by the same scheme rule as the first
              // address.
              t.server.serve (path, moved); },
          "Failed: the address is not HTTPS" },
        { "no checksum", [] (auto& t, auto& path) {
              t.server.serve (path, reply (factoryPackage()));
              t.processor.factoryContentSha256 = {}; },
          "Failed: no checksum is known for the package" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A path of its own per case, spaces and commas turned into dashes: too large, unannounced
        // gives /too-large--unannounced/fact.zip.
        const auto path = "/" + juce::String (c.name).replaceCharacters (" ,", "--") + "/fact.zip";
        processor.factoryContentUrl = server.url (path);
        processor.factoryContentSha256 = sha256Of (factoryPackage());
        // Options are reset and the usual defaults put back before arrange, so a case can change
        // them and no change carries into the next one.
        options = {};
        options.download.allowPlainHttp = true;
        options.failureShownMs = 0;
        statusTexts.clear();
        finishedWith.reset();
        c.arrange (*this, path);
        // Taken after arrange, which changes only the server and options, so the snapshot is of
        // the presets as the download finds them.
        const auto before = filesBelow (presets);

        runDownload();

        EXPECT_EQ (panel.getStatusText(), c.reason);
        expectNothingLeftBehind (before);
    }
}

TEST_F (FactoryContentDownload, ACancelOrTheEndOfTheBrowserStopsADownloadAndLeavesNothingBehind)
{
    // A silent server keeps the download waiting, so it is still running when cancelled.
    server.serve ("/fact.zip", reply ({}, Framing::silent));
    const auto before = filesBelow (presets);

    {
        vl_PresetManagerDownload download (processor, presets, options);
        start (download);

        // Cancel only once the request has reached the server.
        ASSERT_TRUE (eventually ([&] { return server.requestCount() == 1; }));

        download.advance();
        EXPECT_TRUE (download.isRunning());
        download.cancel();
        // A cancel first puts the download into stopping; it ends as failed once its work has
        // stopped.
        EXPECT_EQ (download.getStage(), vl_PresetManagerDownload::Stage::stopping);
        awaitEnd (download);
        EXPECT_EQ (download.getStage(), vl_PresetManagerDownload::Stage::failed);
    }

    EXPECT_EQ (panel.getStatusText(), "Download cancelled");
    expectNothingLeftBehind (before);

    // The fixture's record is cleared so that the check below sees only what the second download
    // reports.
    finishedWith.reset();

    {
        vl_PresetManagerDownload download (processor, presets, options);
        start (download);

        // The download is destroyed while its request is waiting on the silent server.
        ASSERT_TRUE (eventually ([&] { return server.requestCount() == 2; }));
    }

    // Destroying a running download stops it without calling onFinished, and it leaves no files or
    // package behind.
    EXPECT_FALSE (finishedWith.has_value()) << "nothing is told after the browser has gone";
    EXPECT_EQ (filesBelow (presets), before);
    EXPECT_FALSE (presets.getChildFile ("fact.zip").exists());
}

TEST_F (FactoryContentDownload, AFailedDownloadCanBeRetried)
{
    vl_PresetManagerDownload download (processor, presets, options);
    // Nothing is served yet, so the first attempt fails with 404 and keeps the offer.
    start (download);
    awaitEnd (download);
    EXPECT_EQ (panel.getStatusText(), "Failed: the server answered 404");
    ASSERT_TRUE (processor.factoryContentMissing);
    ASSERT_TRUE (vl_PresetManagerDownload::isOffered (processor));

    server.serve ("/fact.zip", reply (factoryPackage()));
    finishedWith.reset();
    // The same download object is started again after a failure and can install.
    download.start();
    awaitEnd (download);

    EXPECT_EQ (finishedWith, std::optional<bool> (true));
    EXPECT_EQ (download.getStage(), vl_PresetManagerDownload::Stage::installed);
    // An installation clears the missing flag, so the download is no longer offered.
    EXPECT_FALSE (vl_PresetManagerDownload::isOffered (processor));
}

TEST_F (FactoryContentDownload, AFailureStaysOnThePanelForItsTimeBeforeTheBrowserIsTold)
{
    options.failureShownMs = 150;
    vl_PresetManagerDownload download (processor, presets, options);
    start (download);

    // The stage turns to failed before onFinished is called; the failure text is shown on the
    // panel meanwhile.
    ASSERT_TRUE (eventually ([&]
                             {
                                 download.advance();
                                 return download.getStage() == vl_PresetManagerDownload::Stage::failed;
                             }));

    const auto failedAt = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (finishedWith.has_value());
    awaitEnd (download);
    // The failure stays shown for its 150 ms before onFinished; 140 leaves room for timer
    // rounding.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - failedAt, 140.0);
    EXPECT_EQ (finishedWith, std::optional<bool> (false));
    EXPECT_EQ (panel.getStatusText(), "Failed: the server answered 404");
}

} // namespace
