/*
 * Compares the circuit values worked out from the mode and the frequency and resonance knobs with
 * published figures, closed forms and the relations they must satisfy: loop resonances, inverse
 * matrices and range ends. Two further tests render the same noise through whole engines, to show
 * that a mode value sounds like the lever position it resolves to and that unknown parameter
 * indices have no effect.
 */
#include "VornhaleTestSupport.h"
#include "../../common/AudioAssertions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

using namespace vornhale;
using namespace vornhale_test;

namespace
{
using std::numbers::pi;
// The primary capacitance in farads behind the expected L1 and Z1. It must match the one the
// mapping uses, because the expected resistances and mutual inductances all scale from those two.
constexpr double c1 = 1e-8;

// The tolerance is a share of the expected value: 1e-5 on 5.33045 allows about 5.3e-5. An expected
// zero leaves no tolerance at all, so zeros are checked with EXPECT_EQ instead.
void expectRelative (double computed, double expected, double tolerance, const char* what)
{
    EXPECT_NEAR (computed, expected, tolerance * std::abs (expected)) << what;
}
} // namespace

// The printed figures guard against a law that is wrong in the mapping and the test alike; the
// closed forms, held to 1e-12, catch drifts too small for the printed digits to show.
TEST (CoilMapping, ReferenceValuesAtMidControlsInEveryMode)
{
    // Exact values of the mapping at frequency 0.5, resonance 0.5: f0 = 120·√33, Q = 2·√30.
    const double f0 = 120.0 * std::sqrt (33.0);
    // The geometric mean of the range ends 2 and 60, √120 ≈ 10.954, since Q moves exponentially
    // with the knob. f0 does the same between 120 and 3960 Hz.
    const double q = 2.0 * std::sqrt (30.0);
    // The coupling moves linearly, so this is the plain mean of 0.12 and 0.40.
    const double k = 0.26;
    // The resonance formula solved for L: 2π·689.35 ≈ 4331 rad/s, and 1 / (4331² · 1e-8) ≈ 5.33 H.
    const double l1 = 1.0 / (std::pow (2.0 * pi * f0, 2.0) * c1);
    const double z1 = std::sqrt (l1 / c1);

    const struct
    {
        int mode;
        // n enters R2 squared and M12 once. m enters only M23, so the 1.0 of the coil row is never
        // used.
        double n, m;
        double r2Reference, m12Reference, m23Reference; // 0 where no figure is published
    } cases[] = {
        { VornhaleMode::coil, 6.0, 1.0, 75874.1, 8.3155, 0.0 },
        { VornhaleMode::tower, 6.0, 1.6, 0.0, 0.0, 79.8288 },
        { VornhaleMode::wardenclyffe, 7.0, 1.6, 103273.0, 0.0, 108.656 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        const auto coil = tuning (c.mode);

        // The published reference figures, to their printed precision.
        expectRelative (coil.coilFrequency, 689.3475, 1e-6, "f0");
        expectRelative (coil.coilQ, 10.9545, 1e-5, "Q");
        EXPECT_DOUBLE_EQ (coil.coupling, 0.26);
        expectRelative (coil.primaryInductance, 5.33045, 1e-5, "L1");
        expectRelative (coil.primaryImpedance, 23087.8, 1e-5, "Z1");
        expectRelative (coil.primaryResistance, 2107.62, 1e-5, "R1");
        expectRelative (coil.gapResistance, 1847.02, 1e-5, "Rg");
        if (c.r2Reference > 0.0)
            expectRelative (coil.secondaryResistance, c.r2Reference, 1e-5, "R2");
        if (c.m12Reference > 0.0)
            expectRelative (coil.primarySecondaryMutual, c.m12Reference, 1e-5, "M12");
        if (c.m23Reference > 0.0)
            expectRelative (coil.secondaryTertiaryMutual, c.m23Reference, 1e-5, "M23");

        // The closed forms behind them: R2 = n²·Z1/Q, M12 = k·n·L1, M23 = k·n²·m·L1.
        expectRelative (coil.coilFrequency, f0, 1e-12, "f0 exact");
        expectRelative (coil.coilQ, q, 1e-12, "Q exact");
        expectRelative (coil.primaryInductance, l1, 1e-12, "L1 exact");
        expectRelative (coil.primaryResistance, z1 / q, 1e-12, "R1 exact");
        expectRelative (coil.gapResistance, 0.08 * z1, 1e-12, "Rg exact");
        expectRelative (coil.secondaryResistance, c.n * c.n * z1 / q, 1e-12, "R2 exact");
        // For the coil row 0.26 · 6 · 5.33045 ≈ 8.3155, the published figure above.
        expectRelative (coil.primarySecondaryMutual, k * c.n * l1, 1e-12, "M12 exact");
        // The closed form would give about 49.9 H here; with two coils the tertiary must be cut
        // off completely, so the value has to be exactly zero.
        if (c.mode == VornhaleMode::coil)
            EXPECT_EQ (coil.secondaryTertiaryMutual, 0.0);
        else
            expectRelative (coil.secondaryTertiaryMutual, k * c.n * c.n * c.m * l1, 1e-12, "M23 exact");
    }
}

TEST (CoilMapping, EveryLoopResonatesWhereItsModeTunesIt)
{
    for (int modeIndex : { VornhaleMode::coil, VornhaleMode::tower, VornhaleMode::wardenclyffe })
    {
        // Knobs away from the middle, so that the loops are shown to stay in tune when L, C and f0
        // all differ from the reference case.
        const auto coil = tuning (modeIndex, 0.3f, 0.7f);
        const double f0 = coil.coilFrequency;
        const double tertiaryTuning = modeTable[(size_t) modeIndex].tertiaryTuning;
        const auto resonance = [] (double l, double c) { return 1.0 / (2.0 * pi * std::sqrt (l * c)); };

        expectRelative (resonance (coil.primaryInductance, coil.primaryCapacitance), f0, 1e-12, "primary");
        expectRelative (resonance (coil.secondaryInductance, coil.secondaryCapacitance), f0, 1e-12, "secondary");
        // The tertiary alone may be tuned off f0, by the factor in its mode's row. In coil mode it
        // repeats the secondary's values, so the check holds only for a factor of 1.
        expectRelative (resonance (coil.tertiaryInductance, coil.tertiaryCapacitance), f0 * tertiaryTuning, 1e-12, "tertiary");
    }
}

TEST (CoilMapping, InverseInductanceMatricesInvertTheCoupledInductances)
{
    for (int modeIndex : { VornhaleMode::coil, VornhaleMode::tower, VornhaleMode::wardenclyffe })
    {
        // Full resonance gives the strongest coupling, 0.40, and so the largest off-diagonal terms
        // for the inverses to handle.
        const auto coil = tuning (modeIndex, 0.8f, 1.0f);
        // The corner zeros say that primary and tertiary are not coupled directly, only through
        // the secondary.
        const double l[3][3] = { { coil.primaryInductance, coil.primarySecondaryMutual, 0.0 },
                                 { coil.primarySecondaryMutual, coil.secondaryInductance, coil.secondaryTertiaryMutual },
                                 { 0.0, coil.secondaryTertiaryMutual, coil.tertiaryInductance } };

        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
            {
                double product = 0.0;
                for (int i = 0; i < 3; ++i)
                    product += coil.inverseInductance3[row][i] * l[i][col];
                // The tolerance is absolute because the off-diagonal targets are zero and offer no
                // scale for a relative one.
                EXPECT_NEAR (product, row == col ? 1.0 : 0.0, 1e-9) << "mode " << modeIndex << " N3·L [" << row << "][" << col << "]";
            }

        // The 2×2 matrix inverts the secondary and tertiary on their own, hence the offset of one
        // into l. It is not the lower right block of the 3×3 inverse, which also contains the
        // coupling to the primary.
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col)
            {
                double product = 0.0;
                for (int i = 0; i < 2; ++i)
                    product += coil.inverseInductance2[row][i] * l[i + 1][col + 1];
                EXPECT_NEAR (product, row == col ? 1.0 : 0.0, 1e-9) << "mode " << modeIndex << " N2·L [" << row << "][" << col << "]";
            }
    }
}

TEST (CoilMapping, ControlExtremesAndTheSampleRateCap)
{
    const struct
    {
        float frequency;
        // At 16 kHz the top of the knob gives 3200 Hz, a fifth of the sample rate, instead of 3960
        // Hz. At 44.1 kHz a fifth is 8820 Hz, beyond the range, so the full 3960 Hz is reached.
        double sampleRate, f0;
    } frequencies[] = { { 0.0f, 44100.0, 120.0 }, { 1.0f, 44100.0, 3960.0 }, { 1.0f, 16000.0, 3200.0 } };

    for (const auto& c : frequencies)
        expectRelative (tuning (VornhaleMode::coil, c.frequency, 0.5f, c.sampleRate).coilFrequency, c.f0, 1e-12, "f0");

    const struct
    {
        float resonance;
        double q, k;
    } resonances[] = { { 0.0f, 2.0, 0.12 }, { 1.0f, 60.0, 0.40 } };

    for (const auto& c : resonances)
    {
        const auto coil = tuning (VornhaleMode::tower, 0.5f, c.resonance);
        expectRelative (coil.coilQ, c.q, 1e-12, "Q");
        expectRelative (coil.coupling, c.k, 1e-12, "k");
    }
}

TEST (CoilMapping, CoilModeDecouplesTheTertiary)
{
    const auto coil = tuning (VornhaleMode::coil, 0.2f, 0.9f);
    EXPECT_FALSE (coil.hasTertiary);
    EXPECT_EQ (coil.secondaryTertiaryMutual, 0.0);
    // The unused tertiary still needs real values: with a zero inductance the 3×3 matrix would be
    // singular and have no inverse.
    EXPECT_EQ (coil.tertiaryInductance, coil.secondaryInductance);
    EXPECT_EQ (coil.tertiaryCapacitance, coil.secondaryCapacitance);
    EXPECT_EQ (coil.tertiaryResistance, coil.secondaryResistance);
    // These zeros keep the voltages of the other two loops from driving a current in the tertiary,
    // which therefore stays at rest.
    EXPECT_EQ (coil.inverseInductance3[0][2], 0.0);
    EXPECT_EQ (coil.inverseInductance3[1][2], 0.0);
    EXPECT_EQ (coil.inverseInductance2[0][1], 0.0);
}

TEST (CoilMapping, ModeValueResolvesToTheNearestLeverPosition)
{
    const struct
    {
        float value;
        // Between two positions the nearer one wins, and values past either end are held at that
        // end. The result indexes modeTable, so it must stay in range even for 7 or -3.
        int mode;
    } cases[] = { { 0.4f, VornhaleMode::coil }, { 0.6f, VornhaleMode::tower }, { 1.0f, VornhaleMode::tower }, { 7.0f, VornhaleMode::wardenclyffe }, { -3.0f, VornhaleMode::coil } };

    const auto input = noiseBuffer (2, 600, 3, 0.5f);

    const auto render = [&input] (float modeValue)
    {
        // Each render gets a new engine, since state left over from an earlier one would make
        // equal modes sound different.
        VornhaleDSP engine;
        engine.setParameter (mode, modeValue);
        engine.prepare (44100.0, 512);
        auto output = input;
        engine.process (output);
        return output;
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (resolveModeIndex (c.value), c.mode) << "mode value " << c.value;

        const auto& row = modeTable[(size_t) c.mode];
        const auto coil = tuneCoil (modeTable[(size_t) resolveModeIndex (c.value)], 0.5f, 0.5f, 44100.0);
        EXPECT_EQ (coil.hasTertiary, row.coilCount > 2) << "mode value " << c.value;
        EXPECT_EQ (coil.secondaryTurnsRatio, row.secondaryTurnsRatio) << "mode value " << c.value;
        EXPECT_EQ (coil.tertiaryTurnsRatio, row.tertiaryTurnsRatio) << "mode value " << c.value;

        // The engine sounds the lever position the value resolves to.
        const auto atValue = render (c.value);
        const auto atPosition = render ((float) c.mode);
        ASSERT_TRUE (sameSamples (atValue, atPosition)) << "mode value " << c.value;
    }
}

// An index no parameter has changes nothing the engine does; a known one does.
TEST (VornhaleParameters, UnknownIndicesChangeNothing)
{
    const auto input = noiseBuffer (2, 2048, 4, 0.5f);

    const auto render = [&input] (const std::function<void (VornhaleDSP&)>& arrange)
    {
        VornhaleDSP engine;
        arrange (engine);
        engine.prepare (48000.0, 512);
        auto output = input;
        engine.process (output);
        return output;
    };

    const auto untouched = render ([] (VornhaleDSP&) {});
    const auto withUnknownIndices = render ([] (VornhaleDSP& engine)
    {
        // The first index past the end, the one just before the start, one far outside, and the
        // most negative int, which cannot be negated without overflow.
        for (int index : { (int) VornhaleParameter::count, -1, 100, std::numeric_limits<int>::min() })
            engine.setParameter (index, 1.0f);
    });
    // The counter-check: without it, an engine that ignored every parameter would pass the
    // comparison with the unknown indices.
    const auto withAKnob = render ([] (VornhaleDSP& engine) { engine.setParameter (frequency, 0.25f); });

    ASSERT_TRUE (sameSamples (withUnknownIndices, untouched));

    bool differs = false;
    // One differing sample in the first channel is enough.
    for (int i = 0; i < input.getNumSamples(); ++i)
        differs = differs || withAKnob.getSample (0, i) != untouched.getSample (0, i);
    EXPECT_TRUE (differs);
}
