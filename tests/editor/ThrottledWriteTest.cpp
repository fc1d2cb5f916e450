/*
 * Tests ThrottledWrite, which writes at once on a first request, then at most once per interval,
 * holds a later request as pending, and writes it on flush, at the interval's end or on
 * destruction. The first test passes a clock lambda so time advances only by hand; the second uses
 * the real clock and runs the message loop.
 */
#include "editor/ThrottledWrite.h"

#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

TEST (ThrottledWrite, WritesAtMostOncePerIntervalAndNeverLosesTheLastRequest)
{
    // Sets up JUCE's GUI and message manager for the test's duration.
    juce::ScopedJuceInitialiser_GUI juce;
    double now = 1000.0;
    int writes = 0;

    {
        ThrottledWrite write (200, [&] { ++writes; }, [&] { return now; });

        write.request(); // the first one at once
        EXPECT_EQ (writes, 1);

        // A drag: a request every 10 ms for 950 ms.
        for (int i = 0; i < 95; ++i)
        {
            now += 10.0;
            write.request();
        }
        // With the first write at 1000 ms, writes at 1200, 1400, 1600 and 1800 add four; the
        // requests after 1800 are held, the last at 1950.
        EXPECT_EQ (writes, 5);
        EXPECT_TRUE (write.isPending());

        write.flush();
        EXPECT_EQ (writes, 6);
        EXPECT_FALSE (write.isPending());

        // The flush happened at 1950, so 2000 lies inside the 200 ms interval and this request
        // waits.
        now += 50.0;
        write.request();
        EXPECT_EQ (writes, 6);
    }

    // The object went with a request waiting: it was written.
    EXPECT_EQ (writes, 7);
}

TEST (ThrottledWrite, AWaitingRequestIsWrittenWhenTheIntervalEnds)
{
    juce::ScopedJuceInitialiser_GUI juce;
    int writes = 0;
    ThrottledWrite write (50, [&] { ++writes; });

    write.request();
    write.request();
    EXPECT_EQ (writes, 1);
    // The second request falls inside the 50 ms interval; runMessageLoopUntil pumps messages until
    // the waiting write runs and reports whether it did.
    EXPECT_TRUE (ombrex::test::runMessageLoopUntil ([&] { return writes == 2; }));
    EXPECT_FALSE (write.isPending());
}
