/*
 * Stands in for a real pedal so that a test can watch calls arrive and control what the engine
 * answers. The definition's factory gives each RecordingEngine the same EngineCallLog, which the
 * test also holds. Calls made on the engine are written to that log, while latency and tail are
 * read from it at the moment of asking, so a test can change them at any time.
 */
#pragma once

#include "pedal/plugin/PedalDefinition.h"

#include <memory>
#include <utility>
#include <vector>

// An engine that records how the processor calls it, and marks the audio it processes so a test
// can tell processed blocks from untouched ones.
struct EngineCallLog
{
    std::vector<std::pair<double, int>> prepareCalls;
    std::vector<std::vector<std::pair<int, float>>> parameterCallsPerBlock;
    int processCalls = 0;
    int resetCalls = 0;
    int latencyToReport = 0;
    double tailToReport = 0.0;
};

class RecordingEngine : public pedal::PedalDSP
{
public:
    explicit RecordingEngine (std::shared_ptr<EngineCallLog> logToUse) : log (std::move (logToUse)) {}

    static constexpr float mark = 0.25f;

    void prepare (double sampleRate, int maxBlockSize) override
    {
        log->prepareCalls.emplace_back (sampleRate, maxBlockSize);
    }

    void setParameter (int index, float value) override
    {
        // Index 0 opens the list for a new pass, so sending indices 0 to 3 twice leaves two lists
        // of four pairs. A pass has to start with index 0, because back() needs a list to exist.
        if (index == 0)
            log->parameterCallsPerBlock.emplace_back();

        log->parameterCallsPerBlock.back().emplace_back (index, value);
    }

    void process (juce::AudioBuffer<float>& buffer) override
    {
        ++log->processCalls;

        // The mark is added, not written over the input: a sample of 0.5 becomes 0.75, and a
        // second pass would make it 1.0.
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int sample = 0; sample < buffer.getNumSamples(); ++sample)
                buffer.addSample (channel, sample, mark);
    }

    int getLatencySamples() const override { return log->latencyToReport; }

    void reset() override { ++log->resetCalls; }

    double getTailSeconds() const override { return log->tailToReport; }

private:
    std::shared_ptr<EngineCallLog> log;
};

// A small pedal for exercising the framework: two knobs, a choice and a footswitch.
inline pedal::PedalDefinition makeRecordingDefinition (std::shared_ptr<EngineCallLog> log)
{
    pedal::PedalDefinition definition;
    definition.key = "recorder";
    definition.displayName = "Recorder";
    definition.parameters = { { "drive", "Drive", 0.25f, false, {} },
                              { "tone", "Tone", 0.75f, false, {} },
                              { "voice", "Voice", 1.7f, false, { "A", "B", "C" } },
                              { "on", "On", 1.0f, true, {} } };
    definition.enableParameterId = "on";
    // The lambda keeps its own shared_ptr, so the log lives as long as the definition or any copy
    // of it, and engines created from them all count into the same totals.
    definition.createEngine = [log] { return std::make_unique<RecordingEngine> (log); };
    return definition;
}
