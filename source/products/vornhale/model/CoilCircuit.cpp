#include "CoilCircuit.h"

#include <algorithm>
#include <cmath>

namespace vornhale
{
namespace
{
// The arc goes out once its current falls below this fraction of the breakdown voltage over the
// primary's impedance while the capacitor holds less than this fraction of the breakdown voltage.
constexpr double extinctionCurrentPerBreakdownCurrent = 0.03;
constexpr double extinctionVoltagePerBreakdownVoltage = 0.1;
} // namespace

CoilStepper::CoilStepper (const CoilCircuit& circuit, double dt) : CoilStepper (circuit, dt, dt / 2.0)
{
}

CoilStepper CoilStepper::forRatesOfChange (const CoilCircuit& circuit)
{
    return CoilStepper (circuit, 2.0, 1.0);
}

CoilStepper::CoilStepper (const CoilCircuit& circuit, double dt, double halfStep)
    : primaryVoltageFromCurrent (-(dt / 2.0) / circuit.primaryCapacitance),
      chargingRate ((dt / 2.0) / (circuit.primaryCapacitance * circuit.chargingResistance)),
      secondaryVoltageFromCurrent ((dt / 2.0) / circuit.secondaryCapacitance),
      tertiaryVoltageFromCurrent ((dt / 2.0) / circuit.tertiaryCapacitance),
      secondaryCoronaThreshold (circuit.secondaryCoronaThreshold),
      secondaryLeakConductance (circuit.secondaryLeakConductance),
      tertiaryCoronaThreshold (circuit.tertiaryCoronaThreshold),
      tertiaryLeakConductance (circuit.tertiaryLeakConductance),
      hasTertiary (circuit.hasTertiary),
      topCoronaThreshold (circuit.hasTertiary ? circuit.tertiaryCoronaThreshold : circuit.secondaryCoronaThreshold),
      breakdownVoltage (circuit.breakdownVoltage),
      extinctionCurrent (extinctionCurrentPerBreakdownCurrent * circuit.breakdownVoltage / circuit.primaryImpedance),
      extinctionVoltage (extinctionVoltagePerBreakdownVoltage * circuit.breakdownVoltage)
{
    // Loop voltages: V1 − (Rgap + R1)·I1 while the gap conducts, −V2 − R2·I2 and −V3 − R3·I3.
    const double primaryLoopResistance = circuit.gapResistance + circuit.primaryResistance;

    for (int row = 0; row < 3; ++row)
    {
        const auto& inverseRow = circuit.inverseInductance3[row];
        const double rowValues[6] = { inverseRow[0], -inverseRow[0] * primaryLoopResistance,
                                      -inverseRow[1], -inverseRow[1] * circuit.secondaryResistance,
                                      -inverseRow[2], -inverseRow[2] * circuit.tertiaryResistance };
        for (int column = 0; column < 6; ++column)
            conductingCurrents[row][column] = rowValues[column] * halfStep;
    }

    for (int row = 0; row < 2; ++row)
    {
        const auto& inverseRow = circuit.inverseInductance2[row];
        const double rowValues[4] = { -inverseRow[0], -inverseRow[0] * circuit.secondaryResistance,
                                      -inverseRow[1], -inverseRow[1] * circuit.tertiaryResistance };
        for (int column = 0; column < 4; ++column)
            openCurrents[row][column] = rowValues[column] * halfStep;
    }
}

// The maps are the step itself taken from each unit state (and from a unit input at rest): a
// linear step is the sum of its columns weighted by the state, so the map reproduces the four
// evaluations up to the rounding of the sum.
template <bool conducting>
CoilStepper::UnitStep CoilStepper::unitStep (int index, double inputVoltage) const
{
    CoilCircuit::State start = {};
    if (index >= 0)
        start[index] = 1.0;

    const Point s = toPoint (start);
    const Stages k = stages<conducting, LeakingNode::none> (s, inputVoltage);

    UnitStep result;
    toState (combine (s, k), result.next);
    result.topAtProbes[0] = topVoltage (offset (s, k.k1, 1.0));
    result.topAtProbes[1] = topVoltage (offset (s, k.k2, 1.0));
    result.topAtProbes[2] = topVoltage (offset (s, k.k3, 2.0));
    return result;
}

void CoilStepper::buildOpenGapMap()
{
    constexpr int firstOuter = 2; // V2 in the state

    openGapMap.primaryFromPrimary = unitStep<false> (0, 0.0).next[0];
    openGapMap.primaryFromInput = unitStep<false> (-1, 1.0).next[0];

    for (int column = 0; column < 4; ++column)
    {
        const auto unit = unitStep<false> (firstOuter + column, 0.0);

        for (int pair = 0; pair < 2; ++pair)
            openGapMap.outer[pair][column] = pedal::DoublePair::of (unit.next[firstOuter + 2 * pair], unit.next[firstOuter + 2 * pair + 1]);
        openGapMap.topAtProbes[0][column] = pedal::DoublePair::of (unit.topAtProbes[0], unit.topAtProbes[1]);
        openGapMap.topAtProbes[1][column] = pedal::DoublePair::of (unit.topAtProbes[2], 0.0);
    }

    openGapMapBuilt = true;
}

void CoilStepper::buildConductingGapMap()
{
    for (int column = 0; column < 6; ++column)
    {
        const auto unit = unitStep<true> (column, 0.0);

        for (int pair = 0; pair < 3; ++pair)
            conductingGapMap.next[pair][column] = pedal::DoublePair::of (unit.next[2 * pair], unit.next[2 * pair + 1]);
        conductingGapMap.topAtProbes[0][column] = pedal::DoublePair::of (unit.topAtProbes[0], unit.topAtProbes[1]);
        conductingGapMap.topAtProbes[1][column] = pedal::DoublePair::of (unit.topAtProbes[2], 0.0);
    }

    conductingGapMapBuilt = true;
}

template <bool conducting, CoilStepper::LeakingNode leaking>
void CoilStepper::writeHalfStepChange (const CoilCircuit::State& stateIn, double inputVoltage, CoilCircuit::State& stateOut) const
{
    toState (evaluate<conducting, leaking> (toPoint (stateIn), inputVoltage), stateOut);
}

void CoilStepper::halfStepChange (const CoilCircuit::State& stateIn, double inputVoltage, bool conducting, CoilCircuit::State& stateOut) const
{
    constexpr auto secondary = LeakingNode::secondary;
    constexpr auto tertiary = LeakingNode::tertiary;

    if (conducting)
        hasTertiary ? writeHalfStepChange<true, tertiary> (stateIn, inputVoltage, stateOut)
                    : writeHalfStepChange<true, secondary> (stateIn, inputVoltage, stateOut);
    else
        hasTertiary ? writeHalfStepChange<false, tertiary> (stateIn, inputVoltage, stateOut)
                    : writeHalfStepChange<false, secondary> (stateIn, inputVoltage, stateOut);
}

void CoilCircuit::derivatives (const State& stateIn, double inputVoltage, bool conducting, State& stateOut) const
{
    CoilStepper::forRatesOfChange (*this).halfStepChange (stateIn, inputVoltage, conducting, stateOut);
}

void CoilCircuit::step (double inputVoltage, double dt)
{
    CoilStepper (*this, dt).step (*this, inputVoltage);
}

double paschenBreakdownVoltage (double arc)
{
    if (arc < 0.01)
        return 1e9;

    // Paschen's law V = B·pd / (ln(A·pd) − ln(ln(1 + 1/γ))) for air: A = 15 /(cm·Torr),
    // B = 365 V/(cm·Torr), γ = 0.01, at 760 Torr. The floor of the denominator keeps the law away
    // from its minimum, where it would diverge.
    constexpr double a = 15.0;
    constexpr double b = 365.0;
    constexpr double pressureTorr = 760.0;

    const double pd = pressureTorr * std::pow (0.01, arc);
    return b * pd / std::max (0.5, std::log (a * pd) - std::log (std::log (101.0)));
}
} // namespace vornhale
