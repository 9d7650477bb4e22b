/*
 * Runs a pedal engine as a JUCE plug-in, with its parameters, name and bus limits read from a
 * PedalDefinition. The constructor turns the parameter specs into host parameters and keeps
 * pointers to their live values. On each block that reaches the engine, those values are passed on
 * by list index before the buffer is processed in place. State is saved as XML and replaces the
 * current settings only after PedalStateBlock has accepted both the raw bytes and the parsed tree.
 */
#include "PedalPluginProcessor.h"

#include "PedalPluginEditor.h"
#include "PedalStateBlock.h"

namespace
{
const juce::Identifier stateType { "STATE" };

// Choices win over the toggle flag, and a spec with neither becomes a float from 0 to 1 in steps
// of 0.001. A choice's default is an index into its list; a toggle's default is on above 0.5.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterSpec& spec)
{
    const juce::ParameterID parameterId { spec.id, 1 };

    if (! spec.choices.isEmpty())
        return std::make_unique<juce::AudioParameterChoice> (parameterId, spec.name, spec.choices,
                                                             static_cast<int> (spec.defaultValue));

    if (spec.isToggle)
        return std::make_unique<juce::AudioParameterBool> (parameterId, spec.name, spec.defaultValue > 0.5f);

    return std::make_unique<juce::AudioParameterFloat> (parameterId, spec.name,
                                                        juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f, 1.0f),
                                                        spec.defaultValue);
}
} // namespace

// parameterState has to be built before definition, because it reads definitionToUse, which the
// next initialiser moves from; engine then needs the finished definition. C++ follows the order in
// which the header declares the members, not the order written here, so keep the two alike.
PedalPluginProcessor::PedalPluginProcessor (PedalDefinition definitionToUse)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterState (*this, nullptr, stateType, createParameterLayout (definitionToUse)),
      definition (std::move (definitionToUse)),
      engine (definition.createEngine())   // an empty factory throws std::bad_function_call
{
    // Filled in the order of definition.parameters, so a position here is also the engine's
    // parameter index. The pointers lead to atomics owned by parameterState, which lets the audio
    // thread read them without a lock or a lookup by name.
    rawValues.reserve (definition.parameters.size());

    for (const auto& spec : definition.parameters)
        rawValues.push_back (parameterState.getRawParameterValue (spec.id));

    // Left null when the pedal has no enable parameter, and processBlock then runs the engine on
    // each block.
    if (definition.enableParameterId.isNotEmpty())
        enableValue = parameterState.getRawParameterValue (definition.enableParameterId);
}

PedalPluginProcessor::~PedalPluginProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout PedalPluginProcessor::createParameterLayout (const PedalDefinition& definition)
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.reserve (definition.parameters.size());

    for (const auto& spec : definition.parameters)
        parameters.push_back (makeParameter (spec));

    return { parameters.begin(), parameters.end() };
}

const juce::String PedalPluginProcessor::getName() const
{
    return definition.displayName;
}

void PedalPluginProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine->prepare (sampleRate, maximumExpectedSamplesPerBlock);
    // Asked after prepare, since the engine may work out its latency from the sample rate it was
    // just given.
    setLatencySamples (engine->getLatencySamples());
}

void PedalPluginProcessor::releaseResources()
{
}

void PedalPluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    if (enableValue != nullptr && enableValue->load() < 0.5f)
        return;

    for (size_t index = 0; index < rawValues.size(); ++index)
        engine->setParameter (static_cast<int> (index), rawValues[index]->load());

    engine->process (buffer);
}

bool PedalPluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

    // The engine works in place on one buffer, so input and output need the same channels.
    if (input != output)
        return false;

    if (definition.stereoOnly)
        return output == juce::AudioChannelSet::stereo();

    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

double PedalPluginProcessor::getTailLengthSeconds() const { return 0.0; }
bool PedalPluginProcessor::acceptsMidi() const { return false; }
bool PedalPluginProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* PedalPluginProcessor::createEditor()
{
    // The caller takes ownership of the returned editor.
    return new PedalPluginEditor (*this);
}

bool PedalPluginProcessor::hasEditor() const { return true; }

int PedalPluginProcessor::getNumPrograms() { return 1; }
int PedalPluginProcessor::getCurrentProgram() { return 0; }
void PedalPluginProcessor::setCurrentProgram (int) {}
const juce::String PedalPluginProcessor::getProgramName (int) { return {}; }
void PedalPluginProcessor::changeProgramName (int, const juce::String&) {}

void PedalPluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = parameterState.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void PedalPluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Has to come before getXmlFromBinary, because the parser itself is what damaged text can
    // upset. A block that fails here or below is dropped silently and the current settings stay.
    if (! PedalStateBlock::holdsReadableText (data, sizeInBytes))
        return;

    if (const auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (parameterState.state.getType())
            && PedalStateBlock::namesEveryParameter (*xml, definition.parameters))
            parameterState.replaceState (juce::ValueTree::fromXml (*xml));
}
