#pragma once

#include <cmath>
#include <numbers>

// What the engine benchmark and the side-by-side comparison play through the engine and how they
// move its knobs, so that their figures speak of the same work.
namespace vornhale
{
// The right channel plays the guitar a little quieter than the left.
inline constexpr float benchmarkRightChannelLevel = 0.9f;

// A plucked, decaying note with some harmonics, at `time` seconds: enough level to fire the gap
// regularly.
inline float benchmarkGuitarSample (double time)
{
    const double pluckPeriod = 0.5;
    const double sinceAttack = std::fmod (time, pluckPeriod);
    const double envelope = std::exp (-6.0 * sinceAttack);
    const double twoPiT = 2.0 * std::numbers::pi * time;
    return (float) (0.8 * envelope
                    * (std::sin (110.0 * twoPiT) + 0.4 * std::sin (220.0 * twoPiT) + 0.2 * std::sin (330.0 * twoPiT)));
}

// A knob's value at `time` seconds when automated: the knobs swept by slow, out-of-step
// triangles, as a user's automation would move them.
inline float benchmarkAutomatedKnob (int knob, double time)
{
    const double cycle = std::fmod (time / (1.3 + 0.7 * knob), 1.0);
    return (float) (cycle < 0.5 ? 2.0 * cycle : 2.0 - 2.0 * cycle);
}
} // namespace vornhale
