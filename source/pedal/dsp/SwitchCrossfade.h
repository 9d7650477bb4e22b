#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace pedal
{
// Switches a pedal's effect in and out without a click: on every change the output fades between
// the effect and the latency-aligned dry signal. The blend is linear, dry + g·(effect − dry),
// rather than equal-power: the effect carries the same delayed dry signal wherever its mix is
// below full, and the two add in phase, so a linear blend keeps their level steady, and where
// the effect equals the dry signal (mix at 0) every blended sample is exactly the dry one.
//
// An engine switched back in starts from rest and first runs unheard for a warm-up as long as
// its latency, so that its own delayed dry signal holds the real input before it is heard.
class SwitchCrossfade
{
public:
    // The next block takes the switch as it finds it, without a fade: nothing has sounded yet.
    void prepare (int fadeSamples, int warmUpSamples);

    // Takes the switch's position at the start of a block. True when the engine must start over
    // from rest before it runs again (it was silent and is switched back in).
    bool beginBlock (bool switchedIn);

    // The engine runs while its output is heard, fades, or warms up.
    bool isEngineRunning() const noexcept { return running; }

    // Blends the engine's output in `wet` (from startSample) with the dry samples (from 0), in
    // place, on the first numChannels channels; without the engine running, copies the dry signal
    // as it is. While the engine runs, a non-finite dry sample counts as silence: in a blend, even
    // the dry side's zero gain would carry it into the output.
    void apply (juce::AudioBuffer<float>& wet, int startSample, const juce::AudioBuffer<float>& dry,
                int numSamples, int numChannels);

private:
    int fadeLength = 1;
    int warmUpLength = 0;
    int fadePosition = 0;      // 0: dry only, fadeLength: effect only
    int warmUpRemaining = 0;
    bool target = true;
    bool running = true;
    bool snapAtNextBlock = true;
};
} // namespace pedal
