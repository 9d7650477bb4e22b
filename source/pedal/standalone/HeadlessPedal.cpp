/*
 * Ties a preset chooser and a MIDI control together without a window, so that the control's
 * program changes and preset steps choose the preset. listenTo adds a MIDI source by name, trying
 * JACK first and the system's inputs after it, while describe gathers the audio device, MIDI
 * sources, preset and mute state into one line. All of this works on the holder passed in, which
 * must outlive the object.
 */
#include "HeadlessPedal.h"

#include "pedal/plugin/PedalPluginProcessor.h"

namespace pedal
{
HeadlessPedal::HeadlessPedal (juce::StandalonePluginHolder& holderToUse, PedalPluginProcessor& pedal, juce::PropertiesFile* settings)
    : holder (holderToUse), presets (pedal, settings, PresetChoice::libraryOf (pedal)), midi (holder, pedal, settings)
{
    auto& control = midi.get();
    // Both callbacks hold this object's address, so it must stay where it was built for as long as
    // midi can call them.
    control.onProgramChange = [this] (int index) { presets.chooseInMenuOrder (index); };
    control.onPresetStep = [this] (int direction) { presets.step (direction); };
}

juce::String HeadlessPedal::listenTo (const juce::String& portName)
{
    auto& control = midi.get();
    // When JACK does not accept the name, the search goes on below, so a port that only the system
    // knows can still be found with JACK open.
    if (control.isJackMidiOpen() && control.connectJackMidiSource (portName))
        return {};

    for (const auto& input : juce::MidiInput::getAvailableDevices())
    {
        if (input.name != portName && input.identifier != portName)
            continue;

        holder.deviceManager.setMidiInputDeviceEnabled (input.identifier, true);
        // Enabling gives back no result, so the device manager is asked afterwards. The first
        // input whose name or identifier matches settles the outcome; a second one of the same
        // name is not tried.
        if (holder.deviceManager.isMidiInputDeviceEnabled (input.identifier))
            return {};
        return "the MIDI port \"" + portName + "\" cannot be opened: it is in use by another program";
    }

    return "there is no MIDI port \"" + portName + "\"" + (control.isJackMidiOpen() ? " on the JACK server or" : "")
           + " among the system's MIDI inputs";
}

juce::String HeadlessPedal::describe() const
{
    auto* device = holder.deviceManager.getCurrentAudioDevice();
    auto line = "playing through " + device->getTypeName() + " (" + device->getName() + ", " + juce::String (device->getCurrentSampleRate(), 0)
                + " Hz, " + juce::String (device->getCurrentBufferSizeSamples()) + " samples)";

    juce::StringArray sources;
    const auto& control = midi.get();
    if (control.isJackMidiOpen())
        sources.add ("JACK port \"" + HeldMidiControl::jackClientName() + ":" + JackMidiInput::portName + "\""
                     + (control.getJackMidiSources().isEmpty() ? juce::String() : " from " + control.getJackMidiSources().joinIntoString (", ")));
    for (const auto& input : juce::MidiInput::getAvailableDevices())
        if (holder.deviceManager.isMidiInputDeviceEnabled (input.identifier))
            sources.add ("\"" + input.name + "\"");
    line << "; MIDI: " << (sources.isEmpty() ? juce::String ("none") : sources.joinIntoString (", "));

    const auto chosen = presets.getChosen();
    line << "; preset: " << (chosen.isEmpty() ? juce::String ("none chosen") : "\"" + chosen + "\"");

    if ((bool) holder.getMuteInputValue().getValue())
        line << "; the input is muted: unmute it once in the app's window";
    return line;
}
} // namespace pedal
