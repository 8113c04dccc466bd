// processBlock and host automation must never touch the heap for blocks up to the prepared size.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "AllocationCounter.h"
#include "AudioTestUtils.h"
#include "PluginProcessor.h"
#include "TestHelpers.h"

namespace
{
struct Case
{
    double sampleRate;
    int numChannels;
    int numInputs; // fewer than numChannels: a mono input into the stereo path
};

void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.sampleRate << " Hz, " << c.numInputs << " in, " << c.numChannels << " out";
}

class ProcessBlockAllocation : public ::testing::TestWithParam<Case>
{
protected:
    tw::test::IsolatedHome home;
};
} // namespace

TEST_P (ProcessBlockAllocation, ProcessingAndAutomationAllocateNothing)
{
    constexpr int maxBlock = 512;
    const auto sampleRate = GetParam().sampleRate;
    const auto numChannels = GetParam().numChannels;

    PluginProcessor processor;
    ASSERT_TRUE (
        processor.setBusesLayout (tw::test::layoutOf (juce::AudioChannelSet::canonicalChannelSet (GetParam().numInputs),
                                                      juce::AudioChannelSet::canonicalChannelSet (numChannels))));
    processor.prepareToPlay (sampleRate, maxBlock);

    // Worst case for the chain: both choruses, most phaser stages, feedback everywhere.
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> buffer (numChannels, maxBlock);
    juce::MidiBuffer midi;
    std::size_t allocations = 0, releases = 0;
    const int blockSizes[] = { maxBlock, 1, 64, 333, maxBlock - 1 };

    // The host's audio thread: automation moves every parameter between blocks.
    std::thread audioThread (
        [&]
        {
            juce::Random random (42);
            const tw::test::ScopedAllocationCounter counter;
            for (int round = 0; round < 40; ++round)
                for (auto blockSize : blockSizes)
                {
                    for (auto* p : processor.getParameters())
                        p->setValueNotifyingHost (random.nextFloat());

                    juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), numChannels, 0, blockSize);
                    for (int ch = 0; ch < numChannels; ++ch)
                        for (int i = 0; i < blockSize; ++i)
                            view.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

                    processor.processBlock (view, midi);
                    processor.processBlockBypassed (view, midi); // the one-time reset too
                    processor.processBlock (view, midi);
                }
            allocations = counter.allocations();
            releases = counter.releases();
        });
    audioThread.join();

    EXPECT_EQ (allocations, 0u);
    // Handing memory back can take the allocator's locks as well.
    EXPECT_EQ (releases, 0u);
}

INSTANTIATE_TEST_SUITE_P (RatesAndLayouts, ProcessBlockAllocation,
                          ::testing::Values (Case { 44100.0, 2, 2 }, Case { 48000.0, 2, 2 }, Case { 96000.0, 2, 2 },
                                             Case { 44100.0, 1, 1 }, Case { 48000.0, 1, 1 }, Case { 96000.0, 1, 1 },
                                             Case { 44100.0, 2, 1 }, Case { 96000.0, 2, 1 }),
                          [] (const auto& testInfo)
                          {
                              const auto& c = testInfo.param;
                              return std::to_string (static_cast<int> (c.sampleRate)) + "Hz_" +
                                     (c.numInputs < c.numChannels ? "monoToStereo"
                                                                  : (c.numChannels == 1 ? "mono" : "stereo"));
                          });

// Guards the guard: every route to the heap is counted, once, on the counting thread alone.
namespace
{
// A pointer stored here has escaped, so the compiler cannot drop the allocation that made it.
void* volatile escaped = nullptr;

void* escape (void* p) noexcept
{
    escaped = p;
    return escaped;
}

struct alignas (64) OverAligned
{
    unsigned char bytes[64];
};

struct HeapRoute
{
    const char* name;
    void (*run)();
    std::size_t allocations, releases;
};

void PrintTo (const HeapRoute& route, std::ostream* os)
{
    *os << route.name;
}

void posixMemalignAndFree()
{
    void* p = nullptr;
    if (posix_memalign (&p, 64, 128) == 0)
        std::free (escape (p));
}

const HeapRoute heapRoutes[] = {
    { "nothing", [] { escape (nullptr); }, 0, 0 },
    { "new", [] { delete static_cast<int*> (escape (new int (1))); }, 1, 1 },
    { "newArray", [] { delete[] static_cast<char*> (escape (new char[64])); }, 1, 1 },
    { "nothrowNew", [] { delete static_cast<int*> (escape (new (std::nothrow) int (1))); }, 1, 1 },
    { "alignedNew", [] { delete static_cast<OverAligned*> (escape (new OverAligned)); }, 1, 1 },
    { "malloc", [] { std::free (escape (std::malloc (32))); }, 1, 1 },
    { "calloc", [] { std::free (escape (std::calloc (4, 8))); }, 1, 1 },
    { "realloc", [] { std::free (escape (std::realloc (escape (std::malloc (8)), 4096))); }, 2, 1 },
    { "alignedAlloc", [] { std::free (escape (std::aligned_alloc (64, 128))); }, 1, 1 },
    { "posixMemalign", posixMemalignAndFree, 1, 1 },
    { "freeOfNull", [] { std::free (escape (nullptr)); }, 0, 0 },
    // JUCE's containers: HeapBlock and AudioBuffer take malloc, a growing Array reallocs.
    { "juceHeapBlock", [] { escape (juce::HeapBlock<float> (256).get()); }, 1, 1 },
    { "juceAudioBuffer", [] { escape (juce::AudioBuffer<float> (2, 512).getWritePointer (0)); }, 1, 1 },
    { "juceArrayGrowing",
      []
      {
          juce::Array<int> values;
          values.ensureStorageAllocated (8);
          values.ensureStorageAllocated (1000);
          escape (values.getRawDataPointer());
      },
      2, 1 },
    // MemoryBlock's own code lives in JUCE's static library, not in this file: calloc, then realloc.
    { "juceMemoryBlockGrowing",
      []
      {
          juce::MemoryBlock block (16, true);
          block.setSize (4096);
          escape (block.getData());
      },
      2, 1 },
    // The string's text comes from operator new[] inside JUCE's library code.
    { "juceString",
      [] { escape (std::make_unique<juce::String> ("not a small string, so it lives on the heap").get()); }, 2, 2 },
};

class AllocationCounter : public ::testing::TestWithParam<HeapRoute>
{
};
} // namespace

TEST_P (AllocationCounter, CountsEachRouteOnceOnTheCountingThread)
{
    const auto& route = GetParam();
    std::size_t allocations = 0, releases = 0;
    {
        const tw::test::ScopedAllocationCounter counter;
        route.run();
        allocations = counter.allocations();
        releases = counter.releases();
    }
    EXPECT_EQ (allocations, route.allocations);
    EXPECT_EQ (releases, route.releases);
}

TEST_P (AllocationCounter, LeavesAnotherThreadsAllocationsToThatThread)
{
    const auto& route = GetParam();
    std::atomic<int> step { 0 };
    std::size_t workerAllocations = 0, workerReleases = 0;

    // The worker counts the route for itself while this thread counts too and waits.
    std::thread worker (
        [&]
        {
            while (step.load() != 1)
                std::this_thread::yield();
            {
                const tw::test::ScopedAllocationCounter counter;
                route.run();
                workerAllocations = counter.allocations();
                workerReleases = counter.releases();
            }
            step = 2;
        });

    std::size_t allocationsHere = 0, releasesHere = 0;
    {
        const tw::test::ScopedAllocationCounter counter;
        step = 1;
        while (step.load() != 2)
            std::this_thread::yield();
        allocationsHere = counter.allocations();
        releasesHere = counter.releases();
    }
    worker.join();

    EXPECT_EQ (workerAllocations, route.allocations);
    EXPECT_EQ (workerReleases, route.releases);
    EXPECT_EQ (allocationsHere, 0u);
    EXPECT_EQ (releasesHere, 0u);
}

INSTANTIATE_TEST_SUITE_P (HeapRoutes, AllocationCounter, ::testing::ValuesIn (heapRoutes),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
