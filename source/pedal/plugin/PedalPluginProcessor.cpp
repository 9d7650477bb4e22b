/*
 * Turns a pedal definition into a plug-in: it builds the host parameters and the engine from the
 * definition, runs audio through them, and loads and saves parameter values. Both audio entry
 * points meet in one method, which hands the current parameter values to the engine and blends its
 * output with a delayed copy of the input. Preparation must come first, because it sizes the
 * buffers that this blending works in. Presets and saved states reach the engine only through the
 * parameters, whose atomic values are read afresh in each block that the engine runs.
 */
#include "PedalPluginProcessor.h"

#include "pedal/editor/PedalPluginEditor.h"
#include "PedalPresetFile.h"
#include "PedalStateBlock.h"

#include <clap/factory/preset-discovery.h>

#include <algorithm>

namespace pedal
{
namespace
{
// The type of the parameter tree, and so the tag name of the saved XML. The same identifier goes
// to the reader in restoreState, so saving and loading stay in step.
const juce::Identifier stateType { "STATE" };

// Long enough that switching is heard as a quick fade rather than a click, short enough to feel
// as immediate as a hardware footswitch.
constexpr double switchFadeSeconds = 0.01;

// Choices are tested before the toggle flag, so a spec that has both becomes a choice parameter.
// What the default means depends on the branch: a position counted from 0 for a choice, on above
// 0.5 for a toggle, and the value itself for a knob.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterSpec& spec)
{
    const juce::ParameterID parameterId { spec.id, 1 };

    if (! spec.choices.isEmpty())
        return std::make_unique<juce::AudioParameterChoice> (parameterId, spec.name, spec.choices,
                                                             static_cast<int> (spec.defaultValue));

    if (spec.isToggle)
        return std::make_unique<juce::AudioParameterBool> (parameterId, spec.name, spec.defaultValue > 0.5f);

    // The range is linear from 0 to 1, so plain and normalised values are the same for a knob, in
    // steps of 0.001: 0.3334 snaps to 0.333.
    return std::make_unique<juce::AudioParameterFloat> (parameterId, spec.name,
                                                        juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f, 1.0f),
                                                        spec.defaultValue);
}
} // namespace

// Members are initialised in the order the header declares them, not the order written here. The
// parameter state must stay declared before the definition, since its layout is read from the
// argument before that is moved away, and the engine after the definition that creates it.
PedalPluginProcessor::PedalPluginProcessor (PedalDefinition definitionToUse)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterState (*this, nullptr, stateType, createParameterLayout (definitionToUse)),
      definition (std::move (definitionToUse)),
      engine (definition.createEngine())   // an empty factory throws std::bad_function_call
{
    // Kept in definition order, because the position in this list is the index passed to the
    // engine's setParameter. The pointers lead to the live values, so the audio thread reads them
    // without looking up ids.
    rawValues.reserve (definition.parameters.size());

    for (const auto& spec : definition.parameters)
        rawValues.push_back (parameterState.getRawParameterValue (spec.id));

    if (definition.enableParameterId.isNotEmpty())
        enableValue = parameterState.getRawParameterValue (definition.enableParameterId);

    // Each default goes through its parameter and back to plain units: the second of three
    // choices, 1, is 0.5 normalised and comes back as 1.
    for (const auto& spec : definition.parameters)
    {
        const auto* parameter = parameterState.getParameter (spec.id);
        storedParameters.push_back ({ spec.id, parameter->convertFrom0to1 (parameter->getDefaultValue()) });
    }
}

PedalPluginProcessor::~PedalPluginProcessor() = default;

// Static because the constructor calls it while the members are still being built. The
// definition's order becomes the host's parameter order.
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

// The engine is prepared first, since its latency is asked for afterwards. The dry delay uses that
// same latency, so the switched-off sound stays aligned with what the host compensates for. At
// 48000 Hz the 0.01 second fade is 480 samples.
void PedalPluginProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine->prepare (sampleRate, maximumExpectedSamplesPerBlock);
    const auto latency = engine->getLatencySamples();
    setLatencySamples (latency);

    const auto numChannels = std::max (getTotalNumInputChannels(), getTotalNumOutputChannels());
    dryDelay.prepare (numChannels, latency);
    // At least one sample, even when a host announces zero, because processSwitched takes a length
    // of zero to mean that nothing was prepared yet.
    delayedDry.setSize (numChannels, std::max (1, maximumExpectedSamplesPerBlock));
    crossfade.prepare (juce::roundToInt (switchFadeSeconds * sampleRate), latency);
}

void PedalPluginProcessor::releaseResources()
{
}

void PedalPluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processSwitched (buffer, false);
}

void PedalPluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processSwitched (buffer, true);
}

// Shared by normal and host-bypassed processing, so that both keep the dry delay fed and fade
// alike. A block longer than announced is cut into parts: with 512 prepared, 1200 samples go
// through as 512, 512 and 176.
void PedalPluginProcessor::processSwitched (juce::AudioBuffer<float>& buffer, bool hostBypassed)
{
    const juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    // The host's bypass overrides the footswitch. A pedal without an enable parameter counts as
    // switched in whenever the host does not bypass it.
    const bool switchedIn = ! hostBypassed && (enableValue == nullptr || enableValue->load() >= 0.5f);

    // The reset comes before the parameters are set and before any audio is processed, so the
    // engine starts this block from rest with the current settings.
    if (crossfade.beginBlock (switchedIn))
        engine->reset();

    if (crossfade.isEngineRunning())
        for (size_t index = 0; index < rawValues.size(); ++index)
            engine->setParameter (static_cast<int> (index), rawValues[index]->load());

    // Hosts prepare before they process; a block that comes first has nothing to pass.
    const auto partLength = delayedDry.getNumSamples();
    if (partLength == 0)
        return;

    const auto numChannels = std::min (buffer.getNumChannels(), delayedDry.getNumChannels());
    const auto numSamples = buffer.getNumSamples();
    int start = 0;

    // A zero-length block still reaches a running engine, which may count on every call.
    do
    {
        const auto length = std::min (partLength, numSamples - start);
        // Must run before the engine, which overwrites the input in place. It also runs while the
        // engine is idle, so the delay always holds the most recent input when a switch happens.
        dryDelay.process (buffer, start, length, delayedDry);

        if (crossfade.isEngineRunning())
        {
            // Refers to the samples of the host's buffer from start onwards without copying them,
            // so the engine's output lands directly in the block.
            juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            engine->process (part);
        }

        crossfade.apply (buffer, start, delayedDry, length, numChannels);
        start += length;
    }
    while (start < numSamples);
}

// Input and output must match, and only mono or stereo is accepted; a stereo-only pedal refuses
// mono. A disabled main bus is refused too, as its empty channel set equals neither.
bool PedalPluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

    if (input != output)
        return false;

    if (definition.stereoOnly)
        return output == juce::AudioChannelSet::stereo();

    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

double PedalPluginProcessor::getTailLengthSeconds() const { return engine->getTailSeconds(); }
bool PedalPluginProcessor::acceptsMidi() const { return false; }
bool PedalPluginProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* PedalPluginProcessor::createEditor()
{
    return new PedalPluginEditor (*this);
}

bool PedalPluginProcessor::hasEditor() const { return true; }

int PedalPluginProcessor::getNumPrograms() { return 1; }
int PedalPluginProcessor::getCurrentProgram() { return 0; }
void PedalPluginProcessor::setCurrentProgram (int) {}
const juce::String PedalPluginProcessor::getProgramName (int index) { return index == 0 ? programName : juce::String(); }
void PedalPluginProcessor::changeProgramName (int, const juce::String&) {}

// The name must match exactly, including case. Values are plain and paired with parameters by
// position, then normalised: position 2 of a three-way choice is sent as 1.0. If the preset lists
// fewer values than there are parameters, the remaining ones keep their current setting.
bool PedalPluginProcessor::loadFactoryPreset (const juce::String& name)
{
    const auto& presets = definition.factoryPresets;
    const auto preset = std::find_if (presets.begin(), presets.end(), [&name] (const auto& p) { return p.name == name; });

    if (preset == presets.end())
        return false;

    for (size_t index = 0; index < definition.parameters.size() && index < preset->values.size(); ++index)
    {
        auto* parameter = parameterState.getParameter (definition.parameters[index].id);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (preset->values[index]));
        parameter->endChangeGesture();
    }

    return true;
}

// Also for a pedal without factory presets: the user's preset files are offered all the same.
bool PedalPluginProcessor::supportsPresetLoad() const noexcept
{
    return true;
}

// Each failure is reported to the host as well as returned. A null key or location becomes an
// empty name or file and takes the same lookup and error path as any other.
bool PedalPluginProcessor::presetLoadFromLocation (uint32_t locationKind, const char* location, const char* loadKey) noexcept
{
    // The preset browser lists the factory presets as the plug-in's own, by name, and the user's as
    // the VST3 preset files they are (see PedalClapPresetDiscovery).
    if (locationKind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN)
    {
        const auto name = loadKey != nullptr ? juce::String::fromUTF8 (loadKey) : juce::String();
        if (loadFactoryPreset (name))
            return true;

        reportPresetLoadError (locationKind, location, loadKey, 0,
                               "No factory preset of " + definition.displayName + " is named \"" + name + "\"");
        return false;
    }

    const auto file = location != nullptr ? juce::File (juce::String::fromUTF8 (location)) : juce::File();
    // The state is restored only if the file could be read, and restoreState changes nothing when
    // it fails, so an unreadable preset leaves the pedal as it was.
    if (const auto contents = PedalPresetFile::load (file);
        contents.has_value() && restoreState (contents->state.getData(), static_cast<int> (contents->state.getSize())))
        return true;

    reportPresetLoadError (locationKind, location, loadKey, 0,
                           file.getFullPathName() + " is not a preset of " + definition.displayName + " that can be read");
    return false;
}

void PedalPluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The LV2's ports carry every value, and hosts keep them in their sessions and presets: a block
    // beside them would be a second way in.
    if (wrapperType == wrapperType_LV2)
        return;

    if (const auto xml = parameterState.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

// The host's call has no way to return a failure, so the result is dropped; a block that cannot be
// read leaves the current values in place.
void PedalPluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);
}

bool PedalPluginProcessor::restoreState (const void* data, int sizeInBytes)
{
    // Everything is read before anything is touched. The values come back in the order of
    // storedParameters, which the loop below relies on when it pairs them by index.
    const auto values = PedalStateBlock::read (data, sizeInBytes, stateType, storedParameters);

    if (! values.has_value())
        return false;

    // The values go into a copy of the parameter state's own tree, which keeps its layout, so that
    // a restored state saves as the same bytes as any other.
    auto tree = parameterState.copyState();

    for (size_t index = 0; index < storedParameters.size(); ++index)
        tree.getChildWithProperty ("id", storedParameters[index].id).setProperty ("value", (*values)[index], nullptr);

    // The finished tree is swapped in at once, after all values are in the copy; the parameters
    // then take their values from it.
    parameterState.replaceState (tree);
    return true;
}
} // namespace pedal
