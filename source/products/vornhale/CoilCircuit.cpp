#include "CoilCircuit.h"

#include <algorithm>
#include <cmath>

namespace
{
double signOf (double x)
{
    return x > 0.0 ? 1.0 : -1.0;
}

// Corona discharge from a coil's top once its voltage passes the threshold: a conductance that
// only acts on the excess voltage.
double coronaLeak (double voltage, double threshold, double conductance)
{
    const double magnitude = std::abs (voltage);
    return magnitude > threshold ? (magnitude - threshold) * conductance * signOf (voltage) : 0.0;
}
} // namespace

void CoilCircuit::derivatives (const State& stateIn, double inputVoltage, bool conducting, State& stateOut) const
{
    const double v1 = stateIn[0];
    const double i1 = stateIn[1];
    const double v2 = stateIn[2];
    const double i2 = stateIn[3];
    const double v3 = stateIn[4];
    const double i3 = stateIn[5];

    const double loop2 = -v2 - secondaryResistance * i2;
    const double loop3 = -v3 - tertiaryResistance * i3;

    if (conducting)
    {
        const double loop1 = v1 - (gapResistance + primaryResistance) * i1;
        const auto& n = inverseInductance3;
        stateOut[1] = n[0][0] * loop1 + n[0][1] * loop2 + n[0][2] * loop3;
        stateOut[3] = n[1][0] * loop1 + n[1][1] * loop2 + n[1][2] * loop3;
        stateOut[5] = n[2][0] * loop1 + n[2][1] * loop2 + n[2][2] * loop3;
        stateOut[0] = -i1 / primaryCapacitance;
    }
    else
    {
        const auto& n = inverseInductance2;
        stateOut[1] = 0.0;
        stateOut[3] = n[0][0] * loop2 + n[0][1] * loop3;
        stateOut[5] = n[1][0] * loop2 + n[1][1] * loop3;
        // The open gap leaves C1 charging from the input through Rc: a first-order low-pass.
        stateOut[0] = (inputVoltage - v1) / (primaryCapacitance * chargingResistance);
    }

    // Only the top of the outermost coil sprays corona.
    const double leak2 = hasTertiary ? 0.0 : coronaLeak (v2, secondaryCoronaThreshold, secondaryLeakConductance);
    const double leak3 = hasTertiary ? coronaLeak (v3, tertiaryCoronaThreshold, tertiaryLeakConductance) : 0.0;

    stateOut[2] = (i2 - leak2) / secondaryCapacitance;
    stateOut[4] = (i3 - leak3) / tertiaryCapacitance;
}

void CoilCircuit::step (double inputVoltage, double dt)
{
    const bool conductingAtStart = gapConducting;
    const double halfDt = dt / 2.0;

    State k1, k2, k3, k4, probe;

    derivatives (state, inputVoltage, conductingAtStart, k1);
    for (int i = 0; i < stateSize; ++i)
        probe[i] = state[i] + k1[i] * halfDt;

    derivatives (probe, inputVoltage, conductingAtStart, k2);
    for (int i = 0; i < stateSize; ++i)
        probe[i] = state[i] + k2[i] * halfDt;

    derivatives (probe, inputVoltage, conductingAtStart, k3);
    for (int i = 0; i < stateSize; ++i)
        probe[i] = state[i] + k3[i] * dt;

    derivatives (probe, inputVoltage, conductingAtStart, k4);
    for (int i = 0; i < stateSize; ++i)
        state[i] = state[i] + (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]) * dt / 6.0;

    const double primaryVoltage = std::abs (state[0]);

    if (! conductingAtStart)
    {
        if (primaryVoltage >= breakdownVoltage)
            gapConducting = true;
    }
    else
    {
        // The arc dies once the current can no longer keep the channel ionised and the capacitor
        // has little charge left to re-strike it.
        const bool currentSmall = std::abs (state[1]) < 0.03 * breakdownVoltage / primaryImpedance;
        const bool voltageSmall = primaryVoltage < 0.1 * breakdownVoltage;

        if (currentSmall && voltageSmall)
        {
            gapConducting = false;
            state[1] = 0.0;
        }
    }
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
