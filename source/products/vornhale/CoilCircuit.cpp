#include "CoilCircuit.h"

#include <algorithm>
#include <cmath>

CoilStepper::CoilStepper (const CoilCircuit& c)
    : primaryLoopResistance (c.gapResistance + c.primaryResistance),
      secondaryResistance (c.secondaryResistance),
      tertiaryResistance (c.tertiaryResistance),
      inversePrimaryCapacitance (1.0 / c.primaryCapacitance),
      inverseChargingTimeConstant (1.0 / (c.primaryCapacitance * c.chargingResistance)),
      inverseSecondaryCapacitance (1.0 / c.secondaryCapacitance),
      inverseTertiaryCapacitance (1.0 / c.tertiaryCapacitance),
      secondaryCoronaThreshold (c.secondaryCoronaThreshold),
      secondaryLeakConductance (c.secondaryLeakConductance),
      tertiaryCoronaThreshold (c.tertiaryCoronaThreshold),
      tertiaryLeakConductance (c.tertiaryLeakConductance),
      hasTertiary (c.hasTertiary),
      breakdownVoltage (c.breakdownVoltage),
      extinctionCurrent (0.03 * c.breakdownVoltage / c.primaryImpedance),
      extinctionVoltage (0.1 * c.breakdownVoltage)
{
    std::copy (&c.inverseInductance3[0][0], &c.inverseInductance3[0][0] + 9, &inverseInductance3[0][0]);
    std::copy (&c.inverseInductance2[0][0], &c.inverseInductance2[0][0] + 4, &inverseInductance2[0][0]);
}

template <bool conducting, bool tertiaryLeaks>
void CoilStepper::writeDerivatives (const CoilCircuit::State& stateIn, double inputVoltage, CoilCircuit::State& stateOut) const
{
    const Point d = evaluate<conducting, tertiaryLeaks> (toPoint (stateIn), inputVoltage);
    stateOut[0] = d.v1;
    stateOut[1] = d.i1;
    stateOut[2] = d.v2;
    stateOut[3] = d.i2;
    stateOut[4] = d.v3;
    stateOut[5] = d.i3;
}

void CoilStepper::derivatives (const CoilCircuit::State& stateIn, double inputVoltage, bool conducting, CoilCircuit::State& stateOut) const
{
    if (conducting)
        hasTertiary ? writeDerivatives<true, true> (stateIn, inputVoltage, stateOut)
                    : writeDerivatives<true, false> (stateIn, inputVoltage, stateOut);
    else
        hasTertiary ? writeDerivatives<false, true> (stateIn, inputVoltage, stateOut)
                    : writeDerivatives<false, false> (stateIn, inputVoltage, stateOut);
}

void CoilCircuit::derivatives (const State& stateIn, double inputVoltage, bool conducting, State& stateOut) const
{
    CoilStepper (*this).derivatives (stateIn, inputVoltage, conducting, stateOut);
}

void CoilCircuit::step (double inputVoltage, double dt)
{
    CoilStepper (*this).step (*this, inputVoltage, dt);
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
