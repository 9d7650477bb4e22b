/*
 * Turns incoming MIDI into parameter moves, preset steps and program changes on the message
 * thread. The input callbacks only fill two queues; a 10 ms timer empties them through handle(),
 * which notes the controller's value and then completes a pending learn, steps a preset or moves a
 * parameter. Changes to the bindings go through changed(), which stores them and then tells the
 * listener. The same timer watches the JACK client's counters and, once the graph has settled, has
 * followJackGraph() update, reconnect and store the remembered sources.
 */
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

// A client that closes takes its connections away a while before its ports (JACK waits for a
// process cycle in between, longer on a busy server): the graph is looked at once it has stood
// still this long, so that a controller unplugged is not taken for one the player disconnected.
constexpr juce::uint32 graphSettleMilliseconds = 500;
} // namespace

MidiControl::MidiControl (PedalPluginProcessor& processorToControl, juce::PropertiesFile* settingsToUse, juce::String clientName)
    : processor (processorToControl), settings (settingsToUse), jackClientName (std::move (clientName))
{
    if (settings != nullptr)
    {
        // The preset targets are no parameters, so they are listed by hand: reading drops a
        // binding whose target is not in this list.
        juce::StringArray targets { MidiBindings::nextPreset, MidiBindings::previousPreset };
        for (const auto& parameter : processor.getDefinition().parameters)
            targets.add (parameter.id);
        bindings = MidiBindings::fromText (settings->getValue (settingsKey), targets);
        const auto storedChannel = settings->getIntValue (programChangeChannelKey, MidiBindings::anyChannel);
        // A stored channel out of range becomes any channel: 17, say, would match no message and
        // silence Program Change.
        programChangeChannel = MidiBindings::isChannel (storedChannel) ? storedChannel : MidiBindings::anyChannel;
        jackSources = MidiSourcePatching::fromText (settings->getValue (jackSourcesKey));
    }
    startTimer (pollMilliseconds);
}

MidiControl::~MidiControl()
{
    // No tick may come while the client it polls is being closed.
    stopTimer();
    jack = nullptr;
}

void MidiControl::followAudioDevice (const juce::AudioIODevice* device)
{
    // A port that did not open (the server was busy, say) is tried again at the next change.
    const auto onJack = device != nullptr && device->getTypeName() == "JACK";
    // A client that is already open is kept, and its connections with it, when one JACK device
    // replaces another.
    if (onJack && (jack == nullptr || ! jack->isOpen()))
    {
        jack = std::make_unique<JackMidiInput> (jackClientName, fromJack);
        // Has to come before the first look below: the new port has no connections yet, and those
        // noted for the old port would otherwise pass for ones the player removed.
        jackSources.portOpened();
        // The counts belong to the client, so those seen on a former one mean nothing here. The
        // look that follows connects the remembered ports at once, without waiting for the graph
        // to change.
        graphChangesSeen = jack->getGraphChanges();
        portsGoneSeen = jack->getPortsGone();
        followJackGraph();
    }
    else if (! onJack)
    {
        jack = nullptr;
    }
}

bool MidiControl::connectJackMidiSource (const juce::String& fullPortName)
{
    // Not remembered here: the next followJackGraph() finds the port among the sources and adds
    // it.
    return jack != nullptr && jack->connectFrom (fullPortName);
}

// On the message thread, as all of JACK's graph work here: never in JACK's callbacks.
void MidiControl::followJackGraph()
{
    // Dropped even when there is no open port to look at, so the timer does not ask again until
    // the next change.
    graphToFollow = false;
    if (jack == nullptr || ! jack->isOpen())
        return;

    // The exchange stores the new count and gives back the old one: 3 before and 4 now means that
    // a port left since the last look, and then no missing connection is forgotten.
    const auto portsGoneBefore = std::exchange (portsGoneSeen, jack->getPortsGone());
    jackSources.follow ({ jack->getSources(), portsGoneBefore != portsGoneSeen,
                          [this] (const juce::String& port) { return jack->isOnTheServer (port); },
                          [this] (const juce::String& port) { return jack->connectFrom (port); } });

    if (settings != nullptr)
        settings->setValue (jackSourcesKey, jackSources.toText());
}

void MidiControl::learn (const juce::String& target)
{
    // A second call before a controller arrives replaces the first target.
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
    // Without this, a learn still waiting would bind the next controller right after everything
    // was forgotten.
    learning.clear();
    changed();
}

void MidiControl::setMomentary (const juce::String& target, bool momentary)
{
    bindings.setMomentary (target, momentary);
    changed();
}

void MidiControl::setChannel (const juce::String& target, int channel)
{
    bindings.setChannel (target, channel);
    changed();
}

void MidiControl::setProgramChangeChannel (int channel)
{
    // Clamped to the nearest end: 20 becomes 16, and -1 becomes 0, which is any channel.
    programChangeChannel = juce::jlimit (MidiBindings::anyChannel, MidiBindings::channelCount, channel);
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

// Null for the preset targets and for unknown ids, so callers have to check.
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
    // Comes before the check for JACK, since the other MIDI inputs work without it.
    handlePending();

    if (jack == nullptr)
        return;

    const auto now = juce::Time::getMillisecondCounter();
    if (const auto changes = jack->getGraphChanges(); changes != graphChangesSeen)
    {
        // Each change restarts the wait: changes at 0 and 300 ms lead to one look at about 800 ms.
        // The unsigned subtraction below stays right when the millisecond counter wraps.
        graphChangesSeen = changes;
        graphChangedAt = now;
        graphToFollow = true;
    }
    else if (graphToFollow && now - graphChangedAt >= graphSettleMilliseconds)
    {
        followJackGraph();
    }
}

void MidiControl::handlePending()
{
    const auto handleOne = [this] (const MidiControlMessage& message) { handle (message); };
    // Order is kept within each queue, not between the two.
    fromMidiInputs.takeAll (handleOne);
    fromJack.takeAll (handleOne);
}

void MidiControl::handle (const MidiControlMessage& message)
{
    const auto channel = MidiControllerValue::channelOf (message.status);
    if (message.isProgramChange())
    {
        if (MidiBindings::listensOn (programChangeChannel, channel) && onProgramChange)
            onProgramChange (message.first);
        return;
    }

    const int controller = message.first;
    const int value = message.second;
    // Noted before any of the returns below, so that the next message is compared with the real
    // last value even if this one was learnt or ignored. The indices fit: the channel is 1 to 16,
    // and push() refuses data bytes above 127.
    const auto previousValue = std::exchange (lastValues[static_cast<size_t> (channel - 1)][static_cast<size_t> (controller)], value);

    if (learning.isNotEmpty() && MidiControllerValue::isLearnable (controller))
    {
        // The exchange ends the learning before changed() calls the listener. The message that was
        // learnt does not also work its new target.
        bindings.bind (std::exchange (learning, {}), controller, channel);
        changed();
        return;
    }

    // A controller that cannot be learnt, such as bank select, moves nothing and leaves the
    // learning waiting.
    if (learning.isNotEmpty())
        return;

    const auto* binding = bindings.forController (channel, controller);
    if (binding == nullptr)
        return;

    if (binding->target == MidiBindings::nextPreset || binding->target == MidiBindings::previousPreset)
    {
        // 0 then 127 steps once; 127 then 0, or 64 then 127, does not.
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

    // A momentary switch follows each value, while a latching one acts on a press alone and
    // ignores the release. With three choices, 42 gives position 0 (126 / 128), 43 gives 1 and 86
    // gives 2. A knob at 64 stands at about 0.504.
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
    {
        settings->setValue (settingsKey, bindings.toText());
        settings->setValue (programChangeChannelKey, programChangeChannel);
    }
    // Called after the settings are written, and also when there are none.
    if (onChange)
        onChange();
}
} // namespace pedal
