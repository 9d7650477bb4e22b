#include "TailEstimate.h"

#include "products/vornhale/model/CoilTuning.h"
#include "products/vornhale/model/ResonatorBank.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace vornhale
{
namespace
{
// The effect's tail ends where its output has fallen this far below its loudest: hosts take a
// track 90 dB below full scale for silent.
constexpr double tailDepthDecibels = 90.0;

// Seconds until the impulse response of two exponential decays in series, at the given rates in
// nepers per second (a rate of 0: no second stage), falls the given number of nepers below its peak.
double seriesDecaySeconds (double firstRate, double secondRate, double depthNepers)
{
    if (secondRate <= 0.0)
        return depthNepers / firstRate;

    // Equal rates give t·e^(−at), the limit of the difference below; keep the two apart.
    const double slower = std::min (firstRate, secondRate);
    const double faster = std::max (std::max (firstRate, secondRate), slower * (1.0 + 1.0e-6));
    const auto response = [=] (double t) { return std::exp (-slower * t) - std::exp (-faster * t); };

    const double peakTime = std::log (faster / slower) / (faster - slower);
    const double floorLevel = response (peakTime) * std::exp (-depthNepers);

    // Past its peak the response only falls: halve the interval that holds the floor's crossing.
    double early = peakTime;
    double late = peakTime + 2.0 * (depthNepers + 1.0) / slower;
    for (int halving = 0; halving < 60; ++halving)
    {
        const double middle = 0.5 * (early + late);
        (response (middle) > floorLevel ? early : late) = middle;
    }

    return late;
}

// Each loop of the coil rings at its own resonance ω with the quality Q of the resonance knob,
// its amplitude falling at ω/2Q nepers a second: the slowest is the lowest-tuned loop with the
// knobs at the bottom of the frequency range and the top of the resonance range. The gap, when it
// fires, and the corona leaks only take energy out faster.
double slowestCoilDecayRate (const ModeSettings& mode)
{
    const double lowestLoopHz = lowestCoilFrequencyHz * (mode.coilCount > 2 ? std::min (1.0, mode.tertiaryTuning) : 1.0);
    const double highestQ = lowestCoilQ * coilQRise;
    return juce::MathConstants<double>::twoPi * lowestLoopHz / (2.0 * highestQ);
}

// A comb of quality Q loses π/Q nepers a period, π·f/Q a second; the damping inside its loop only
// adds to that. 0 where the mode's resonators are silent.
double slowestResonatorDecayRate (const ModeSettings& mode)
{
    if (! mode.resonatorsEnabled)
        return 0.0;

    double rate = std::numeric_limits<double>::max();
    for (std::size_t resonator = 0; resonator < resonatorFrequencies.size(); ++resonator)
        rate = std::min (rate, juce::MathConstants<double>::pi * resonatorFrequencies[resonator] / resonatorQ[resonator]);
    return rate;
}
} // namespace

// The resonators hear the coil's ring, so the two decays run in series; the output trails the
// input by the latency.
double tailSecondsInMode (const ModeSettings& mode, double latencySeconds)
{
    const double depthNepers = tailDepthDecibels / 20.0 * std::log (10.0);
    return seriesDecaySeconds (slowestCoilDecayRate (mode), slowestResonatorDecayRate (mode), depthNepers) + latencySeconds;
}
} // namespace vornhale
