/*
 * Drives one plug-in processor from five threads at once and then judges what they counted. Four
 * worker threads loop on a shared running flag, while the test's own thread runs the message loop,
 * where a timer opens and closes the editor. That timer is also the clock: when the time is up it
 * ends the message loop, the test clears the flag and joins the workers, and only then reads the
 * results.
 */
#include "../common/AudioChecks.h"
#include "../common/TestSignals.h"
#include "pedal/plugin/PedalPluginProcessor.h"
#include "products/vornhale/VornhaleDefinition.h"
#include "products/vornhale/VornhaleParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace pedal;
using namespace vornhale;

// A host's threads all at once, for a bounded time: the audio thread processes while automation
// moves every knob, another thread saves and restores the state, another flips the footswitch, and
// the message thread opens and closes the editor (and with it every parameter attachment). Built
// with ThreadSanitizer, this shows any data race between them; in any build, it shows crashes and
// non-finite audio.
namespace
{
// Measured by the editor timer alone; the worker threads have no clock of their own and run until
// the flag falls.
constexpr int runMilliseconds = 4000;

// Opens the editor on one timer tick and closes it on the next. With 7 ms between ticks a pair
// takes at least 14 ms, so 4000 ms hold at most about 285 openings.
class EditorChurn : private juce::Timer
{
public:
    explicit EditorChurn (PedalPluginProcessor& processorToUse) : processor (processorToUse)
    {
        startTimer (7);
    }

    ~EditorChurn() override { stopTimer(); }

    int editorsOpened = 0;

private:
    void timerCallback() override
    {
        if (editor != nullptr)
        {
            editor.reset();
        }
        else
        {
            // The caller owns what createEditor returns; the unique_ptr deletes it on the next
            // tick, on the message thread as a GUI component needs.
            editor.reset (processor.createEditor());
            ++editorsOpened;
        }

        // The unsigned difference stays right when the millisecond counter wraps: from 0xfffffff0
        // to 0x10 it gives 32.
        if (juce::Time::getMillisecondCounter() - startTime > (juce::uint32) runMilliseconds)
        {
            stopTimer();
            // The last editor goes before the loop ends, so none outlives the processor it refers
            // to.
            editor.reset();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    }

    PedalPluginProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    const juce::uint32 startTime = juce::Time::getMillisecondCounter();
};

TEST (Concurrency, AudioAutomationStateFootswitchAndEditorTogether)
{
    PedalPluginProcessor processor { makeVornhaleDefinition() };
    processor.prepareToPlay (48000.0, 256);
    auto& parameters = processor.getParameters();

    // Cleared only after the message loop has ended; the counters are atomic because the workers
    // write them while the others run.
    std::atomic<bool> running { true };
    std::atomic<int> blocksProcessed { 0 }, nonFiniteBlocks { 0 }, statesRestored { 0 }, footswitchFlips { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (1);

        while (running)
        {
            fillWithNoise (buffer, random, 0.5f);
            processor.processBlock (buffer, midi);

            // Only counted here and judged after the join, so the audio loop goes on after a bad
            // block.
            if (firstNonFiniteSample (buffer))
                ++nonFiniteBlocks;
            ++blocksProcessed;
        }
    });

    std::thread automation ([&]
    {
        juce::Random random (2);
        while (running)
        {
            // Picks among indexes 0 to 5, so the processor must have at least six parameters.
            auto* parameter = parameters[random.nextInt (6)];
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (random.nextFloat());
            parameter->endChangeGesture();
            std::this_thread::yield();
        }
    });

    std::thread state ([&]
    {
        while (running)
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            // Writes back at once what was just read, so a value that automation moved in between
            // may jump back; the test allows that and checks no parameter values.
            processor.setStateInformation (block.getData(), (int) block.getSize());
            ++statesRestored;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    std::thread footswitch ([&]
    {
        auto* active = parameters[VornhaleParameter::active];
        while (running)
        {
            // Reads the current value for each flip instead of keeping its own, because the state
            // thread may have restored another one meanwhile.
            active->setValueNotifyingHost (active->getValue() < 0.5f ? 1.0f : 0.0f);
            ++footswitchFlips;
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
    });

    int editorsOpened = 0;
    {
        // The loop blocks until the churn's timer stops it. The count is copied out because the
        // churn ends with this block, while the workers are still busy.
        EditorChurn churn (processor);
        juce::MessageManager::getInstance()->runDispatchLoop();
        editorsOpened = churn.editorsOpened;
    }

    // The flag must fall before the joins, or they would wait forever. The joins must come before
    // the locals go, since the threads hold them by reference and destroying an unjoined
    // std::thread ends the program.
    running = false;
    for (auto* thread : { &audio, &automation, &state, &footswitch })
        thread->join();

    // The low bounds of 10 catch a run that passes only because one of the threads hardly ran.
    EXPECT_EQ (nonFiniteBlocks.load(), 0);
    EXPECT_GT (blocksProcessed.load(), 10);
    EXPECT_GT (statesRestored.load(), 10);
    EXPECT_GT (footswitchFlips.load(), 10);
    EXPECT_GT (editorsOpened, 10);
}
} // namespace
