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

// The right-hand side with the gap state and the leaking node fixed at compile time, so that the
// four evaluations of a step run without branching on them.
// Reciprocals of the capacitive terms, taken once per step rather than divided by in each of the
// four evaluations, where the divisions would lie on the integration's dependency chain.
struct Reciprocals
{
    explicit Reciprocals (const CoilCircuit& c)
        : primaryCapacitance (1.0 / c.primaryCapacitance),
          chargingTimeConstant (1.0 / (c.primaryCapacitance * c.chargingResistance)),
          secondaryCapacitance (1.0 / c.secondaryCapacitance),
          tertiaryCapacitance (1.0 / c.tertiaryCapacitance)
    {
    }

    double primaryCapacitance, chargingTimeConstant, secondaryCapacitance, tertiaryCapacitance;
};

template <bool conducting, bool tertiaryLeaks>
inline void evaluate (const CoilCircuit& c, const Reciprocals& r, const CoilCircuit::State& stateIn,
                      double inputVoltage, CoilCircuit::State& stateOut)
{
    const double v1 = stateIn[0];
    const double i1 = stateIn[1];
    const double v2 = stateIn[2];
    const double i2 = stateIn[3];
    const double v3 = stateIn[4];
    const double i3 = stateIn[5];

    const double loop2 = -v2 - c.secondaryResistance * i2;
    const double loop3 = -v3 - c.tertiaryResistance * i3;

    if constexpr (conducting)
    {
        const double loop1 = v1 - (c.gapResistance + c.primaryResistance) * i1;
        const auto& n = c.inverseInductance3;
        stateOut[1] = n[0][0] * loop1 + n[0][1] * loop2 + n[0][2] * loop3;
        stateOut[3] = n[1][0] * loop1 + n[1][1] * loop2 + n[1][2] * loop3;
        stateOut[5] = n[2][0] * loop1 + n[2][1] * loop2 + n[2][2] * loop3;
        stateOut[0] = -i1 * r.primaryCapacitance;
    }
    else
    {
        const auto& n = c.inverseInductance2;
        stateOut[1] = 0.0;
        stateOut[3] = n[0][0] * loop2 + n[0][1] * loop3;
        stateOut[5] = n[1][0] * loop2 + n[1][1] * loop3;
        // The open gap leaves C1 charging from the input through Rc: a first-order low-pass.
        stateOut[0] = (inputVoltage - v1) * r.chargingTimeConstant;
    }

    // Only the top of the outermost coil sprays corona.
    const double leak2 = tertiaryLeaks ? 0.0 : coronaLeak (v2, c.secondaryCoronaThreshold, c.secondaryLeakConductance);
    const double leak3 = tertiaryLeaks ? coronaLeak (v3, c.tertiaryCoronaThreshold, c.tertiaryLeakConductance) : 0.0;

    stateOut[2] = (i2 - leak2) * r.secondaryCapacitance;
    stateOut[4] = (i3 - leak3) * r.tertiaryCapacitance;
}

template <bool conducting, bool tertiaryLeaks>
inline void integrate (CoilCircuit& c, double inputVoltage, double dt)
{
    constexpr int size = CoilCircuit::stateSize;
    const double halfDt = dt / 2.0;
    const double sixthDt = dt / 6.0;
    const Reciprocals r (c);
    auto& state = c.state;

    CoilCircuit::State k1, k2, k3, k4, probe;

    evaluate<conducting, tertiaryLeaks> (c, r, state, inputVoltage, k1);
    for (int i = 0; i < size; ++i)
        probe[i] = state[i] + k1[i] * halfDt;

    evaluate<conducting, tertiaryLeaks> (c, r, probe, inputVoltage, k2);
    for (int i = 0; i < size; ++i)
        probe[i] = state[i] + k2[i] * halfDt;

    evaluate<conducting, tertiaryLeaks> (c, r, probe, inputVoltage, k3);
    for (int i = 0; i < size; ++i)
        probe[i] = state[i] + k3[i] * dt;

    evaluate<conducting, tertiaryLeaks> (c, r, probe, inputVoltage, k4);
    for (int i = 0; i < size; ++i)
        state[i] = state[i] + (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]) * sixthDt;
}
} // namespace

void CoilCircuit::derivatives (const State& stateIn, double inputVoltage, bool conducting, State& stateOut) const
{
    const Reciprocals r (*this);

    if (conducting)
        hasTertiary ? evaluate<true, true> (*this, r, stateIn, inputVoltage, stateOut)
                    : evaluate<true, false> (*this, r, stateIn, inputVoltage, stateOut);
    else
        hasTertiary ? evaluate<false, true> (*this, r, stateIn, inputVoltage, stateOut)
                    : evaluate<false, false> (*this, r, stateIn, inputVoltage, stateOut);
}

void CoilCircuit::step (double inputVoltage, double dt)
{
    // The gap state of the start of the step governs all four evaluations.
    const bool conductingAtStart = gapConducting;

    if (conductingAtStart)
        hasTertiary ? integrate<true, true> (*this, inputVoltage, dt) : integrate<true, false> (*this, inputVoltage, dt);
    else
        hasTertiary ? integrate<false, true> (*this, inputVoltage, dt) : integrate<false, false> (*this, inputVoltage, dt);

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
