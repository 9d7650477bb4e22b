#include "MidiControl.h"

#include "pedal/plugin/ParameterGestures.h"
#include "pedal/plugin/PedalPluginProcessor.h"

#include <algorithm>
#include <utility>

namespace pedal
{
namespace
{
// Often enough that a stomp feels immediate, far apart enough to cost nothing.
constexpr int pollMilliseconds = 10;
} // namespace

MidiControl::MidiControl (PedalPluginProcessor& processorToControl, juce::PropertiesFile* settingsToUse, juce::String clientName)
    : processor (processorToControl), settings (settingsToUse), jackClientName (std::move (clientName))
{
    if (settings != nullptr)
    {
        juce::StringArray targets { MidiBindings::nextPreset, MidiBindings::previousPreset };
        for (const auto& parameter : processor.getDefinition().parameters)
            targets.add (parameter.id);
        bindings = MidiBindings::fromText (settings->getValue (settingsKey), targets);
    }
    startTimer (pollMilliseconds);
}

MidiControl::~MidiControl()
{
    stopTimer();
    jack = nullptr;
}

void MidiControl::followAudioDevice (const juce::AudioIODevice* device)
{
    // A port that did not open (the server was busy, say) is tried again at the next change.
    const auto onJack = device != nullptr && device->getTypeName() == "JACK";
    if (onJack && (jack == nullptr || ! jack->isOpen()))
        jack = std::make_unique<JackMidiInput> (jackClientName, fromJack);
    else if (! onJack)
        jack = nullptr;
}

void MidiControl::learn (const juce::String& target)
{
    learning = target;
    changed();
}

void MidiControl::cancelLearning()
{
    learning.clear();
    changed();
}

void MidiControl::forget (const juce::String& target)
{
    bindings.forget (target);
    changed();
}

void MidiControl::forgetAll()
{
    bindings.clear();
    learning.clear();
    changed();
}

void MidiControl::setMomentary (const juce::String& target, bool momentary)
{
    bindings.setMomentary (target, momentary);
    changed();
}

juce::String MidiControl::nameOf (const juce::String& target) const
{
    if (target == MidiBindings::nextPreset)
        return "Next preset";
    if (target == MidiBindings::previousPreset)
        return "Previous preset";
    const auto* spec = specOf (target);
    return spec != nullptr ? spec->name : target;
}

bool MidiControl::isSwitch (const juce::String& target) const
{
    const auto* spec = specOf (target);
    return spec != nullptr && spec->isToggle;
}

const ParameterSpec* MidiControl::specOf (const juce::String& target) const
{
    const auto& specs = processor.getDefinition().parameters;
    const auto found = std::find_if (specs.begin(), specs.end(), [&] (const ParameterSpec& spec) { return spec.id == target; });
    return found != specs.end() ? &*found : nullptr;
}

// On a MIDI input's own thread: only handed on.
void MidiControl::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    fromMidiInputs.push (message.getRawData(), static_cast<std::size_t> (message.getRawDataSize()));
}

void MidiControl::timerCallback()
{
    handlePending();
}

void MidiControl::handlePending()
{
    const auto handleOne = [this] (const MidiControlMessage& message) { handle (message); };
    fromMidiInputs.takeAll (handleOne);
    fromJack.takeAll (handleOne);
}

void MidiControl::handle (const MidiControlMessage& message)
{
    if (message.isProgramChange())
    {
        if (onProgramChange)
            onProgramChange (message.first);
        return;
    }

    const int controller = message.first;
    const int value = message.second;
    const auto previousValue = std::exchange (lastValues[static_cast<size_t> (controller)], value);

    if (learning.isNotEmpty() && MidiControllerValue::isLearnable (controller))
    {
        bindings.bind (std::exchange (learning, {}), controller);
        changed();
        return;
    }

    if (learning.isNotEmpty())
        return;

    const auto* binding = bindings.forController (controller);
    if (binding == nullptr)
        return;

    if (binding->target == MidiBindings::nextPreset || binding->target == MidiBindings::previousPreset)
    {
        if (MidiControllerValue::isPress (previousValue, value) && onPresetStep)
            onPresetStep (binding->target == MidiBindings::nextPreset ? 1 : -1);
        return;
    }

    moveParameter (*binding, previousValue, value);
}

void MidiControl::moveParameter (const MidiBindings::Binding& binding, int previousValue, int value)
{
    const auto* spec = specOf (binding.target);
    auto* parameter = processor.getParameterState().getParameter (binding.target);
    if (spec == nullptr || parameter == nullptr)
        return;

    if (spec->isToggle && binding.momentary)
        ParameterGestures::set (*parameter, MidiControllerValue::isHeld (value) ? 1.0f : 0.0f);
    else if (spec->isToggle && MidiControllerValue::isPress (previousValue, value))
        ParameterGestures::toggle (*parameter);
    else if (! spec->isToggle && ! spec->choices.isEmpty())
        ParameterGestures::choosePosition (*parameter, MidiControllerValue::toPosition (value, spec->choices.size()));
    else if (! spec->isToggle)
        ParameterGestures::set (*parameter, MidiControllerValue::toKnob (value));
}

// Kept in the settings as they change; the app writes the file.
void MidiControl::changed()
{
    if (settings != nullptr)
        settings->setValue (settingsKey, bindings.toText());
    if (onChange)
        onChange();
}
} // namespace pedal
