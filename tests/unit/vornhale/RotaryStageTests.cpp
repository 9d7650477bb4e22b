#include "VornhaleTestSupport.h"

#include "products/vornhale/engine/RotaryStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace vornhale;
using namespace vornhale_test;

namespace
{
constexpr double rate = 48000.0;

// Slip at which Kloss's torque 2 / (s/sb + sb/s) balances the drag 0.05·(1 − s)², found by
// bisection: the rotor settles at (1 − s) of its synchronous frequency.
double balancedSlip()
{
    const auto excessTorque = [] (double s) { return 2.0 / (s / 0.25 + 0.25 / s) - 0.05 * (1.0 - s) * (1.0 - s); };
    double low = 1e-9, high = 0.25;
    for (int i = 0; i < 200; ++i)
    {
        const double mid = 0.5 * (low + high);
        (excessTorque (mid) > 0.0 ? high : low) = mid;
    }
    return 0.5 * (low + high);
}

// Seconds a rotor needs from rest to 90 % of its synchronous frequency.
double timeToNinetyPercent (double inertia, double synchronousFrequency)
{
    Rotor rotor { 0.0, 0.0, inertia, 0.25, 0.05, 0.0 };
    int samples = 0;
    while (rotor.speed < 0.9 * synchronousFrequency && samples < 60 * (int) rate)
    {
        rotor.update (synchronousFrequency, 1.0 / rate);
        ++samples;
    }
    return samples / rate;
}

// A rotary stage prepared for a rate, and the coil frequency the mode's coil has at the given
// frequency knob.
struct RotaryUnderTest
{
    RotaryStage stage;
    const ModeSettings& mode;
    double coilFrequency;

    RotaryUnderTest (double sampleRate, int modeIndex, float frequencyValue = 0.5f)
        : mode (modeTable[(size_t) modeIndex]), coilFrequency (tuning (modeIndex, frequencyValue, 0.5f, sampleRate).coilFrequency)
    {
        stage.prepare (sampleRate);
    }

    // One sample through the stage: the wet sample and the field value in, the pair out.
    std::pair<float, float> process (float x, float field)
    {
        float left, right;
        stage.process (&x, &field, &left, &right, 1, mode, coilFrequency);
        return { left, right };
    }

    // Silence with the rotors' orbit at zero, in blocks.
    void runSilence (int numSamples)
    {
        constexpr int block = 512;
        const std::vector<float> silence (block, 0.0f);
        std::vector<float> left (block), right (block);
        for (int done = 0; done < numSamples; done += block)
            stage.process (silence.data(), silence.data(), left.data(), right.data(), std::min (block, numSamples - done), mode, coilFrequency);
    }
};
} // namespace

TEST (RotaryStage, RotorsSpinUpWithTheirInertiaWhateverTheTarget)
{
    const struct
    {
        double inertia, seconds, tolerance;
    } rotors[] = { { 0.5, 0.65, 0.05 }, { 1.8, 2.3, 0.1 } };

    for (const auto& r : rotors)
        for (double target : { 0.31, 2.0, 11.7 })
            EXPECT_NEAR (timeToNinetyPercent (r.inertia, target), r.seconds, r.tolerance)
                << "inertia " << r.inertia << ", target " << target << " Hz";
}

TEST (RotaryStage, RotorsSettleWhereMotorTorqueBalancesDragAndBassRunsAtEightySixPercent)
{
    const double settledRatio = 1.0 - balancedSlip();
    EXPECT_NEAR (settledRatio, 0.994, 0.001);

    for (int modeIndex : { VornhaleMode::coil, VornhaleMode::tower, VornhaleMode::wardenclyffe })
    {
        RotaryUnderTest rotary (rate, modeIndex, 0.3f);
        const auto& row = modeTable[(size_t) modeIndex];

        rotary.runSilence (15 * (int) rate);

        const auto& stage = rotary.stage;
        const double sync = row.syncBaseFrequency * std::pow (rotary.coilFrequency / 800.0, row.syncExponent);
        EXPECT_NEAR (stage.synchronousFrequency(), sync, 1e-12 * sync) << "mode " << modeIndex;
        EXPECT_NEAR (stage.trebleRotor().speed, settledRatio * sync, 1e-4 * sync) << "mode " << modeIndex;
        EXPECT_NEAR (stage.bassRotor().speed, settledRatio * 0.86 * sync, 1e-4 * sync) << "mode " << modeIndex;
        EXPECT_GE (stage.trebleRotor().phase, 0.0);
        EXPECT_LT (stage.trebleRotor().phase, 1.0);
    }
}

TEST (RotaryStage, SynchronousFrequencySpansEachModesRange)
{
    const struct
    {
        int mode;
        double lowest, highest;
    } cases[] = {
        // The coil spans 120 Hz to 3960 Hz, that is 0.15 to 4.95 times 800 Hz.
        { VornhaleMode::coil, 0.8 * std::sqrt (0.15), 0.8 * std::sqrt (4.95) },            // about 0.31 to 1.78 Hz
        { VornhaleMode::tower, 2.0 * std::sqrt (0.15), 2.0 * std::sqrt (4.95) },           // about 0.77 to 4.45 Hz
        { VornhaleMode::wardenclyffe, 7.83 * std::pow (0.15, 0.25), 7.83 * std::pow (4.95, 0.25) }, // about 4.87 to 11.7 Hz
    };

    for (const auto& c : cases)
        for (auto [frequencyValue, expected] : { std::pair { 0.0f, c.lowest }, std::pair { 1.0f, c.highest } })
        {
            RotaryUnderTest rotary (44100.0, c.mode, frequencyValue);
            rotary.process (0.0f, 0.0f);
            EXPECT_NEAR (rotary.stage.synchronousFrequency(), expected, 1e-12 * expected) << "mode " << c.mode << ", frequency " << frequencyValue;
        }
}

// With the rotors' orbit at zero the stage is a plain delay into the saturation, the same on both
// sides, and the delay fits inside the latency the engine reports.
TEST (RotaryStage, FieldZeroIsAFixedDelayIntoTanhOnBothChannels)
{
    RotaryUnderTest rotary (rate, VornhaleMode::tower);

    juce::Random random (11);
    std::vector<float> input, output;
    for (int n = 0; n < 3000; ++n)
    {
        input.push_back (noiseSample (random));
        const auto [left, right] = rotary.process (input.back(), 0.0f);
        ASSERT_EQ (left, right) << "sample " << n;
        output.push_back (left);
    }

    const auto isDelayedBy = [&] (int delay)
    {
        for (int n = 0; n < (int) output.size(); ++n)
            if (std::abs (output[(size_t) n] - std::tanh (1.35 * (n >= delay ? input[(size_t) (n - delay)] : 0.0f))) > 1e-6)
                return false;
        return true;
    };

    VornhaleDSP engine;
    engine.prepare (rate, 512);
    int delaysThatFit = 0;
    for (int delay = 0; delay < engine.getLatencySamples(); ++delay)
        delaysThatFit += isDelayedBy (delay) ? 1 : 0;
    EXPECT_EQ (delaysThatFit, 1);
}

TEST (RotaryStage, FieldAboveZeroGivesTheMirroredPickupsDifferentSignals)
{
    RotaryUnderTest rotary (rate, VornhaleMode::wardenclyffe);
    juce::Random random (12);

    double difference = 0.0, level = 0.0;
    for (int n = 0; n < 2 * (int) rate; ++n)
    {
        const auto [left, right] = rotary.process (noiseSample (random, 0.5f), 1.0f);
        difference += std::abs (left - right);
        level += std::abs (left) + std::abs (right);
    }

    EXPECT_GT (difference, 0.05 * level);
}
