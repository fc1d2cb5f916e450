// Rendering and note handling must not touch the heap: a counting global operator new
// catches any allocation made while the flag is set.
#include "engine/Rozoz101.h"
#include "engine/WraithGameAudio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{
// These are atomics because the replaced operator new is global and may be called from any thread
// the program runs.
std::atomic<bool> counting { false };
std::atomic<int> allocations { 0 };

// Counts only while the flag is set. A zero-byte request is rounded up to one byte so it still
// returns a unique pointer, and a failure throws std::bad_alloc, as a throwing operator new must.
void* allocate (std::size_t size)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

/** Counts heap allocations made while it lives. */
struct AllocationCounter
{
    // Zeroes the count before switching counting on; the destructor switches it off, so only
    // allocations inside the counter's scope are counted.
    AllocationCounter()
    {
        allocations = 0;
        counting = true;
    }
    ~AllocationCounter() { counting = false; }
    int count() const { return allocations.load(); }
};
} // namespace

// These replace the global allocation functions for the whole test binary; each delete form frees
// with std::free to match the malloc in allocate.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

// Checks that the replacement is in effect: a 1000-float vector made inside the scope must
// register at least one allocation, so a zero count elsewhere is meaningful.
TEST (Rozoz101Allocation, TheCounterSeesAllocations)
{
    int made = 0;
    {
        AllocationCounter counter;
        std::vector<float> buffer (1000, 1.0f);
        made = counter.count();
        EXPECT_EQ (buffer[999], 1.0f);
    }
    EXPECT_GE (made, 1);
}

TEST (Rozoz101Allocation, NotesRenderingAndParametersAllocateNothing)
{
    // The engine and game objects are created and prepared before counting starts; only what runs
    // inside the counter's scope must stay off the heap.
    auto engine = std::make_unique<vl::Rozoz101>();
    engine->setSampleRate (48000.0f);
    std::vector<float> left (512), right (512);
    auto game = std::make_unique<WraithGameAudio>();
    game->prepareGameAudio (48000.0);

    int made = 0;
    {
        AllocationCounter counter;
        // Runs the note and render path for eight voices and then for one, including the voice
        // count change itself.
        for (int voices : { 8, 1 })
        {
            engine->setVoiceCount (voices);
            engine->setFilterDrive (0.7f);
            engine->setLfoToCutoff (0.4f);
            engine->setLfoShape (2);
            engine->setLfoRate (7.0f);
            engine->setAge (1.0f);
            for (int note = 48; note < 60; ++note)
                engine->noteOn (1, note, 100.0f + float (note) * 10.0f, 0.9f);
            for (int block = 0; block < 20; ++block)
            {
                engine->setNotePressure (1, 55, 0.01f * float (block));
                engine->setNoteBend (1, 56, 0.1f * float (block));
                engine->retuneNote (1, 57, 400.0f + float (block));
                engine->renderBlock (left.data(), right.data(), 512);
            }
            for (int note = 48; note < 60; ++note)
                engine->noteOff (1, note);
            engine->renderBlock (left.data(), right.data(), 512);
            engine->allNotesOff();
        }
        game->active = true;
        game->shotCount += 3;
        game->explosionCount += 2;
        game->renderGameSounds (left.data(), right.data(), 512);
        // The count is read while the counter is still alive, because its destructor stops
        // counting.
        made = counter.count();
    }
    EXPECT_EQ (made, 0);
}
