/*
 * Turns a circuit's component values into the constants its integration steps use, and computes
 * the gap's breakdown voltage from the arc setting. The circuit's own step and derivatives each
 * build a stepper for a single call, so they follow coefficient changes at the cost of folding the
 * constants again. A stepper that is kept for a run of steps saves that cost but holds a snapshot.
 */
#include "CoilCircuit.h"

#include <algorithm>
#include <cmath>

// The capacitances, charging resistance and primary impedance are divisors and must not be zero.
// Both extinction limits scale with the breakdown voltage: at 30000 V and an impedance of 1 ohm
// the arc goes out below 900 A and 3000 V.
CoilStepper::CoilStepper (const CoilCircuit& c, double dt)
    : primaryVoltageFromCurrent (-(dt / 2.0) / c.primaryCapacitance),
      chargingRate ((dt / 2.0) / (c.primaryCapacitance * c.chargingResistance)),
      secondaryVoltageFromCurrent ((dt / 2.0) / c.secondaryCapacitance),
      tertiaryVoltageFromCurrent ((dt / 2.0) / c.tertiaryCapacitance),
      secondaryCoronaThreshold (c.secondaryCoronaThreshold),
      secondaryLeakConductance (c.secondaryLeakConductance),
      tertiaryCoronaThreshold (c.tertiaryCoronaThreshold),
      tertiaryLeakConductance (c.tertiaryLeakConductance),
      hasTertiary (c.hasTertiary),
      breakdownVoltage (c.breakdownVoltage),
      extinctionCurrent (0.03 * c.breakdownVoltage / c.primaryImpedance),
      extinctionVoltage (0.1 * c.breakdownVoltage)
{
    const double halfStep = dt / 2.0;

    // Loop voltages: V1 − (Rgap + R1)·I1 while the gap conducts, −V2 − R2·I2 and −V3 − R3·I3.
    const double primaryLoopResistance = c.gapResistance + c.primaryResistance;

    for (int row = 0; row < 3; ++row)
    {
        const auto& n = c.inverseInductance3[row];
        // Each loop voltage takes two columns, one weighing the capacitor's voltage and one the
        // current through the loop's resistance.
        const double rowValues[6] = { n[0], -n[0] * primaryLoopResistance, -n[1], -n[1] * c.secondaryResistance,
                                      -n[2], -n[2] * c.tertiaryResistance };
        for (int column = 0; column < 6; ++column)
            conductingCurrents[row][column] = rowValues[column] * halfStep;
    }

    // The outer two coils need an inverse of their own: with the primary coupled in, the matching
    // block of the 3x3 inverse has different values.
    for (int row = 0; row < 2; ++row)
    {
        const auto& n = c.inverseInductance2[row];
        const double rowValues[4] = { -n[0], -n[0] * c.secondaryResistance, -n[1], -n[1] * c.tertiaryResistance };
        for (int column = 0; column < 4; ++column)
            openCurrents[row][column] = rowValues[column] * halfStep;
    }
}

// The input is copied into a Point before anything is written, so both arguments may be the same
// array.
template <bool conducting, bool tertiaryLeaks>
void CoilStepper::writeHalfStepChange (const CoilCircuit::State& stateIn, double inputVoltage, CoilCircuit::State& stateOut) const
{
    const Point d = evaluate<conducting, tertiaryLeaks> (toPoint (stateIn), inputVoltage);
    stateOut[0] = d.v1;
    stateOut[1] = d.i1;
    stateOut[2] = d.v2;
    stateOut[3] = d.i2;
    stateOut[4] = d.v3;
    stateOut[5] = d.i3;
}

// Turns the two run-time flags into one of four compiled variants; corona leaks from the tertiary
// if there is one, otherwise from the secondary.
void CoilStepper::halfStepChange (const CoilCircuit::State& stateIn, double inputVoltage, bool conducting, CoilCircuit::State& stateOut) const
{
    if (conducting)
        hasTertiary ? writeHalfStepChange<true, true> (stateIn, inputVoltage, stateOut)
                    : writeHalfStepChange<true, false> (stateIn, inputVoltage, stateOut);
    else
        hasTertiary ? writeHalfStepChange<false, true> (stateIn, inputVoltage, stateOut)
                    : writeHalfStepChange<false, false> (stateIn, inputVoltage, stateOut);
}

void CoilCircuit::derivatives (const State& stateIn, double inputVoltage, bool conducting, State& stateOut) const
{
    // Half of a two-second step is one second: the change is the derivative itself.
    CoilStepper (*this, 2.0).halfStepChange (stateIn, inputVoltage, conducting, stateOut);
}

void CoilCircuit::step (double inputVoltage, double dt)
{
    CoilStepper (*this, dt).step (*this, inputVoltage);
}

double paschenBreakdownVoltage (double arc)
{
    // A threshold far above the voltages of the law below keeps the gap open.
    if (arc < 0.01)
        return 1e9;

    // Paschen's law V = B·pd / (ln(A·pd) − ln(ln(1 + 1/γ))) for air: A = 15 /(cm·Torr),
    // B = 365 V/(cm·Torr), γ = 0.01, at 760 Torr. The floor of the denominator keeps the law away
    // from its minimum, where it would diverge.
    constexpr double a = 15.0;
    constexpr double b = 365.0;
    constexpr double pressureTorr = 760.0;

    // The gap narrows from 1 cm at arc 0 to 0.01 cm at arc 1. An arc of 0.5 gives 0.1 cm, so pd is
    // 76 and the breakdown about 5000 V; at 1 it is about 865 V.
    const double pd = pressureTorr * std::pow (0.01, arc);
    return b * pd / std::max (0.5, std::log (a * pd) - std::log (std::log (101.0)));
}
