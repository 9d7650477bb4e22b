#pragma once

#include "ChildProcessGuard.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <jack/jack.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include <atomic>
#include <memory>

// A JACK server of the test's own, on the dummy driver: no sound card and no realtime rights
// needed. Clients this process and its children open find it through JACK_DEFAULT_SERVER.
class JackTestServer
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int periodSize = 256;

    explicit JackTestServer (const juce::File& logFolder);

    bool isReady() const noexcept { return ready; }

    // The full names of a client's ports of a type (audio unless told), inputs or outputs, in
    // their order.
    static juce::StringArray portsOf (const juce::String& clientName, bool inputs, const char* type = JACK_DEFAULT_AUDIO_TYPE);

    // The latency JACK has for a port, in the capture direction (from the signal's source to the
    // port) or the playback direction (from the port to where the signal is heard), the largest of
    // its range; -1 when there is no such port.
    static int latencyOf (const juce::String& portName, bool capture);

private:
    std::unique_ptr<ChildProcessGuard> jackd;
    bool ready = false;
};

// A player client and a recorder client: what the player plays into some ports, the recorder
// takes from others, the two counted from the same cycle, so that a signal through a client
// between them comes back with exactly that client's delay.
class JackPlayRecord
{
public:
    explicit JackPlayRecord (int numChannels);
    ~JackPlayRecord();

    bool isOpen() const noexcept { return player != nullptr && recorder != nullptr; }

    bool connect (const juce::StringArray& playInto, const juce::StringArray& recordFrom);

    // Plays the signal and records as long again plus extraSamples; blocks until done.
    juce::AudioBuffer<float> playAndRecord (const juce::AudioBuffer<float>& signal, int extraSamples);

private:
    static int processPlayer (jack_nframes_t, void*);
    static int processRecorder (jack_nframes_t, void*);

    jack_client_t* player = nullptr;
    jack_client_t* recorder = nullptr;
    std::vector<jack_port_t*> outputs, inputs;
    juce::AudioBuffer<float> toPlay, recorded;
    std::atomic<jack_nframes_t> startFrame { 0 };
    std::atomic<bool> armed { false };
    std::atomic<int> recordedUpTo { 0 };
};

// A MIDI controller on the test's JACK server: a client with one MIDI output port, sending what the
// test gives it at the next process cycle.
class JackMidiSender
{
public:
    JackMidiSender();
    ~JackMidiSender();

    bool connectTo (const juce::String& inputPortName);
    bool disconnectFrom (const juce::String& inputPortName);
    // The full names of the ports its output is connected to.
    juce::StringArray connections() const;

    // Queued for the next cycle; waits until that cycle has sent it. Channels count from 1.
    void send (std::vector<std::uint8_t> message);
    void sendController (int controller, int value, int channel = 1)
    {
        send ({ (std::uint8_t) (0xb0 + channel - 1), (std::uint8_t) controller, (std::uint8_t) value });
    }
    void sendProgramChange (int program, int channel = 1) { send ({ (std::uint8_t) (0xc0 + channel - 1), (std::uint8_t) program }); }

    // Its output's full name, the same each time one is made, as a device's port is.
    static juce::String portName() { return juce::String (clientName) + ":" + outputName; }

private:
    static constexpr const char* clientName = "vornhale-midi-sender";
    static constexpr const char* outputName = "out";

    static int process (jack_nframes_t, void*);

    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    std::mutex pendingLock;
    std::vector<std::vector<std::uint8_t>> pending;
    std::atomic<int> sent { 0 };
};
