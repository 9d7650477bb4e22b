/*
 * Compares the tail lengths that tailSecondsInMode works out with the ring measured from a running
 * engine, then checks that the engine reports the longest of them. The bounds work both ways, so a
 * figure may be neither too short nor far too long.
 */
#include "VornhaleTestSupport.h"
#include "../../common/RingAfterABurst.h"

#include "products/vornhale/engine/TailEstimate.h"

#include <gtest/gtest.h>

using namespace vornhale;

// Each mode's own tail, worked out from its slowest resonances, against the ring the engine really
// makes at the knob settings that ring longest, after a loud burst.
namespace
{
using namespace vornhale_test;

double ringAfterABurst (int modeIndex, double sampleRate)
{
    // Lowest frequency and full resonance are stored before prepare; full mix then takes the dry
    // burst out of the measurement.
    auto engine = makePreparedEngine (sampleRate, 512, modeIndex, 0.0f, 1.0f);
    engine->setParameter (field, 1.0f);
    engine->setParameter (arc, 0.5f);
    engine->setParameter (mix, 1.0f);

    return secondsOfRingAfterABurst (sampleRate, 512, 11, [&] (juce::AudioBuffer<float>& block) { engine->process (block); });
}

TEST (VornhaleTail, EachModesFigureCoversItsRingAndIsNotTwiceIt)
{
    for (const double sampleRate : { 44100.0, 96000.0 })
        for (const int modeIndex : { VornhaleMode::coil, VornhaleMode::tower, VornhaleMode::wardenclyffe })
        {
            SCOPED_TRACE ("mode " + juce::String (modeIndex) + " at " + juce::String (sampleRate) + " Hz");
            const auto engine = makePreparedEngine (sampleRate, 512, modeIndex);
            // The latency is counted in samples, and dividing by the rate turns it into the
            // seconds the estimate takes.
            const auto figure = tailSecondsInMode (modeTable[(size_t) modeIndex], engine->getLatencySamples() / sampleRate);
            const auto ring = ringAfterABurst (modeIndex, sampleRate);
            EXPECT_LE (ring, figure);
            // A ring of 3 s allows a figure from 3 to 6 s.
            EXPECT_GE (ring, 0.5 * figure);
        }
}

TEST (VornhaleTail, TheReportedFigureIsTheLongestModesAndHoldsWhateverTheControls)
{
    // Prepared in coil mode, yet the report has to cover the longest mode.
    auto engine = makePreparedEngine (48000.0, 512, VornhaleMode::coil);
    const auto reported = engine->getTailSeconds();

    double longest = 0.0;
    for (const int modeIndex : { VornhaleMode::coil, VornhaleMode::tower, VornhaleMode::wardenclyffe })
        longest = std::max (longest, tailSecondsInMode (modeTable[(size_t) modeIndex], engine->getLatencySamples() / 48000.0));
    EXPECT_EQ (reported, longest);

    for (int slot = 0; slot < VornhaleParameter::count; ++slot)
        engine->setParameter (slot, slot == mode ? 2.0f : 0.9f);
    EXPECT_EQ (engine->getTailSeconds(), reported);
}
} // namespace
