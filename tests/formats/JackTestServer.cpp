/*
 * Starts a private jackd and provides the clients that play, record and send MIDI through it. The
 * server comes first, because its constructor sets the environment variable by which later clients
 * find it. The test thread prepares audio or messages, and JACK's process callbacks move them
 * cycle by cycle; atomics and one mutex pass the data between the two sides. The test thread then
 * polls a counter that the callbacks raise to learn that the work is done.
 */
#include "JackTestServer.h"

#include <jack/midiport.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <unistd.h>

JackTestServer::JackTestServer (const juce::File& logFolder)
{
    // A name of its own for each server, also within one process: a test that follows another in
    // the same process would otherwise find the name still held by the server going away, and its
    // clients would talk to that one as it closes.
    static std::atomic<int> serversStarted { 0 };
    // Process 4711 names its first server vornhale-test-4711-1 and its second
    // vornhale-test-4711-2.
    const auto name = "vornhale-test-" + juce::String ((int) getpid()) + "-" + juce::String (++serversStarted);
    setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
    setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);

    // Synchronous, with a long client timeout: on a loaded test machine a client that is late for a
    // cycle delays that cycle instead of dropping out of it, so what is played is all recorded.
    jackd = std::make_unique<ChildProcessGuard> (juce::StringArray { "jackd", "--no-realtime", "--sync", "--timeout", "10000",
                                                                     "-n", name, "-d", "dummy",
                                                                     "-r", juce::String ((int) sampleRate),
                                                                     "-p", juce::String (periodSize), "-C", "2", "-P", "2" },
                                                 logFolder.getChildFile ("jackd.log"));

    // A started process does not yet take clients, so a probe client is opened until one succeeds,
    // for up to ten seconds. JackNoStartServer keeps the library from launching a server of its
    // own, which would answer the probe in place of this one.
    ready = jackd->started() && waitUntil ([]
    {
        jack_status_t status {};
        auto* client = jack_client_open ("vornhale-probe", JackNoStartServer, &status);
        if (client == nullptr)
            return false;
        jack_client_close (client);
        return true;
    }, 10000);
}

juce::StringArray JackTestServer::portsOf (const juce::String& clientName, bool inputs, const char* type)
{
    juce::StringArray names;
    jack_status_t status {};
    auto* client = jack_client_open ("vornhale-lister", JackNoStartServer, &status);
    if (client == nullptr)
        return names;

    // JACK reads the name as a regular expression, so special characters in clientName act as a
    // pattern. The result is null when nothing matches, which leaves the list empty.
    if (const auto** ports = jack_get_ports (client, (clientName + ":.*").toRawUTF8(), type,
                                             inputs ? JackPortIsInput : JackPortIsOutput))
    {
        for (auto** port = ports; *port != nullptr; ++port)
            names.add (*port);
        // The array belongs to the JACK library's allocator and goes back through jack_free; the
        // names were copied before.
        jack_free (ports);
    }

    jack_client_close (client);
    return names;
}

int JackTestServer::latencyOf (const juce::String& portName, bool capture)
{
    jack_status_t status {};
    auto* client = jack_client_open ("vornhale-latency", JackNoStartServer, &status);
    // An unreachable server gives -1 too, the same as an unknown port.
    if (client == nullptr)
        return -1;

    int latency = -1;
    if (auto* port = jack_port_by_name (client, portName.toRawUTF8()))
    {
        jack_latency_range_t range {};
        jack_port_get_latency_range (port, capture ? JackCaptureLatency : JackPlaybackLatency, &range);
        latency = (int) range.max;
    }

    jack_client_close (client);
    return latency;
}

// Registers all ports and sets the callbacks before activating, because the callbacks walk the
// port lists as soon as the clients are active, and JACK takes a process callback only from an
// inactive client. If just one client opens, no ports are made and the destructor closes that one.
JackPlayRecord::JackPlayRecord (int numChannels)
{
    jack_status_t status {};
    player = jack_client_open ("vornhale-player", JackNoStartServer, &status);
    recorder = jack_client_open ("vornhale-recorder", JackNoStartServer, &status);
    if (! isOpen())
        return;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        outputs.push_back (jack_port_register (player, ("out_" + juce::String (channel + 1)).toRawUTF8(),
                                               JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
        inputs.push_back (jack_port_register (recorder, ("in_" + juce::String (channel + 1)).toRawUTF8(),
                                              JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
    }

    jack_set_process_callback (player, processPlayer, this);
    jack_set_process_callback (recorder, processRecorder, this);
    jack_activate (player);
    jack_activate (recorder);
}

JackPlayRecord::~JackPlayRecord()
{
    for (auto* client : { player, recorder })
        if (client != nullptr)
            jack_client_close (client);
}

// Needs at least one port name per channel in each list and ignores further ones. It stops at the
// first connection that fails, and those made before it stay.
bool JackPlayRecord::connect (const juce::StringArray& playInto, const juce::StringArray& recordFrom)
{
    if (! isOpen() || playInto.size() < (int) outputs.size() || recordFrom.size() < (int) inputs.size())
        return false;

    for (size_t channel = 0; channel < outputs.size(); ++channel)
        if (jack_connect (player, jack_port_name (outputs[channel]), playInto[(int) channel].toRawUTF8()) != 0
            || jack_connect (recorder, recordFrom[(int) channel].toRawUTF8(), jack_port_name (inputs[channel])) != 0)
            return false;

    return true;
}

// The buffers and the start frame are set while disarmed, and arming comes last, as that is what
// lets the callbacks touch them. The signal needs a channel for every output port, since the
// player reads each by its index.
juce::AudioBuffer<float> JackPlayRecord::playAndRecord (const juce::AudioBuffer<float>& signal, int extraSamples)
{
    toPlay = signal;
    recorded.setSize ((int) inputs.size(), signal.getNumSamples() + extraSamples);
    recorded.clear();
    recordedUpTo = 0;

    // A few periods ahead, so that both clients see the start before it comes.
    startFrame = jack_frame_time (player) + 4 * (jack_nframes_t) JackTestServer::periodSize;
    armed = true;

    // Gives up after a minute; samples that never came then stay at the zeros set above.
    waitUntil ([this] { return recordedUpTo.load() >= recorded.getNumSamples(); }, 60000);
    armed = false;
    return recorded;
}

// Both clients index their buffers by frames since the start, taken from the cycle's frame time.
int JackPlayRecord::processPlayer (jack_nframes_t numFrames, void* owner)
{
    auto& self = *static_cast<JackPlayRecord*> (owner);
    const auto now = jack_last_frame_time (self.player);
    // Signed, because cycles before the start give a negative offset: with the start at frame
    // 10000 and the cycle at 9900 it is -100, so the signal's first sample goes to i = 100 of this
    // cycle.
    const auto offset = (juce::int64) now - (juce::int64) self.startFrame.load();

    for (size_t channel = 0; channel < self.outputs.size(); ++channel)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (self.outputs[channel], numFrames));
        for (jack_nframes_t i = 0; i < numFrames; ++i)
        {
            const auto index = offset + (juce::int64) i;
            // Silence is written outside the signal and while disarmed, since JACK does not clear
            // an output buffer for the client.
            out[i] = self.armed && index >= 0 && index < self.toPlay.getNumSamples()
                         ? self.toPlay.getSample ((int) channel, (int) index) : 0.0f;
        }
    }

    return 0;
}

int JackPlayRecord::processRecorder (jack_nframes_t numFrames, void* owner)
{
    auto& self = *static_cast<JackPlayRecord*> (owner);
    if (! self.armed)
        return 0;

    const auto now = jack_last_frame_time (self.recorder);
    const auto offset = (juce::int64) now - (juce::int64) self.startFrame.load();

    for (size_t channel = 0; channel < self.inputs.size(); ++channel)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (self.inputs[channel], numFrames));
        for (jack_nframes_t i = 0; i < numFrames; ++i)
        {
            const auto index = offset + (juce::int64) i;
            if (index >= 0 && index < self.recorded.getNumSamples())
                self.recorded.setSample ((int) channel, (int) index, in[i]);
        }
    }

    // Raised after the samples are stored, so the waiting test thread finds them in place. An
    // offset of -100 with 256 frames gives 156; one of -1000 gives -744, and the maximum keeps the
    // count at 0.
    self.recordedUpTo = (int) std::max<juce::int64> (self.recordedUpTo.load(), offset + (juce::int64) numFrames);
    return 0;
}

JackMidiSender::JackMidiSender()
{
    jack_status_t status {};
    // With the exact name required, opening fails if the name is taken; otherwise JACK would
    // choose a variant and portName() would no longer match.
    client = jack_client_open (clientName, static_cast<jack_options_t> (JackNoStartServer | JackUseExactName), &status);
    if (client == nullptr)
        return;

    port = jack_port_register (client, outputName, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    pending.reserve (16);
    jack_set_process_callback (client, process, this);
    // A failure here leaves client null, which the other methods check, so a half-made sender
    // counts as not connected.
    if (port == nullptr || jack_activate (client) != 0)
    {
        jack_client_close (client);
        client = nullptr;
    }
}

JackMidiSender::~JackMidiSender()
{
    if (client != nullptr)
        jack_client_close (client);
}

bool JackMidiSender::connectTo (const juce::String& inputPortName)
{
    // The app may have connected it already, as it does with a controller it remembers.
    return client != nullptr && port != nullptr
           && (jack_connect (client, jack_port_name (port), inputPortName.toRawUTF8()) == 0 || connections().contains (inputPortName));
}

bool JackMidiSender::disconnectFrom (const juce::String& inputPortName)
{
    // False also when the two ports were not connected.
    return client != nullptr && port != nullptr && jack_disconnect (client, jack_port_name (port), inputPortName.toRawUTF8()) == 0;
}

juce::StringArray JackMidiSender::connections() const
{
    juce::StringArray names;
    if (client == nullptr || port == nullptr)
        return names;

    // JACK returns null rather than an empty list when there are no connections.
    if (const auto** connected = jack_port_get_all_connections (client, port))
    {
        for (auto** name = connected; *name != nullptr; ++name)
            names.add (*name);
        jack_free (connected);
    }
    return names;
}

void JackMidiSender::send (std::vector<std::uint8_t> message)
{
    int target = 0;
    {
        const std::scoped_lock lock (pendingLock);
        pending.push_back (std::move (message));
        // The target is the total sent once this message is out: with 3 sent and 2 now queued it
        // is 5. It is taken under the lock because the callback changes both numbers under it. The
        // lock is released before the wait, or the callback could never take the queue.
        target = sent.load() + (int) pending.size();
    }
    if (! waitUntil ([&] { return sent.load() >= target; }, 10000))
        ADD_FAILURE() << "the MIDI controller's client never had a process cycle to send in";
}

// The test's own client: it may skip a cycle when the test holds the queue, never wait for it.
int JackMidiSender::process (jack_nframes_t numFrames, void* owner)
{
    auto& self = *static_cast<JackMidiSender*> (owner);
    auto* buffer = jack_port_get_buffer (self.port, numFrames);
    // Needed in every cycle, also one that sends nothing, because the buffer may still hold
    // earlier events.
    jack_midi_clear_buffer (buffer);

    const std::unique_lock lock (self.pendingLock, std::try_to_lock);
    if (! lock.owns_lock())
        return 0;

    // All queued messages go out at frame 0 of the cycle, in the order they were queued.
    for (const auto& message : self.pending)
        jack_midi_event_write (buffer, 0, message.data(), message.size());
    self.sent += (int) self.pending.size();
    self.pending.clear();
    return 0;
}
