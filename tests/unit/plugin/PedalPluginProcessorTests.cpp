/*
 * Runs the plug-in processor against an engine that logs its calls, and checks what reaches the
 * engine, what comes back in the buffer and what the host is told. The log is shared in both
 * directions: tests read the recorded calls from it and set in it the latency and tail the engine
 * reports. The switching tests feed silence, so the output shows directly how much of the engine
 * is mixed in. They need prepareToPlay first, and usually a block or more, because a switch fades
 * only once blocks have run. The last group uses the real product definition and covers buses,
 * programs and parameters.
 */
#include "../vornhale/RecordingEngine.h"
#include "../../common/AudioAssertions.h"
#include "../../common/PluginLayouts.h"

#include "pedal/plugin/PedalPluginProcessor.h"
#include "products/vornhale/VornhaleDefinition.h"

#include <gtest/gtest.h>

using namespace pedal;
using namespace vornhale;

namespace
{
class ProcessorWithRecordingEngine : public testing::Test
{
protected:
    // Declared before the processor because its initialiser passes the log on to the recording
    // engine.
    std::shared_ptr<EngineCallLog> log = std::make_shared<EngineCallLog>();
    PedalPluginProcessor processor { makeRecordingDefinition (log) };

    // Takes the value in the parameter's own units and sends it the way an editor would,
    // normalised and with the host notified. The id must belong to an existing parameter, since
    // the pointer is used directly.
    void setPlain (const juce::String& id, float plainValue)
    {
        auto* parameter = processor.getParameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // Samples rise by 0.001 and channels lie 0.3 apart, so a shifted or swapped channel shows up.
    // Channel 1, sample 10 is 0.01 - 0.3 = -0.29.
    juce::AudioBuffer<float> makeRamp (int channels, int samples)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        for (int channel = 0; channel < channels; ++channel)
            for (int sample = 0; sample < samples; ++sample)
                buffer.setSample (channel, sample, 0.001f * (float) sample - 0.3f * (float) channel);
        return buffer;
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }
};

TEST_F (ProcessorWithRecordingEngine, SwitchedOutLeavesEveryChannelUntouchedAndSkipsTheEngine)
{
    processor.prepareToPlay (48000.0, 256);
    // Switched off after preparing but before the first block, so there is no running sound to
    // fade out: the very first block already bypasses the engine.
    setPlain ("on", 0.0f);
    setPlain ("drive", 0.9f);

    auto buffer = makeRamp (2, 256);
    const auto input = buffer;
    process (buffer);

    EXPECT_EQ (log->processCalls, 0);
    EXPECT_TRUE (log->parameterCallsPerBlock.empty());
    // The samples must come back exactly as they went in, although "drive" was moved: with the
    // engine skipped, nothing else may touch them.
    ASSERT_TRUE (sameSamples (buffer, input));
}

TEST_F (ProcessorWithRecordingEngine, SwitchedInPassesEveryPlainValueInOrderThenProcesses)
{
    processor.prepareToPlay (44100.0, 64);
    setPlain ("drive", 0.123f);
    setPlain ("voice", 2.0f);

    auto buffer = makeRamp (2, 64);
    process (buffer);

    ASSERT_EQ (log->processCalls, 1);
    ASSERT_EQ (log->parameterCallsPerBlock.size(), 1u);
    const auto& calls = log->parameterCallsPerBlock.front();
    ASSERT_EQ (calls.size(), 4u);
    // Indices follow the order of the parameters. Entries 1 and 3 were not set here and arrive
    // with their defaults, and the switch itself, entry 3, is passed along like the others.
    const std::vector<std::pair<int, float>> expected { { 0, 0.123f }, { 1, 0.75f }, { 2, 2.0f }, { 3, 1.0f } };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (calls[i].first, expected[i].first);
        EXPECT_NEAR (calls[i].second, expected[i].second, 1.0e-6f);
    }
    // Sample 10 already carries the whole mark, so a processor that starts switched in does not
    // fade in after preparing.
    EXPECT_FLOAT_EQ (buffer.getSample (1, 10), 0.01f - 0.3f + RecordingEngine::mark);
}

// The raw value is written directly, because a two-state parameter would snap 0.5 to one of its
// ends. Together with the switched-out test this sets the rule: the engine is in from 0.5 upwards.
TEST_F (ProcessorWithRecordingEngine, SwitchAtExactlyHalfCountsAsIn)
{
    processor.prepareToPlay (44100.0, 64);
    *processor.getParameterState().getRawParameterValue ("on") = 0.5f;

    auto buffer = makeRamp (1, 64);
    process (buffer);
    EXPECT_EQ (log->processCalls, 1);
}

// A block without samples must not be dropped early: the engine still gets its four parameter
// values and its process call.
TEST_F (ProcessorWithRecordingEngine, ZeroLengthBlockStillReachesTheEngine)
{
    processor.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> empty (2, 0);
    process (empty);

    EXPECT_EQ (log->processCalls, 1);
    ASSERT_EQ (log->parameterCallsPerBlock.size(), 1u);
    EXPECT_EQ (log->parameterCallsPerBlock.front().size(), 4u);
}

TEST_F (ProcessorWithRecordingEngine, PreparePassesHostValuesAndReportsLatency)
{
    struct Listener : juce::AudioProcessorListener
    {
        int latencyChanges = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            // Other kinds of change arrive through the same callback, so the flag has to be looked
            // at before counting.
            if (details.latencyChanged)
                ++latencyChanges;
        }
    } listener;
    processor.addListener (&listener);

    log->latencyToReport = 41;
    processor.prepareToPlay (44100.0, 7);
    EXPECT_EQ (processor.getLatencySamples(), 41);
    EXPECT_EQ (listener.latencyChanges, 1);

    processor.prepareToPlay (96000.0, 1024);
    // The engine reports 41 again, and an unchanged latency must not be announced a second time.
    // The change to 12 below is what raises the count to 2.
    EXPECT_EQ (listener.latencyChanges, 1);

    log->latencyToReport = 12;
    processor.prepareToPlay (96000.0, 1024);
    EXPECT_EQ (processor.getLatencySamples(), 12);
    EXPECT_EQ (listener.latencyChanges, 2);

    // Rate and block size reach the engine as the host gave them, even an odd size of 7, and a
    // repeated prepare with equal values is passed on too.
    const std::vector<std::pair<double, int>> expectedPrepares { { 44100.0, 7 }, { 96000.0, 1024 }, { 96000.0, 1024 } };
    EXPECT_EQ (log->prepareCalls, expectedPrepares);
    // The listener is a local object and the processor outlives it, so it has to be removed before
    // the test returns.
    processor.removeListener (&listener);
}

TEST_F (ProcessorWithRecordingEngine, ParameterKindsFollowTheDefinition)
{
    // The positions used here are the indices the engine receives: 0 for "drive", 2 for "voice", 3
    // for "on".
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 4);

    auto* drive = dynamic_cast<juce::AudioParameterFloat*> (parameters[0]);
    ASSERT_NE (drive, nullptr);
    EXPECT_EQ (drive->getParameterID(), "drive");
    EXPECT_EQ (drive->getName (64), "Drive");
    EXPECT_FLOAT_EQ (drive->range.start, 0.0f);
    EXPECT_FLOAT_EQ (drive->range.end, 1.0f);
    EXPECT_FLOAT_EQ (drive->range.interval, 0.001f);
    EXPECT_FLOAT_EQ (drive->range.skew, 1.0f);
    EXPECT_FLOAT_EQ (drive->get(), 0.25f);

    auto* voice = dynamic_cast<juce::AudioParameterChoice*> (parameters[2]);
    ASSERT_NE (voice, nullptr);
    EXPECT_EQ (voice->getIndex(), 1) << "a default of 1.7 truncates to index 1";
    EXPECT_EQ (voice->choices, juce::StringArray ("A", "B", "C"));

    auto* on = dynamic_cast<juce::AudioParameterBool*> (parameters[3]);
    ASSERT_NE (on, nullptr);
    EXPECT_TRUE (on->get());
    EXPECT_EQ (on->getVersionHint(), 1);
}

TEST_F (ProcessorWithRecordingEngine, TailIsTheEngines)
{
    // Set after the processor was built and without preparing it, so the tail has to be asked of
    // the engine at the time of the call.
    log->tailToReport = 2.5;
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 2.5);
}

// Switching, with an engine that adds a constant: the engine's output is that constant over the
// (here silent) input, so every sample shows how far the crossfade has gone.
class ProcessorSwitching : public ProcessorWithRecordingEngine
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int fadeSamples = 480;   // 10 ms

    // Processes silence in blocks of the given size; returns the first channel's output.
    std::vector<float> run (int numSamples, int blockSize, bool hostBypassed = false)
    {
        std::vector<float> output;
        for (int start = 0; start < numSamples; start += blockSize)
        {
            // The last block is shorter when the total is not a multiple of the block size: 621
            // samples in blocks of 100 end with one of 21.
            juce::AudioBuffer<float> buffer (2, std::min (blockSize, numSamples - start));
            buffer.clear();
            juce::MidiBuffer midi;
            if (hostBypassed)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
        }
        return output;
    }

    // The first sample of a fade has already moved by 1/480 and the 480th has fully arrived, hence
    // i + 1. The output must hold at least start + 480 samples.
    static void expectLinearFade (const std::vector<float>& output, size_t start, float from, float to)
    {
        for (size_t i = 0; i < (size_t) fadeSamples; ++i)
        {
            const auto expected = from + (to - from) * (float) (i + 1) / (float) fadeSamples;
            ASSERT_NEAR (output[start + i], expected, 1.0e-6f) << "sample " << i << " of the fade";
        }
    }
};

TEST_F (ProcessorSwitching, SwitchingOffFadesOutThenStopsCallingTheEngine)
{
    processor.prepareToPlay (sampleRate, 64);
    // Brings the processor into the steady switched-in state. Without these blocks there would be
    // nothing to fade from.
    EXPECT_EQ (run (256, 64), std::vector<float> (256, RecordingEngine::mark));

    setPlain ("on", 0.0f);
    const auto callsBefore = log->processCalls;
    const auto output = run (fadeSamples + 640, 64);

    expectLinearFade (output, 0, RecordingEngine::mark, 0.0f);
    for (size_t i = fadeSamples; i < output.size(); ++i)
        ASSERT_EQ (output[i], 0.0f);

    // The engine ran through the block in which the fade ended (the eighth), and not after it.
    EXPECT_EQ (log->processCalls - callsBefore, 8);
    // Switching off alone does not reset the engine.
    EXPECT_EQ (log->resetCalls, 0);
}

TEST_F (ProcessorSwitching, SwitchingBackOnRestartsTheEngineAndWaitsOutItsLatency)
{
    log->latencyToReport = 41;
    // Off before preparing, so the blocks that follow never call the engine and it is idle when
    // switched on.
    setPlain ("on", 0.0f);
    processor.prepareToPlay (sampleRate, 100);
    run (300, 100);
    EXPECT_EQ (log->processCalls, 0);

    setPlain ("on", 1.0f);
    const auto output = run (41 + fadeSamples + 100, 100);

    // The reset belongs to coming back from idle. Fading in waits for the 41 samples of latency,
    // so it covers samples 41 to 520 and the remaining 100 are at full level.
    EXPECT_EQ (log->resetCalls, 1);
    for (size_t i = 0; i < 41; ++i)
        ASSERT_EQ (output[i], 0.0f) << "the engine warms up unheard";
    expectLinearFade (output, 41, 0.0f, RecordingEngine::mark);
    EXPECT_EQ (output.back(), RecordingEngine::mark);
}

TEST_F (ProcessorSwitching, HostBypassSwitchesOffLikeTheFootswitchAndBothCombine)
{
    processor.prepareToPlay (sampleRate, 128);
    run (128, 128);

    // 608 samples in blocks of 128: the fade ends within the fourth block, and it runs in
    // processBlockBypassed just as it does in processBlock.
    auto output = run (fadeSamples + 128, 128, true);
    expectLinearFade (output, 0, RecordingEngine::mark, 0.0f);

    // With the footswitch off, lifting the host's bypass leaves the pedal off.
    setPlain ("on", 0.0f);
    const auto callsBefore = log->processCalls;
    // These blocks come through processBlock again. Were the footswitch still on, the engine would
    // be called and faded back in.
    output = run (640, 128);
    EXPECT_EQ (output, std::vector<float> (640, 0.0f));
    EXPECT_EQ (log->processCalls, callsBefore);
}

TEST_F (ProcessorSwitching, ReversingAFadeHalfwayTurnsItBackWithoutARestart)
{
    processor.prepareToPlay (sampleRate, 120);
    run (120, 120);

    setPlain ("on", 0.0f);
    const auto fadingOut = run (240, 120);
    setPlain ("on", 1.0f);
    const auto fadingIn = run (240, 120);

    // 240 of 480 samples bring the level to one half. The way back starts from there and needs
    // another 240, not a full fade from silence.
    EXPECT_NEAR (fadingOut.back(), RecordingEngine::mark * 0.5f, 1.0e-6f);
    EXPECT_NEAR (fadingIn.back(), RecordingEngine::mark, 1.0e-6f);
    // The engine never went idle, so its state is still current and a reset would break the sound
    // in mid-fade.
    EXPECT_EQ (log->resetCalls, 0);
}

// With no enable parameter, or one that names nothing, the engine runs even with "on" off.
TEST (PedalPluginProcessor, WithoutAUsableEnableParameterTheEngineRunsOnEveryBlock)
{
    for (const auto* enableId : { "", "missing" })
    {
        SCOPED_TRACE (enableId);
        // A new log for each id, so that the count of 1 below stands for this processor alone.
        auto log = std::make_shared<EngineCallLog>();
        auto definition = makeRecordingDefinition (log);
        definition.enableParameterId = enableId;
        PedalPluginProcessor processor (definition);
        processor.prepareToPlay (44100.0, 32);
        *processor.getParameterState().getRawParameterValue ("on") = 0.0f;

        juce::AudioBuffer<float> buffer (2, 32);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (log->processCalls, 1);
    }
}

TEST (PedalPluginProcessor, EmptyEngineFactoryThrows)
{
    auto definition = makeRecordingDefinition (std::make_shared<EngineCallLog>());
    definition.createEngine = nullptr;
    // The factory is a std::function called during construction, so the exception leaves the
    // constructor and no processor without an engine can exist.
    EXPECT_THROW (PedalPluginProcessor { definition }, std::bad_function_call);
}

class VornhaleProcessor : public testing::Test
{
protected:
    PedalPluginProcessor processor { makeVornhaleDefinition() };

    bool supports (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
    {
        juce::AudioProcessor::BusesLayout layout;
        // A disabled input is expressed by leaving the input bus out of the layout, not by adding
        // a disabled one.
        if (! input.isDisabled())
            layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return processor.checkBusesLayoutSupported (layout);
    }
};

TEST_F (VornhaleProcessor, BusLayouts)
{
    EXPECT_TRUE (supports (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono()));
    EXPECT_TRUE (supports (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    // Input and output must match, and one or two channels are accepted: neither mono to stereo
    // nor matching quadraphonic buses pass.
    EXPECT_FALSE (supports (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo()));
    EXPECT_FALSE (supports (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono()));
    EXPECT_FALSE (supports (juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo()));
    EXPECT_FALSE (supports (juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic()));

    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
}

TEST_F (VornhaleProcessor, StereoOnlyDefinitionRejectsMono)
{
    auto definition = makeVornhaleDefinition();
    definition.stereoOnly = true;
    PedalPluginProcessor stereoOnly (definition);
    // The product's own definition accepts mono on both sides, so the refusal here comes from the
    // flag.
    EXPECT_FALSE (stereoOnly.checkBusesLayoutSupported (sameLayoutInAndOut (juce::AudioChannelSet::mono())));
}

TEST_F (VornhaleProcessor, HostFacingAnswers)
{
    EXPECT_EQ (processor.getName(), "Vornhale");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    // With no bypass parameter offered, a host's bypass reaches the processor through
    // processBlockBypassed, the route the switching tests take.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    // Hosts list the one program by its name; a nameless one fails VST3's conformance check.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    const auto name = processor.getProgramName (0);
    EXPECT_TRUE (name.isNotEmpty());
    // Neither an index beyond the single program nor a new name may have an effect, and neither
    // may fail.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), name);
}

TEST_F (VornhaleProcessor, ParameterSetAsHostsSeeIt)
{
    // Steps: the knobs' 0.001 interval over 0..1; the choice's three entries; the switch's two states.
    struct Expected { const char* id; const char* name; float defaultPlain; int steps; };
    const std::vector<Expected> expected { { "field", "Field", 0.5f, 1001 },    { "arc", "Arc", 0.5f, 1001 },
                                           { "frequency", "Frequency", 0.5f, 1001 },
                                           { "resonance", "Resonance", 0.5f, 1001 }, { "mix", "Mix", 0.5f, 1001 },
                                           { "mode", "Mode", 0.0f, 3 },           { "active", "Active", 1.0f, 2 } };
    // The order counts as well as the contents, as entries are compared by position.
    const auto& parameters = processor.getParameters();
    ASSERT_EQ ((size_t) parameters.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), expected[i].id);
        EXPECT_EQ (parameter->getName (64), expected[i].name);
        const auto& range = parameter->getNormalisableRange();
        // A continuous parameter's steps come from its interval: (1 - 0) / 0.001 is 1000 intervals
        // and so 1001 values. Rounding is needed because 0.001 is not exact as a float. Discrete
        // ones give their count themselves.
        const auto steps = parameter->isDiscrete() ? parameter->getNumSteps()
                                                   : juce::roundToInt ((range.end - range.start) / range.interval) + 1;
        EXPECT_EQ (steps, expected[i].steps);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected[i].defaultPlain, 1.0e-6f);
        // The raw value is in plain units as well, so a fresh processor has to hold the default
        // before anything is set.
        EXPECT_NEAR (*processor.getParameterState().getRawParameterValue (expected[i].id), expected[i].defaultPlain, 1.0e-6f);
    }
}
} // namespace
