#pragma once

#include "pedal/dsp/LatencyDelay.h"
#include "PedalDefinition.h"
#include "PedalStateBlock.h"
#include "pedal/dsp/SwitchCrossfade.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <clap-juce-extensions/clap-juce-extensions.h>

#include <atomic>
#include <memory>
#include <vector>

namespace pedal
{
// The host-facing processor of any pedal: its parameters come from the definition, its sound from
// the definition's engine, and its footswitch parameter switches that engine in and out.
class PedalPluginProcessor : public juce::AudioProcessor,
                             public clap_juce_extensions::clap_juce_audio_processor_capabilities
{
public:
    explicit PedalPluginProcessor (PedalDefinition definitionToUse);
    ~PedalPluginProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (const PedalDefinition&);

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    // The host's own bypass switches the pedal off just as its footswitch does.
    using juce::AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    bool isBusesLayoutSupported (const BusesLayout&) const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // setStateInformation, telling whether the state could be read: when it could not, nothing
    // changed.
    bool restoreState (const void* data, int sizeInBytes);

    // Sets every parameter to the factory preset's value, each through its parameter so that the
    // host and the editor follow. False when the definition has no preset of that name.
    bool loadFactoryPreset (const juce::String& name);

    // CLAP hosts load the presets their preset browser lists: the factory presets by name, the
    // user's preset files by path (see PedalClapPresetDiscovery).
    bool supportsPresetLoad() const noexcept override;
    bool presetLoadFromLocation (uint32_t locationKind, const char* location, const char* loadKey) noexcept override;

    const PedalDefinition& getDefinition() const noexcept { return definition; }
    juce::AudioProcessorValueTreeState& getParameterState() noexcept { return parameterState; }

    // The name of the one program, which hosts list as the plug-in's program list.
    static constexpr const char* programName = "Default";

private:
    void processSwitched (juce::AudioBuffer<float>&, bool hostBypassed);

    juce::AudioProcessorValueTreeState parameterState;
    PedalDefinition definition;
    std::unique_ptr<PedalDSP> engine;
    std::vector<std::atomic<float>*> rawValues;
    std::atomic<float>* enableValue = nullptr;
    std::vector<PedalStateBlock::StoredParameter> storedParameters;

    // The switched-off path: the input delayed by the reported latency, blended with the effect
    // around every switch. Sized in prepareToPlay; blocks longer than announced go through in parts.
    LatencyDelay dryDelay;
    juce::AudioBuffer<float> delayedDry;
    SwitchCrossfade crossfade;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalPluginProcessor)
};
} // namespace pedal
