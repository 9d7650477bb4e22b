#include "products/vornhale/VornhaleDSP.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>
#include <cstdlib>
#include <new>

// Every allocation of this program passes through these replacements, so a test can count what
// happens on the audio path between two points.
namespace
{
std::atomic<long long> allocationCount { 0 };

void* allocate (std::size_t size)
{
    allocationCount.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    allocationCount.fetch_add (1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t> (alignment);
    if (void* p = std::aligned_alloc (align, (size + align - 1) / align * align))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

TEST (VornhaleRealtime, ProcessAllocatesNothingForAnyBlockLengthModeOrLayout)
{
    const int preparedBlockSize = 256;
    VornhaleDSP engine;
    engine.prepare (48000.0, preparedBlockSize);

    // Everything the test itself needs is allocated before counting starts.
    juce::AudioBuffer<float> buffers[] = { juce::AudioBuffer<float> (1, 3 * preparedBlockSize + 5),
                                           juce::AudioBuffer<float> (2, 3 * preparedBlockSize + 5),
                                           juce::AudioBuffer<float> (4, 3 * preparedBlockSize + 5) };
    juce::Random random (3);
    const int lengths[] = { 1, 15, 16, 17, 64, preparedBlockSize - 1, preparedBlockSize, preparedBlockSize + 1,
                            2 * preparedBlockSize + 7, 3 * preparedBlockSize + 5 };

    const long long before = allocationCount.load();

    for (int round = 0; round < 3; ++round)
        for (auto& buffer : buffers)
            for (int length : lengths)
            {
                for (int slot = 0; slot < 5; ++slot)
                    engine.setParameter (slot, random.nextFloat());
                engine.setParameter (5, (float) round);
                engine.setParameter (6, 1.0f);

                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    for (int i = 0; i < length; ++i)
                        buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), length);
                engine.process (view);
            }

    EXPECT_EQ (allocationCount.load() - before, 0);
}

TEST (VornhaleRealtime, TheCounterSeesAllocations)
{
    const long long before = allocationCount.load();
    auto vector = std::make_unique<std::vector<float>> (100);
    EXPECT_GE (allocationCount.load() - before, 2);
}

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
