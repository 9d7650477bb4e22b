#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace pedal
{
// A controller or program change as it came in: the status byte (with its channel) and the two
// data bytes (a program change has one).
struct MidiControlMessage
{
    std::uint8_t status = 0;
    std::uint8_t first = 0;
    std::uint8_t second = 0;

    bool isController() const noexcept { return (status & 0xf0) == 0xb0; }
    bool isProgramChange() const noexcept { return (status & 0xf0) == 0xc0; }
};

// Controller and program changes on their way from the thread a MIDI input delivers on (JACK's
// process thread, or JUCE's MIDI input thread) to the message thread, through a ring of fixed
// size: pushing never allocates, locks or waits, so it is safe on a real-time thread. Everything
// else MIDI carries (notes, clock, sysex) is left out on the spot, so that a controller sending
// clock cannot crowd out its own switches. One thread pushes and one thread takes (JUCE calls its
// MIDI inputs' callbacks one at a time, under its device manager's lock).
class MidiControlQueue
{
public:
    // False when the message is not a controller or program change, or when the ring is full
    // because the message thread has not kept up: the message is then dropped, never waited for.
    bool push (const std::uint8_t* bytes, std::size_t size) noexcept
    {
        if (bytes == nullptr || size < 2)
            return false;

        MidiControlMessage message { bytes[0], bytes[1], size > 2 ? bytes[2] : std::uint8_t { 0 } };
        const auto dataBytesValid = (message.first & 0x80) == 0 && (message.second & 0x80) == 0;
        if (! dataBytesValid || ! ((message.isController() && size >= 3) || message.isProgramChange()))
            return false;

        const auto scope = fifo.write (1);
        if (scope.blockSize1 < 1)
            return false;

        ring[static_cast<std::size_t> (scope.startIndex1)] = message;
        return true;
    }

    template <typename Handler>
    void takeAll (Handler&& handle)
    {
        while (fifo.getNumReady() > 0)
        {
            MidiControlMessage message;
            {
                const auto scope = fifo.read (1);
                message = ring[static_cast<std::size_t> (scope.startIndex1)];
            }
            handle (message);
        }
    }

    static constexpr int capacity = 512;

private:
    juce::AbstractFifo fifo { capacity };
    std::array<MidiControlMessage, capacity> ring {};
};
} // namespace pedal
