#pragma once

#include "MidiControlQueue.h"

#include <atomic>
#include <memory>

namespace pedal
{
// A JACK client of the app's own with one MIDI input port, so that a foot controller on a JACK
// system reaches the app without a bridge to ALSA. What arrives goes into the queue from JACK's
// process thread. JACK's library is opened at run time, as JUCE opens it for the audio, so that
// the app still starts where JACK is not installed; there the port simply does not open.
class JackMidiInput
{
public:
    JackMidiInput (const juce::String& clientName, MidiControlQueue& queue);
    ~JackMidiInput();

    bool isOpen() const noexcept { return client != nullptr; }

    // The graph as the server has it now: the full names of the ports connected to the input, and
    // whether a port is on the server. For the message thread; never from JACK's own threads.
    juce::StringArray getSources() const;
    bool isOnTheServer (const juce::String& fullPortName) const;
    // True too when it was connected already.
    bool connectFrom (const juce::String& fullPortName);

    // Counts every port that came or went and every connection made or removed anywhere on the
    // server, so that the message thread can look at the graph again once it has settled.
    std::uint32_t getGraphChanges() const noexcept { return graphChanges.load(); }
    // Counts the ports that left the server.
    std::uint32_t getPortsGone() const noexcept { return portsGone.load(); }

    static constexpr const char* portName = "midi_in";

private:
    struct Library;
    static int process (std::uint32_t frames, void* self);
    // On JACK's notification thread, where no call into JACK may be made: only counted.
    static void noteGraphChange (void* self, bool portGone) noexcept;

    MidiControlQueue& queue;
    std::unique_ptr<Library> library;
    void* client = nullptr;
    void* port = nullptr;
    std::atomic<std::uint32_t> graphChanges { 0 }, portsGone { 0 };
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free, "JACK's callbacks may not wait for a lock");

    JUCE_DECLARE_NON_COPYABLE (JackMidiInput)
};
} // namespace pedal
