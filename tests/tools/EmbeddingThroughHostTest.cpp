// The editor's embedding under a C host that is hard on it (tools/embedding): resize requests
// that wait for the host's main thread while that thread saves and loads the state,
// teardowns after the host's own window went, with no X error handler in the host, and X
// error handlers of the host's that chain and trap around two copies of the plug-in, one of
// them unloaded. Each run has an X server of its own; the host fails with a message on a hang.
#include "tests/tools/IntegrationSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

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

    const auto done = recordsOf (output, c.doneRecord);
    ASSERT_EQ (done.size(), 1u) << output;
    if (done[0].has ("requests"))
    {
        // The corner was dragged and the state went round while the host answered.
        EXPECT_GT (done[0].number ("requests"), 0.0) << output;
        EXPECT_GT (done[0].number ("state-rounds"), 0.0) << output;
    }
}

namespace
{
const std::string plugin = " " + shellQuote (ombrexPath());
const std::string resize = "resize" + plugin + " --seconds 3";
const std::string teardown = "teardown" + plugin + " --cycles 4";
} // namespace

INSTANTIATE_TEST_SUITE_P (
    Hosts, EmbeddingThroughHost,
    testing::Values (EmbeddingRun { "ResizeAnsweredLaterOwnThread", resize + " --answer later", "resize-done", 0 },
                     EmbeddingRun { "ResizeAnsweredBySetSizeOwnThread", resize + " --answer set-size", "resize-done", 0 },
                     EmbeddingRun { "ResizeAnsweredLaterHostLoop", resize + " --answer later --host-loop yes", "resize-done", 0 },
                     EmbeddingRun { "ResizeAnsweredBySetSizeHostLoop", resize + " --answer set-size --host-loop yes",
                                    "resize-done", 0 },
                     EmbeddingRun { "ParentGoneOwnThread", teardown + " --case parent-gone", "teardown-done", 0 },
                     EmbeddingRun { "ParentGoneHostLoop", teardown + " --case parent-gone --host-loop yes", "teardown-done", 0 },
                     EmbeddingRun { "EditorOpenOwnThread", teardown + " --case editor-open", "teardown-done", 4 },
                     EmbeddingRun { "EditorOpenHostLoop", teardown + " --case editor-open --host-loop yes", "teardown-done", 4 }),
    [] (const auto& info) { return info.param.name; });

namespace
{
// The orderings of handlers and editors that once looped, spun or jumped into an unloaded
// library, each with the plug-in's own loop and with the host's.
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
        for (const bool hostLoop : { false, true })
            runs.push_back ({ std::string ("XErrors") + c.name + (hostLoop ? "HostLoop" : "OwnThread"),
                              "xerrors" + plugin + " --case " + c.hostCase + (hostLoop ? " --host-loop yes" : ""),
                              "xerrors-done", 0 });
    return runs;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (XErrorHandlers, EmbeddingThroughHost, testing::ValuesIn (xerrorRuns()),
                          [] (const auto& info) { return info.param.name; });
