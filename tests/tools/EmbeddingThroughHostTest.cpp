// The editor's embedding under a C host that is hard on it (tools/embedding): resize requests
// that wait for the host's main thread while that thread saves and loads the state, teardowns
// after the host's own window went or in the middle of a drag by a host that takes seconds to
// answer each request, with no X error handler in the host; a host lock held across every call
// into the plug-in that request_flush and request_callback take too, with the library unloaded
// under it while a request waits, instances created on a held-up thread beside the main
// thread's calls, and a whole session; all with a host that asks for a plug-in's
// extensions only once init has returned. An instance destroyed while a request it made is
// inside the host, whose records the host then frees or poisons; a host that exits with an
// instance and its editor alive, which must end within 5 s. X error handlers of the host's
// that chain and trap around two copies of the plug-in, one of them unloaded. Each run has an X server of its own;
// the host fails with a message on a hang.
#include "tests/tools/IntegrationSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace ombrex::test;

namespace
{
std::string embeddingHostPath()
{
#ifdef OMBREX_EMBEDDING_HOST_PATH
    return OMBREX_EMBEDDING_HOST_PATH;
#else
    return "ombrex-embedding-host-was-not-built";
#endif
}

struct EmbeddingRun
{
    std::string name;
    std::string arguments;
    const char* doneRecord;
    int misuseLines; // "destroy: called while the gui exists", one per cycle of that case
    std::vector<const char*> positive {}; // fields of the done record that must be above 0
};

std::ostream& operator<< (std::ostream& out, const EmbeddingRun& r)
{
    return out << r.name;
}

class EmbeddingThroughHost : public testing::TestWithParam<EmbeddingRun>
{
protected:
    void SetUp() override
    {
        if (! std::filesystem::exists (embeddingHostPath()))
            GTEST_SKIP() << "the embedding host was not built";
        if (runCommand ("command -v xvfb-run").exitCode != 0)
            GTEST_SKIP() << "xvfb-run is not installed (scripts/setup.sh installs it)";
        startAtDefaults();
    }
};

size_t count (const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (auto at = text.find (part); at != std::string::npos; at = text.find (part, at + part.size()))
        ++n;
    return n;
}
} // namespace

TEST_P (EmbeddingThroughHost, EndsCleanlyWithoutAnXErrorOrAHang)
{
    const auto& c = GetParam();
    const auto run = runBounded ("xvfb-run -a -s '-screen 0 2560x1600x24' " + shellQuote (embeddingHostPath()) + " "
                                     + c.arguments,
                                 240.0, 4096);
    const auto& output = run.result.output;
    ASSERT_FALSE (run.timedOut) << output;
    EXPECT_EQ (run.result.exitCode, 0) << output;
    EXPECT_EQ (output.find ("X Error"), std::string::npos) << output;
    EXPECT_EQ (output.find ("hang:"), std::string::npos) << output;
    EXPECT_EQ (count (output, "destroy: called while the gui exists"), (size_t) c.misuseLines) << output;
    EXPECT_EQ (count (output, "ombrex-embedding-host:"), 0u) << output;
    EXPECT_EQ (count (output, "CLAP host misuse"), (size_t) c.misuseLines) << output;

    // What had to happen did: the corner or a fader was dragged, the state went round, the
    // other thread made instances.
    const auto done = recordsOf (output, c.doneRecord);
    ASSERT_EQ (done.size(), 1u) << output;
    for (const char* field : c.positive)
        EXPECT_GT (done[0].number (field), 0.0) << field << "\n" << output;
}

namespace
{
const std::string plugin = " " + shellQuote (ombrexPath());
const std::string resize = "resize" + plugin + " --seconds 3";
const std::string teardown = "teardown" + plugin + " --cycles 4";
const std::string midDrag = "resize" + plugin + " --seconds 1.5 --teardown mid-drag";
const std::string hostLoop = " --host-loop yes";
const std::vector<const char*> dragged { "requests", "state-rounds" };
const std::vector<const char*> locked { "creations", "cycles", "flushes", "callbacks", "values", "clicks", "state-rounds" };
std::vector<const char*> lockedWithARequestWaiting()
{
    auto fields = locked;
    fields.push_back ("request-waited");
    return fields;
}
const std::vector<const char*> session { "flushes", "requests", "state-rounds" };
const std::string afterDestroy = "after-destroy" + plugin + " --cycles 8";
const std::vector<const char*> destroyedInFlight { "cycles", "destroyed-in-flight" };
const std::vector<const char*> flushed { "cycles", "flushes" };
} // namespace

INSTANTIATE_TEST_SUITE_P (
    Hosts, EmbeddingThroughHost,
    testing::Values (EmbeddingRun { "ResizeAnsweredLaterOwnThread", resize + " --answer later", "resize-done", 0, dragged },
                     EmbeddingRun { "ResizeAnsweredBySetSizeOwnThread", resize + " --answer set-size",
                                    "resize-done", 0, dragged },
                     EmbeddingRun { "ResizeAnsweredLaterHostLoop", resize + " --answer later" + hostLoop,
                                    "resize-done", 0, dragged },
                     EmbeddingRun { "ResizeAnsweredBySetSizeHostLoop", resize + " --answer set-size" + hostLoop,
                                    "resize-done", 0, dragged },
                     EmbeddingRun { "TornDownMidDragOwnThread", midDrag + " --request-sleep 1000",
                                    "teardown-mid-drag", 0, { "requests" } },
                     EmbeddingRun { "TornDownMidDragHostLoop", midDrag + " --request-sleep 2000" + hostLoop,
                                    "teardown-mid-drag", 0, { "requests" } },
                     EmbeddingRun { "ParentGoneOwnThread", teardown + " --case parent-gone", "teardown-done", 0 },
                     EmbeddingRun { "ParentGoneHostLoop", teardown + " --case parent-gone" + hostLoop, "teardown-done", 0 },
                     EmbeddingRun { "EditorOpenOwnThread", teardown + " --case editor-open", "teardown-done", 4 },
                     EmbeddingRun { "EditorOpenHostLoop", teardown + " --case editor-open" + hostLoop, "teardown-done", 4 },
                     EmbeddingRun { "HostLockAcrossEveryCallOwnThread", "lock" + plugin + " --seconds 2", "lock-done", 0,
                                    lockedWithARequestWaiting() },
                     EmbeddingRun { "HostLockAcrossEveryCallHostLoop", "lock" + plugin + " --seconds 2" + hostLoop,
                                    "lock-done", 0, locked },
                     EmbeddingRun { "CallsBesideAHeldUpCreatorOwnThread", "stall" + plugin + " --seconds 2", "stall-done", 0,
                                    { "creations", "calls" } },
                     EmbeddingRun { "SessionOwnThread", "session" + plugin, "session-done", 0, session },
                     EmbeddingRun { "SessionHostLoop", "session" + plugin + hostLoop, "session-done", 0, session },
                     EmbeddingRun { "RecordsPoisonedAfterDestroyUnderLockOwnThread",
                                    afterDestroy + " --flush lock --record poison", "after-destroy-done", 0,
                                    destroyedInFlight },
                     EmbeddingRun { "RecordsFreedAfterDestroyUnderLockOwnThread",
                                    afterDestroy + " --flush lock --record free", "after-destroy-done", 0,
                                    destroyedInFlight },
                     EmbeddingRun { "RecordsPoisonedAfterDestroyWithSlowFlushOwnThread",
                                    afterDestroy + " --flush sleep --record poison", "after-destroy-done", 0, { "cycles" } },
                     EmbeddingRun { "RecordsFreedAfterDestroyWithSlowFlushOwnThread",
                                    afterDestroy + " --flush sleep --record free", "after-destroy-done", 0, { "cycles" } },
                     EmbeddingRun { "RecordsPoisonedAfterDestroyHostLoop", afterDestroy + " --record poison" + hostLoop,
                                    "after-destroy-done", 0, flushed },
                     EmbeddingRun { "RecordsFreedAfterDestroyHostLoop", afterDestroy + " --record free" + hostLoop,
                                    "after-destroy-done", 0, flushed },
                     EmbeddingRun { "ExitWithAnInstanceAliveOwnThread", "exit" + plugin, "exit-done", 0, { "flushes" } },
                     EmbeddingRun { "ExitWithAnInstanceAliveHostLoop", "exit" + plugin + hostLoop, "exit-done", 0,
                                    { "flushes" } }),
    [] (const auto& info) { return std::string (info.param.name); });

namespace
{
// Orderings of the host's X error handlers, editors and copies of the library, each with the
// plug-in's own loop and with the host's.
std::vector<EmbeddingRun> xerrorRuns()
{
    const struct
    {
        const char* name;
        const char* hostCase;
    } cases[] = { { "Chaining", "chaining" },
                  { "Trapping", "trapping" },
                  { "TwoCopies", "two-copies" },
                  { "TwoCopiesOneUnloaded", "two-copies-unload" },
                  { "Unload", "unload" } };
    std::vector<EmbeddingRun> runs;
    for (const auto& c : cases)
        for (const bool onHostLoop : { false, true })
            runs.push_back ({ std::string ("XErrors") + c.name + (onHostLoop ? "HostLoop" : "OwnThread"),
                              "xerrors" + plugin + " --case " + c.hostCase + (onHostLoop ? hostLoop : ""),
                              "xerrors-done", 0 });
    return runs;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (XErrorHandlers, EmbeddingThroughHost, testing::ValuesIn (xerrorRuns()),
                          [] (const auto& info) { return info.param.name; });
