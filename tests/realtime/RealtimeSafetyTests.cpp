/*
 * Checks that the engine's processing, the plug-in's block calls and the MIDI hand-over neither
 * call operator new nor take a POSIX lock on the thread that runs them. Each of these tests builds
 * what it needs, reads both per-thread counters, runs its workload and expects both differences to
 * be zero. Setup therefore has to come before the first reading, and work done on another thread
 * would not be seen. The last test allocates and locks on purpose, so that a zero elsewhere can't
 * come from counters that were never hooked in.
 */
#include "AllocationCounter.h"
#include "LockCounter.h"
#include "../common/TestSignals.h"

#include "pedal/plugin/PedalPluginProcessor.h"
#include "pedal/standalone/MidiControlQueue.h"
#include "products/vornhale/engine/VornhaleDSP.h"
#include "products/vornhale/VornhaleDefinition.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

using namespace pedal;
using namespace vornhale;

TEST (VornhaleRealtime, ProcessAllocatesNothingAndTakesNoLockForAnyBlockLengthModeOrLayout)
{
    const int preparedBlockSize = 256;
    VornhaleDSP engine;
    engine.prepare (48000.0, preparedBlockSize);

    // Everything the test itself needs is allocated before counting starts.
    juce::AudioBuffer<float> buffers[] = { juce::AudioBuffer<float> (1, 3 * preparedBlockSize + 5),
                                           juce::AudioBuffer<float> (2, 3 * preparedBlockSize + 5),
                                           juce::AudioBuffer<float> (4, 3 * preparedBlockSize + 5) };
    juce::Random random (3);
    // Lengths just around 16 and around the prepared 256, then 519 and 773, well beyond what
    // prepare was told. The buffers above hold 3 * 256 + 5 = 773 samples, so a longer entry here
    // needs larger buffers too.
    const int lengths[] = { 1, 15, 16, 17, 64, preparedBlockSize - 1, preparedBlockSize, preparedBlockSize + 1,
                            2 * preparedBlockSize + 7, 3 * preparedBlockSize + 5 };

    const long long before = allocationCount();
    const long long locksBefore = lockCount();

    for (int round = 0; round < 3; ++round)
        for (auto& buffer : buffers)
            for (int length : lengths)
            {
                // Parameters change inside the counted stretch, so setParameter is held to the
                // same rule as process.
                for (int knob = 0; knob < VornhaleParameter::knobCount; ++knob)
                    engine.setParameter (knob, random.nextFloat());
                // The round doubles as the mode, which takes the values 0, 1 and 2.
                engine.setParameter (VornhaleParameter::mode, (float) round);
                engine.setParameter (VornhaleParameter::active, 1.0f);

                // The view only refers to the buffer's channels, and JUCE keeps so short a channel
                // list inside the object, so making one does not allocate.
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), length);
                fillWithNoise (view, random);
                engine.process (view);
            }

    EXPECT_EQ (allocationCount() - before, 0);
    EXPECT_EQ (lockCount() - locksBefore, 0);
}

// The switched-off path and every switch, by the footswitch or the host's bypass, including
// blocks longer than the host announced.
TEST (VornhaleRealtime, SwitchingAndTheSwitchedOffPathAllocateNothingAndTakeNoLock)
{
    PedalPluginProcessor processor (makeVornhaleDefinition());
    processor.prepareToPlay (48000.0, 256);
    // The parameter is looked up by name before counting starts; the loop then stores straight
    // into its atomic value.
    auto& footswitch = *processor.getParameterState().getRawParameterValue ("active");

    juce::AudioBuffer<float> buffer (2, 1000);
    juce::MidiBuffer midi;
    juce::Random random (8);
    const int lengths[] = { 1, 15, 256, 1000, 64 };

    const long long before = allocationCount();
    const long long locksBefore = lockCount();

    for (int block = 0; block < 400; ++block)
    {
        // The switch flips every 7 blocks and the kind of call every 11, so all four pairings
        // occur: block 0 is on and processed, 7 off and processed, 11 off and bypassed, 14 on and
        // bypassed.
        footswitch = (block / 7) % 2 == 0 ? 1.0f : 0.0f;
        const auto length = lengths[block % 5];
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, length);
        fillWithNoise (view, random);
        if ((block / 11) % 2 == 0)
            processor.processBlock (view, midi);
        else
            processor.processBlockBypassed (view, midi);
    }

    EXPECT_EQ (allocationCount() - before, 0);
    EXPECT_EQ (lockCount() - locksBefore, 0);
}

// The app's MIDI inputs hand their messages on from JACK's process thread: whatever comes in, and
// also when the message thread has stopped taking them.
TEST (VornhaleRealtime, HandingOnMidiAllocatesNothingAndTakesNoLock)
{
    MidiControlQueue queue;
    // A control change, a program change, a note, a clock byte, and a control change whose
    // controller number 0x80 is outside MIDI's 0 to 127. All are pushed as three bytes, including
    // the kinds that are shorter in MIDI.
    const std::uint8_t messages[][3] = { { 0xb0, 20, 127 }, { 0xc5, 3, 0 }, { 0x90, 60, 100 }, { 0xf8, 0, 0 }, { 0xb0, 0x80, 0 } };

    const long long before = allocationCount();
    const long long locksBefore = lockCount();
    // Nothing takes messages out here, so even if just one of the five kinds were kept, the queue
    // would be offered four times its capacity.
    for (int round = 0; round < 4 * MidiControlQueue::capacity; ++round)
        for (const auto& message : messages)
            queue.push (message, sizeof (message));

    EXPECT_EQ (allocationCount() - before, 0);
    EXPECT_EQ (lockCount() - locksBefore, 0);
}

TEST (VornhaleRealtime, TheCountersSeeAllocationsAndLocks)
{
    const long long before = allocationCount();
    auto vector = std::make_unique<std::vector<float>> (100);
    // One allocation for the vector object and one for its 100 floats. A standard library may make
    // more, so this is a lower bound.
    EXPECT_GE (allocationCount() - before, 2);

    std::mutex mutex;
    juce::CriticalSection section;
    const long long locksBefore = lockCount();
    {
        const std::scoped_lock lock (mutex);
        const juce::ScopedLock scopedSection (section);
    }
    // One lock from std::mutex and one from CriticalSection; unlocking is not counted.
    EXPECT_EQ (lockCount() - locksBefore, 2);
}

