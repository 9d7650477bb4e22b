#include "CoilTuning.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace vornhale
{
namespace
{
// The gap's arc resistance as a fraction of the primary's impedance; the corona leak at a coil's
// top as a fraction of its capacitor's admittance at resonance; the voltage per turn of the
// secondary above which the top sprays corona.
constexpr double gapResistancePerImpedance = 0.08;
constexpr double leakPerAdmittance = 0.7;
constexpr double coronaVoltsPerTurn = 10000.0;

// The inverse of the symmetric inductance matrix (L1 M12 0; M12 L2 M23; 0 M23 L3) by cofactors,
// and of its lower-right block for the open gap.
void invertInductances (CoilTuning& tuning, double l1, double l2, double l3, double m12, double m23)
{
    const double blockDeterminant = l2 * l3 - m23 * m23;
    const double determinant = l1 * blockDeterminant - m12 * m12 * l3;

    auto& inverse3 = tuning.inverseInductance3;
    inverse3[0][0] = blockDeterminant / determinant;
    inverse3[0][1] = -m12 * l3 / determinant;
    inverse3[0][2] = m12 * m23 / determinant;
    inverse3[1][0] = -m12 * l3 / determinant;
    inverse3[1][1] = l1 * l3 / determinant;
    inverse3[1][2] = -l1 * m23 / determinant;
    inverse3[2][0] = m12 * m23 / determinant;
    inverse3[2][1] = -l1 * m23 / determinant;
    inverse3[2][2] = (l1 * l2 - m12 * m12) / determinant;

    auto& inverse2 = tuning.inverseInductance2;
    inverse2[0][0] = l3 / blockDeterminant;
    inverse2[0][1] = -m23 / blockDeterminant;
    inverse2[1][0] = -m23 / blockDeterminant;
    inverse2[1][1] = l2 / blockDeterminant;
}
} // namespace

void tuneCoil (const ModeSettings& mode, float frequencyKnob, float resonanceKnob, double sampleRate, CoilTuning& tuning)
{
    // What the knobs do not set are the circuit's constants.
    tuning = CoilTuning {};
    const double f0 = std::min (lowestCoilFrequencyHz * std::pow (coilFrequencyRise, (double) frequencyKnob),
                                highestCoilFrequencyPerHostRate * sampleRate);
    const double q = lowestCoilQ * std::pow (coilQRise, (double) resonanceKnob);
    const double k = lowestCoupling + couplingRise * (double) resonanceKnob;
    const double n = mode.secondaryTurnsRatio;
    const double m = mode.tertiaryTurnsRatio;

    tuning.coilFrequency = f0;
    tuning.coilQ = q;
    tuning.coupling = k;
    tuning.hasTertiary = mode.coilCount > 2;
    tuning.secondaryTurnsRatio = n;
    tuning.tertiaryTurnsRatio = m;

    // Every loop is tuned by L·C = 1/ω²; the turns ratio trades capacitance for inductance so
    // that the secondary resonates with the primary.
    const double omega = juce::MathConstants<double>::twoPi * f0;
    const double c1 = tuning.primaryCapacitance;
    const double l1 = 1.0 / (omega * omega * c1);
    const double c2 = c1 / (n * n);
    const double l2 = l1 * (n * n);

    double omega3 = omega;
    double l3 = l2;
    double c3 = c2;
    if (tuning.hasTertiary)
    {
        omega3 = omega * mode.tertiaryTuning;
        l3 = l2 * (m * m);
        c3 = 1.0 / (l3 * (omega3 * omega3));
    }

    // A series RLC of characteristic impedance Z = √(L/C) has Q = Z/R.
    const double z1 = std::sqrt (l1 / c1);
    const double m12 = k * std::sqrt (l1 * l2);
    const double m23 = tuning.hasTertiary ? k * std::sqrt (l2 * l3) : 0.0;

    tuning.primaryImpedance = z1;
    tuning.gapResistance = gapResistancePerImpedance * z1;
    tuning.secondaryLeakConductance = leakPerAdmittance * omega * c2;
    tuning.tertiaryLeakConductance = leakPerAdmittance * omega3 * c3;
    tuning.secondaryCoronaThreshold = coronaVoltsPerTurn * n;
    tuning.tertiaryCoronaThreshold = coronaVoltsPerTurn * n * m;

    invertInductances (tuning, l1, l2, l3, m12, m23);

    tuning.primaryInductance = l1;
    tuning.secondaryCapacitance = c2;
    tuning.secondaryInductance = l2;
    tuning.tertiaryCapacitance = c3;
    tuning.tertiaryInductance = l3;
    tuning.primaryResistance = z1 / q;
    tuning.secondaryResistance = std::sqrt (l2 / c2) / q;
    tuning.tertiaryResistance = std::sqrt (l3 / c3) / q;
    tuning.primarySecondaryMutual = m12;
    tuning.secondaryTertiaryMutual = m23;
}
} // namespace vornhale
