/*
 * Tests readWholeStream and writeWholeStream against CLAP stream structs built in place. Source
 * hands out at most step bytes per read, so a reader has to keep calling until the stream is
 * exhausted. The write test uses streams that answer a fixed count whatever they are given.
 */
#include "platform/clap/StateStreams.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A stream over a string that moves at most `step` bytes per call.
struct Source
{
    std::string bytes;
    size_t step;
    size_t position = 0;
    // The stream's ctx is the Source itself, so the captureless lambda finds its state through
    // s->ctx. A copy of a Source would still point at the original.
    clap_istream_t stream { this, [] (const clap_istream_t* s, void* data, uint64_t size) -> int64_t
                            {
                                auto& self = *static_cast<Source*> (s->ctx);
                                // Takes the least of what was asked for, the step, and what
                                // remains. Once everything has been read this is 0.
                                const auto n = std::min<size_t> ({ (size_t) size, self.step,
                                                                   self.bytes.size() - self.position });
                                std::memcpy (data, self.bytes.data() + self.position, n);
                                self.position += n;
                                return (int64_t) n;
                            } };
};
} // namespace

TEST (StateStreams, ReadingLoopsToTheEndWithinTheCap)
{
    const std::string text (10000, 'q');

    // Steps of 1 and 7 force many reads, and 7 leaves a short last one (10000 = 7 * 1428 + 4). A
    // step of 100000 delivers everything in one call.
    for (const size_t step : { (size_t) 1, (size_t) 7, (size_t) 100000 })
    {
        Source source { text, step };
        juce::MemoryBlock data;
        ASSERT_TRUE (vl::clap::readWholeStream (source.stream, data, 10000)) << step;
        EXPECT_EQ (data.toString().toStdString(), text);
    }

    Source tooLong { text, 4096 };
    juce::MemoryBlock data;
    // 10000 bytes against a cap of 9999 must fail.
    EXPECT_FALSE (vl::clap::readWholeStream (tooLong.stream, data, 9999));
}

TEST (StateStreams, WritingStopsOnAStreamThatTakesNothingOrTooMuch)
{
    // An answer of 0 takes nothing, -1 is an error, and 1000 claims more than the 3 bytes offered.
    // Each must make the write fail.
    for (const int64_t answer : { (int64_t) 0, (int64_t) -1, (int64_t) 1000 })
    {
        // The answer is stored in ctx itself, an integer cast to a pointer, so the captureless
        // callback can return it.
        clap_ostream_t stream { (void*) (intptr_t) answer, [] (const clap_ostream_t* s, const void*, uint64_t) -> int64_t
                                { return (int64_t) (intptr_t) s->ctx; } };
        EXPECT_FALSE (vl::clap::writeWholeStream (stream, "abc", 3)) << answer;
    }
}
