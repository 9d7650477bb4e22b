#include "../common/AudioChecks.h"
#include "../common/PluginLayouts.h"
#include "pedal/plugin/PedalPluginProcessor.h"
#include "products/vornhale/VornhaleDefinition.h"
#include "products/vornhale/VornhaleParameters.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace pedal;
using namespace vornhale;

// Drives the whole audio path with fuzzed preparation, layout, parameter values, block sizes and
// audio, including non-finite samples. Every output sample must be finite and no larger than the
// loudest finite input plus the saturated wet signal (at most sqrt 2 in a mono sum).
namespace
{
class FuzzInput
{
public:
    FuzzInput (const std::uint8_t* dataToUse, std::size_t sizeToUse) : data (dataToUse), size (sizeToUse) {}

    bool exhausted() const { return position >= size; }

    std::uint8_t byte() { return position < size ? data[position++] : 0; }

    int integer (int maximum) { return ((int) byte() << 8 | byte()) % (maximum + 1); }

    float unit() { return (float) byte() / 255.0f; }

    // Mostly ordinary audio, sometimes very hot, sometimes not a number at all.
    float sample (float gain)
    {
        const auto code = byte();
        if (code == 0xff)
            return std::numeric_limits<float>::quiet_NaN();
        if (code == 0xfe)
            return (byte() & 1) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        return ((float) code / 127.5f - 1.0f) * gain;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

const double sampleRates[] { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
const float inputGains[] { 1.0f, 0.01f, 4.0f, 1000.0f };
constexpr float largestWet = 1.4143f;
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static PedalPluginProcessor processor { makeVornhaleDefinition() };

    FuzzInput input (data, size);
    const auto channels = (input.byte() & 1) + 1;
    const auto sampleRate = sampleRates[input.byte() % std::size (sampleRates)];
    const auto announcedBlockSize = input.integer (2048);
    const auto gain = inputGains[input.byte() % std::size (inputGains)];

    processor.setBusesLayout (sameLayoutInAndOut (channels));
    processor.prepareToPlay (sampleRate, announcedBlockSize);

    juce::AudioBuffer<float> buffer (channels, 4096);
    juce::MidiBuffer midi;

    // The dry path delays the input, so an earlier block's loudest sample may appear in a later one.
    float loudestInput = 0.0f;

    for (int block = 0; block < 8 && ! input.exhausted(); ++block)
    {
        for (int knob = 0; knob < VornhaleParameter::knobCount; ++knob)
            processor.getParameters()[knob]->setValueNotifyingHost (input.unit());
        processor.getParameters()[VornhaleParameter::mode]->setValueNotifyingHost (input.unit());
        processor.getParameters()[VornhaleParameter::active]->setValueNotifyingHost (input.byte() < 230 ? 1.0f : 0.0f);

        const auto numSamples = input.integer (4096);
        buffer.setSize (channels, numSamples, false, false, true);

        for (int sample = 0; sample < numSamples; ++sample)
            for (int channel = 0; channel < channels; ++channel)
            {
                const auto value = input.sample (gain);
                buffer.setSample (channel, sample, value);
                if (std::isfinite (value))
                    loudestInput = std::max (loudestInput, std::abs (value));
            }

        const bool switchedIn = processor.getParameters()[VornhaleParameter::active]->getValue() >= 0.5f;
        processor.processBlock (buffer, midi);

        if (! switchedIn)
            continue;

        if (firstNonFiniteSample (buffer) || buffer.getMagnitude (0, numSamples) > loudestInput + largestWet)
            __builtin_trap();
    }

    return 0;
}
