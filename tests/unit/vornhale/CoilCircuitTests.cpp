#include "VornhaleTestSupport.h"

#include "products/vornhale/model/CoilCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

using namespace vornhale;
using namespace vornhale_test;

namespace
{
using std::numbers::pi;
constexpr double oversampledStep = 1.0 / (4.0 * 44100.0);

// Energy held by the capacitors and the coupled inductors: ½ΣCV² + ½IᵀLI.
double storedEnergy (const CoilCircuit& c)
{
    const auto* s = c.state;
    const double capacitive = 0.5 * (c.primaryCapacitance * s[0] * s[0] + c.secondaryCapacitance * s[2] * s[2]
                                     + c.tertiaryCapacitance * s[4] * s[4]);
    const double i1 = s[1], i2 = s[3], i3 = s[5];
    const double inductive = 0.5 * (c.primaryInductance * i1 * i1 + c.secondaryInductance * i2 * i2
                                    + c.tertiaryInductance * i3 * i3)
                             + c.primarySecondaryMutual * i1 * i2 + c.secondaryTertiaryMutual * i2 * i3;
    return capacitive + inductive;
}

// A primary that has fired from `volts` with nothing else stored, held conducting: a breakdown
// voltage of 1 V puts the extinction thresholds far below anything the ringing reaches.
CoilCircuit firedFrom (CoilCircuit coil, double volts)
{
    std::fill (std::begin (coil.state), std::end (coil.state), 0.0);
    coil.state[0] = volts;
    coil.gapConducting = true;
    coil.breakdownVoltage = 1.0;
    return coil;
}
// Classic fourth-order Runge-Kutta on the circuit's right-hand side, as a textbook writes it, with
// the gap state of the start of the step.
std::array<double, CoilCircuit::stateSize> textbookStep (const CoilCircuit& c, double input, double h)
{
    const auto f = [&] (const CoilCircuit::State& s, CoilCircuit::State& d) { c.derivatives (s, input, c.gapConducting, d); };
    const auto probe = [&c] (const CoilCircuit::State& k, double scale, CoilCircuit::State& p) {
        for (int i = 0; i < CoilCircuit::stateSize; ++i)
            p[i] = c.state[i] + scale * k[i];
    };

    CoilCircuit::State k1, k2, k3, k4, p;
    f (c.state, k1);
    probe (k1, h / 2.0, p);
    f (p, k2);
    probe (k2, h / 2.0, p);
    f (p, k3);
    probe (k3, h, p);
    f (p, k4);

    std::array<double, CoilCircuit::stateSize> next;
    for (int i = 0; i < CoilCircuit::stateSize; ++i)
        next[(std::size_t) i] = c.state[i] + h / 6.0 * (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]);
    return next;
}
} // namespace

// Below the corona threshold a step is linear in the state and the stepper may take it as one
// matrix product; wherever one of the step's four probes reaches the threshold it must evaluate
// the leak. Either way the step is the textbook one, to rounding.
TEST (CoilCircuit, StepIsTheTextbookRungeKuttaStepBelowAtAndAboveTheCoronaThreshold)
{
    enum Top
    {
        quiet,      // the top at half its threshold
        risingInto, // just below its threshold at the start, driven past it within the step
        fallingOut, // just above its threshold at the start, below it at every later probe
        above       // above its threshold throughout
    };

    for (int modeIndex : { VornhaleMode::coil, VornhaleMode::tower, VornhaleMode::wardenclyffe })
        for (bool conducting : { false, true })
            for (Top top : { quiet, risingInto, fallingOut, above })
                for (double polarity : { 1.0, -1.0 })
            {
                auto coil = tunedCoil (modeIndex);
                const int topNode = coil.hasTertiary ? 4 : 2;
                const double threshold = coil.hasTertiary ? coil.tertiaryCoronaThreshold : coil.secondaryCoronaThreshold;
                const double topCapacitance = coil.hasTertiary ? coil.tertiaryCapacitance : coil.secondaryCapacitance;

                // While lit, a breakdown voltage of 1 V keeps the arc from going out; while open, a
                // huge one keeps the gap from firing.
                coil.gapConducting = conducting;
                coil.breakdownVoltage = conducting ? 1.0 : 1e9;
                coil.state[0] = 3000.0;
                coil.state[1] = conducting ? 2.0 : 0.0;

                // The top's voltage as a share of its threshold, and a top current that moves it by
                // 2 % of the threshold over the step, up or (falling out) down.
                const double share = top == quiet ? 0.5 : top == risingInto ? 0.999 : top == fallingOut ? 1.001 : 1.2;
                const double change = top == fallingOut ? -0.02 : 0.02;
                coil.state[topNode] = polarity * share * threshold;
                coil.state[topNode + 1] = polarity * change * threshold * topCapacitance / oversampledStep;

                // With three coils the secondary between primary and top holds charge and current
                // too, so that every column of the step takes part.
                if (coil.hasTertiary)
                {
                    coil.state[2] = -0.4 * polarity * threshold;
                    coil.state[3] = 0.5 * coil.state[5];
                }

                const auto expected = textbookStep (coil, 5000.0, oversampledStep);
                coil.step (5000.0, oversampledStep);

                for (int i = 0; i < CoilCircuit::stateSize; ++i)
                    EXPECT_NEAR (coil.state[i], expected[(std::size_t) i], 1e-12 * std::abs (expected[(std::size_t) i]))
                        << "mode " << modeIndex << (conducting ? ", lit" : ", open") << ", top case " << top
                        << ", polarity " << polarity << ", state " << i;
            }
}

TEST (CoilCircuit, OpenGapChargesThroughTheFortyMicrosecondLowPass)
{
    auto coil = tunedCoil (VornhaleMode::tower);
    coil.breakdownVoltage = paschenBreakdownVoltage (0.005);

    const double input = 12000.0;
    const double tau = coil.chargingResistance * coil.primaryCapacitance;
    EXPECT_NEAR (tau, 40e-6, 1e-18);

    // RK4's truncation error is (h/τ)⁵/120 of the remaining charge per step, h/τ ≈ 0.14 here;
    // summed over the decay it stays below 4e-6 of the input.
    for (int n = 1; n <= 400; ++n)
    {
        coil.step (input, oversampledStep);
        const double analytic = input * (1.0 - std::exp (-n * oversampledStep / tau));
        ASSERT_NEAR (coil.state[0], analytic, 4e-6 * input) << "step " << n;
    }

    EXPECT_FALSE (coil.gapConducting);
    for (int i = 1; i < CoilCircuit::stateSize; ++i)
        EXPECT_EQ (coil.state[i], 0.0) << "state " << i;
}

TEST (CoilCircuit, DecoupledPrimaryRingsAtItsResonanceAndDecaysThroughPrimaryAndGapResistance)
{
    auto coil = tunedCoil (VornhaleMode::coil);

    // Take the mutual inductances away: the primary is then a lone series RLC.
    coil.primarySecondaryMutual = 0.0;
    coil.secondaryTertiaryMutual = 0.0;
    for (auto& row : coil.inverseInductance3)
        std::fill (std::begin (row), std::end (row), 0.0);
    coil.inverseInductance3[0][0] = 1.0 / coil.primaryInductance;
    coil.inverseInductance3[1][1] = 1.0 / coil.secondaryInductance;
    coil.inverseInductance3[2][2] = 1.0 / coil.tertiaryInductance;

    const double v0 = 10000.0;
    coil = firedFrom (coil, v0);

    const double l = coil.primaryInductance;
    const double c = coil.primaryCapacitance;
    const double r = coil.primaryResistance + coil.gapResistance;
    EXPECT_NEAR (1.0 / (2.0 * pi * std::sqrt (l * c)), coil.coilFrequency, 1e-9 * coil.coilFrequency);

    // Underdamped series RLC released from V0 with no current.
    const double alpha = r / (2.0 * l);
    const double omegaD = std::sqrt (1.0 / (l * c) - alpha * alpha);

    for (int n = 1; n <= 2000; ++n)
    {
        coil.step (0.0, oversampledStep);
        const double t = n * oversampledStep;
        const double analytic = v0 * std::exp (-alpha * t) * (std::cos (omegaD * t) + alpha / omegaD * std::sin (omegaD * t));
        ASSERT_NEAR (coil.state[0], analytic, 1e-6 * v0) << "step " << n;
    }

    EXPECT_EQ (coil.state[2], 0.0);
    EXPECT_EQ (coil.state[3], 0.0);
}

class CoilEnergyTransfer : public testing::TestWithParam<int>
{
};

TEST_P (CoilEnergyTransfer, FiredPrimaryPumpsTheSecondaryToTheTurnsRatioWithoutCreatingEnergy)
{
    const double v0 = 5000.0;
    auto coil = firedFrom (tunedCoil (GetParam()), v0);
    const double n = coil.secondaryTurnsRatio;

    double energy = storedEnergy (coil);
    double peakSecondary = 0.0;

    for (int step = 0; step < 4000; ++step)
    {
        coil.step (0.0, oversampledStep);
        const double now = storedEnergy (coil);
        ASSERT_LE (now, energy * (1.0 + 1e-9)) << "a passive circuit gained energy at step " << step;
        energy = now;
        peakSecondary = std::max (peakSecondary, std::abs (coil.state[2]));
    }

    // Lossless, complete transfer would give V2 = V1·√(C1/C2) = n·V1; losses and partial
    // transfer keep it below, but it must reach the order of the turns ratio.
    EXPECT_LT (peakSecondary, n * v0);
    EXPECT_GT (peakSecondary, 0.3 * n * v0);
}

INSTANTIATE_TEST_SUITE_P (AllModes, CoilEnergyTransfer, testing::Values (VornhaleMode::coil, VornhaleMode::tower, VornhaleMode::wardenclyffe));

TEST (CoilCircuit, TwoCoilModeLeavesTheTertiaryAtRestWhileTheGapFires)
{
    auto coil = tunedCoil (VornhaleMode::coil);
    coil.breakdownVoltage = paschenBreakdownVoltage (1.0);

    int firings = 0;
    for (int n = 0; n < 20000; ++n)
    {
        const bool wasConducting = coil.gapConducting;
        coil.step (20000.0 * std::sin (2.0 * pi * 220.0 * n * oversampledStep), oversampledStep);
        firings += (! wasConducting && coil.gapConducting) ? 1 : 0;
        ASSERT_EQ (coil.state[4], 0.0);
        ASSERT_EQ (coil.state[5], 0.0);
    }

    EXPECT_GT (firings, 0);
}

class CoilFiring : public testing::TestWithParam<double>
{
};

TEST_P (CoilFiring, GapFiresExactlyWhenThePrimaryVoltageReachesBreakdown)
{
    const double input = GetParam();

    auto reference = tunedCoil (VornhaleMode::coil);
    reference.breakdownVoltage = 1e9;
    reference.step (input, oversampledStep);
    const double reached = std::abs (reference.state[0]);
    ASSERT_GT (reached, 0.0);

    const struct
    {
        double breakdown;
        bool fires;
    } cases[] = {
        { reached, true },
        { std::nextafter (reached, 0.0), true },
        { std::nextafter (reached, std::numeric_limits<double>::infinity()), false },
    };

    for (const auto& c : cases)
    {
        auto coil = tunedCoil (VornhaleMode::coil);
        coil.breakdownVoltage = c.breakdown;
        coil.step (input, oversampledStep);
        EXPECT_EQ (coil.gapConducting, c.fires) << "breakdown " << c.breakdown << " V, |V1| " << reached << " V";
    }
}

INSTANTIATE_TEST_SUITE_P (BothPolarities, CoilFiring, testing::Values (20000.0, -20000.0));

TEST (CoilCircuit, ExtinctionNeedsBothSmallCurrentAndSmallVoltageAndClearsTheCurrent)
{
    const auto tuned = tunedCoil (VornhaleMode::coil);
    const double breakdown = 10000.0;
    const double currentLimit = 0.03 * breakdown / tuned.primaryImpedance;
    const double voltageLimit = 0.1 * breakdown;

    const struct
    {
        double v1, i1;
        bool extinguishes;
    } cases[] = {
        { 0.5 * voltageLimit, 0.5 * currentLimit, true },
        { -0.5 * voltageLimit, -0.5 * currentLimit, true },
        { voltageLimit, 0.5 * currentLimit, false },
        { 2.0 * voltageLimit, 0.5 * currentLimit, false },
        { 0.5 * voltageLimit, currentLimit, false },
        { 0.5 * voltageLimit, -2.0 * currentLimit, false },
    };

    for (const auto& c : cases)
    {
        auto coil = tuned;
        coil.breakdownVoltage = breakdown;
        coil.gapConducting = true;
        coil.state[0] = c.v1;
        coil.state[1] = c.i1;

        // A zero-length step leaves the state as it is and only switches the gap.
        coil.step (0.0, 0.0);

        EXPECT_EQ (coil.gapConducting, ! c.extinguishes) << "V1 " << c.v1 << ", I1 " << c.i1;
        if (c.extinguishes)
            EXPECT_EQ (coil.state[1], 0.0);
        else
            EXPECT_EQ (coil.state[1], c.i1);
    }
}

TEST (CoilCircuit, GapStateChangedInsideAStepOnlyGovernsTheNextStep)
{
    // Firing: the step that ends at breakdown is integrated with the open-gap equations.
    auto firing = tunedCoil (VornhaleMode::tower);
    auto neverFiring = firing;
    neverFiring.breakdownVoltage = 1e9;
    neverFiring.step (20000.0, oversampledStep);
    firing.breakdownVoltage = std::abs (neverFiring.state[0]);
    firing.step (20000.0, oversampledStep);

    ASSERT_TRUE (firing.gapConducting);
    for (int i = 0; i < CoilCircuit::stateSize; ++i)
        EXPECT_EQ (firing.state[i], neverFiring.state[i]) << "state " << i;

    firing.step (20000.0, oversampledStep);
    EXPECT_NE (firing.state[1], 0.0) << "the primary carries current from the step after firing";

    // Extinction: the step that ends below both thresholds is integrated with the conducting
    // equations; only the cleared current differs from a gap that stays lit.
    auto extinguishing = firedFrom (tunedCoil (VornhaleMode::tower), 500.0);
    extinguishing.breakdownVoltage = 10000.0;
    auto stayingLit = firedFrom (tunedCoil (VornhaleMode::tower), 500.0);
    extinguishing.step (0.0, oversampledStep);
    stayingLit.step (0.0, oversampledStep);

    ASSERT_FALSE (extinguishing.gapConducting);
    ASSERT_TRUE (stayingLit.gapConducting);
    EXPECT_EQ (extinguishing.state[1], 0.0);
    EXPECT_NE (stayingLit.state[1], 0.0);
    for (int i : { 0, 2, 3, 4, 5 })
        EXPECT_EQ (extinguishing.state[i], stayingLit.state[i]) << "state " << i;
}

TEST (CoilCircuit, OnlyTheOutermostCoilLeaksAboveItsCoronaThreshold)
{
    for (int modeIndex : { VornhaleMode::coil, VornhaleMode::tower, VornhaleMode::wardenclyffe })
    {
        const auto coil = tunedCoil (modeIndex);
        const bool tertiaryLeaks = coil.hasTertiary;

        for (double sign : { 1.0, -1.0 })
        {
            CoilCircuit::State s = {};
            s[2] = sign * 1.5 * coil.secondaryCoronaThreshold;
            s[4] = sign * 1.5 * coil.tertiaryCoronaThreshold;

            CoilCircuit::State d;
            coil.derivatives (s, 0.0, false, d);

            // With no current flowing a node's voltage can only move through its corona leak.
            const double secondaryLeak = sign * 0.5 * coil.secondaryCoronaThreshold * coil.secondaryLeakConductance;
            const double tertiaryLeak = sign * 0.5 * coil.tertiaryCoronaThreshold * coil.tertiaryLeakConductance;
            const double expectedV2 = tertiaryLeaks ? 0.0 : -secondaryLeak / coil.secondaryCapacitance;
            const double expectedV3 = tertiaryLeaks ? -tertiaryLeak / coil.tertiaryCapacitance : 0.0;

            EXPECT_NEAR (d[2], expectedV2, 1e-9 * std::abs (secondaryLeak / coil.secondaryCapacitance))
                << "mode " << modeIndex << ", sign " << sign;
            EXPECT_NEAR (d[4], expectedV3, 1e-9 * std::abs (tertiaryLeak / coil.tertiaryCapacitance))
                << "mode " << modeIndex << ", sign " << sign;

            // Just below the threshold nothing leaks.
            s[2] = sign * 0.99 * coil.secondaryCoronaThreshold;
            s[4] = sign * 0.99 * coil.tertiaryCoronaThreshold;
            coil.derivatives (s, 0.0, false, d);
            EXPECT_EQ (d[2], 0.0);
            EXPECT_EQ (d[4], 0.0);
        }
    }
}

TEST (PaschenBreakdown, FollowsTheLawForAirAtTheKnownPoints)
{
    const struct
    {
        double arc, volts, tolerance;
    } cases[] = {
        { 0.01, 34.1e3, 0.05e3 },
        { 0.5, 5.03e3, 0.005e3 },
        { 1.0, 865.0, 0.5 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (paschenBreakdownVoltage (c.arc), c.volts, c.tolerance) << "arc " << c.arc;

    // A wider gap needs a higher voltage: the voltage falls as the arc control rises.
    for (double arc = 0.01; arc < 1.0; arc += 0.01)
        EXPECT_GT (paschenBreakdownVoltage (arc), paschenBreakdownVoltage (arc + 0.01)) << "arc " << arc;
}

TEST (PaschenBreakdown, ArcBelowOnePercentNeverFires)
{
    for (double arc : { -1.0, 0.0, 0.005, 0.0099 })
        EXPECT_EQ (paschenBreakdownVoltage (arc), 1e9) << "arc " << arc;
}
