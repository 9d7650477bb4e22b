#pragma once

#include <cmath>

namespace pedal
{
// A one-channel state-variable filter in the topology-preserving (trapezoidal) form, second order,
// Butterworth damping. Its arithmetic is that of JUCE's dsp::StateVariableTPTFilter<float>
// operation for operation, so it gives the same samples; it is inline and holds its state in
// members rather than per-channel vectors, so that a loop running it beside other recursive work
// keeps everything in registers instead of losing them to a call per sample.
class StateVariableFilter
{
public:
    // Sets the cutoff for the rate the filter runs at and clears its state.
    void prepare (double sampleRate, float cutoffHz)
    {
        constexpr double pi = 3.141592653589793238;
        const auto butterworthResonance = (float) (1.0 / std::sqrt (2.0));

        g = (float) std::tan (pi * cutoffHz / sampleRate);
        r2 = (float) (1.0 / butterworthResonance);
        h = (float) (1.0 / (1.0 + r2 * g + g * g));
        reset();
    }

    void reset() noexcept
    {
        s1 = 0.0f;
        s2 = 0.0f;
    }

    float processLowPass (float x) noexcept { return process (x).lowPass; }
    float processHighPass (float x) noexcept { return process (x).highPass; }

private:
    struct Outputs
    {
        float lowPass, highPass;
    };

    Outputs process (float x) noexcept
    {
        const float highPass = h * (x - s1 * (g + r2) - s2);

        const float bandPass = highPass * g + s1;
        s1 = highPass * g + bandPass;

        const float lowPass = bandPass * g + s2;
        s2 = bandPass * g + lowPass;

        return { lowPass, highPass };
    }

    float g = 0.0f, h = 0.0f, r2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
};
} // namespace pedal
