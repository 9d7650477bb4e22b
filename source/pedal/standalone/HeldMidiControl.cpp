/*
 * Takes over the holder's MIDI: the player is unregistered as receiver and the control registered
 * in its place. The control is then given the current audio device, at once and again whenever the
 * device manager announces a change.
 */
#include "HeldMidiControl.h"

namespace pedal
{
HeldMidiControl::HeldMidiControl (juce::StandalonePluginHolder& holderToUse, PedalPluginProcessor& pedal, juce::PropertiesFile* settings)
    : holder (holderToUse), control (pedal, settings, jackClientName())
{
    // The empty identifier stands for every enabled input, and a callback is removed only under
    // the identifier it was added with.
    holder.deviceManager.removeMidiInputDeviceCallback ({}, &holder.player);
    holder.deviceManager.addMidiInputDeviceCallback ({}, &control);
    holder.deviceManager.addChangeListener (this);
    control.followAudioDevice (holder.deviceManager.getCurrentAudioDevice());
}

HeldMidiControl::~HeldMidiControl()
{
    holder.deviceManager.removeChangeListener (this);
    holder.deviceManager.removeMidiInputDeviceCallback ({}, &control);
}

juce::String HeldMidiControl::jackClientName()
{
    return juce::JUCEApplicationBase::getInstance()->getApplicationName() + " MIDI";
}

void HeldMidiControl::changeListenerCallback (juce::ChangeBroadcaster*)
{
    control.followAudioDevice (holder.deviceManager.getCurrentAudioDevice());
}
} // namespace pedal
