#include "CoilCircuit.h"

#include <juce_core/juce_core.h>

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

// A state or its time derivative, held by value so that a whole step can stay in registers.
struct Point
{
    double v1, i1, v2, i2, v3, i3;
};

Point toPoint (const CoilCircuit::State& s)
{
    return { s[0], s[1], s[2], s[3], s[4], s[5] };
}

// s + k·h, the probe point of a Runge-Kutta stage.
forcedinline Point offset (const Point& s, const Point& k, double h)
{
    return { s.v1 + k.v1 * h, s.i1 + k.i1 * h, s.v2 + k.v2 * h, s.i2 + k.i2 * h, s.v3 + k.v3 * h, s.i3 + k.i3 * h };
}

// The right-hand side with the gap state and the leaking node fixed at compile time, so that the
// four evaluations of a step run without branching on them.
template <bool conducting, bool tertiaryLeaks>
forcedinline Point evaluate (const CoilCircuit& c, const Reciprocals& r, const Point& s, double inputVoltage)
{
    const double loop2 = -s.v2 - c.secondaryResistance * s.i2;
    const double loop3 = -s.v3 - c.tertiaryResistance * s.i3;

    Point d;

    if constexpr (conducting)
    {
        const double loop1 = s.v1 - (c.gapResistance + c.primaryResistance) * s.i1;
        const auto& n = c.inverseInductance3;
        d.i1 = n[0][0] * loop1 + n[0][1] * loop2 + n[0][2] * loop3;
        d.i2 = n[1][0] * loop1 + n[1][1] * loop2 + n[1][2] * loop3;
        d.i3 = n[2][0] * loop1 + n[2][1] * loop2 + n[2][2] * loop3;
        d.v1 = -s.i1 * r.primaryCapacitance;
    }
    else
    {
        const auto& n = c.inverseInductance2;
        d.i1 = 0.0;
        d.i2 = n[0][0] * loop2 + n[0][1] * loop3;
        d.i3 = n[1][0] * loop2 + n[1][1] * loop3;
        // The open gap leaves C1 charging from the input through Rc: a first-order low-pass.
        d.v1 = (inputVoltage - s.v1) * r.chargingTimeConstant;
    }

    // Only the top of the outermost coil sprays corona.
    const double leak2 = tertiaryLeaks ? 0.0 : coronaLeak (s.v2, c.secondaryCoronaThreshold, c.secondaryLeakConductance);
    const double leak3 = tertiaryLeaks ? coronaLeak (s.v3, c.tertiaryCoronaThreshold, c.tertiaryLeakConductance) : 0.0;

    d.v2 = (s.i2 - leak2) * r.secondaryCapacitance;
    d.v3 = (s.i3 - leak3) * r.tertiaryCapacitance;
    return d;
}

template <bool conducting, bool tertiaryLeaks>
void integrate (CoilCircuit& c, double inputVoltage, double dt)
{
    const Reciprocals r (c);
    const Point s = toPoint (c.state);
    const double halfDt = dt / 2.0;

    const Point k1 = evaluate<conducting, tertiaryLeaks> (c, r, s, inputVoltage);
    const Point k2 = evaluate<conducting, tertiaryLeaks> (c, r, offset (s, k1, halfDt), inputVoltage);
    const Point k3 = evaluate<conducting, tertiaryLeaks> (c, r, offset (s, k2, halfDt), inputVoltage);
    const Point k4 = evaluate<conducting, tertiaryLeaks> (c, r, offset (s, k3, dt), inputVoltage);

    const double sixthDt = dt / 6.0;
    const auto combine = [sixthDt] (double x, double a, double b, double e, double f) {
        return x + (a + 2.0 * b + 2.0 * e + f) * sixthDt;
    };

    c.state[0] = combine (s.v1, k1.v1, k2.v1, k3.v1, k4.v1);
    c.state[1] = combine (s.i1, k1.i1, k2.i1, k3.i1, k4.i1);
    c.state[2] = combine (s.v2, k1.v2, k2.v2, k3.v2, k4.v2);
    c.state[3] = combine (s.i2, k1.i2, k2.i2, k3.i2, k4.i2);
    c.state[4] = combine (s.v3, k1.v3, k2.v3, k3.v3, k4.v3);
    c.state[5] = combine (s.i3, k1.i3, k2.i3, k3.i3, k4.i3);
}

template <bool conducting, bool tertiaryLeaks>
void writeDerivatives (const CoilCircuit& c, const CoilCircuit::State& stateIn, double inputVoltage, CoilCircuit::State& stateOut)
{
    const Point d = evaluate<conducting, tertiaryLeaks> (c, Reciprocals (c), toPoint (stateIn), inputVoltage);
    stateOut[0] = d.v1;
    stateOut[1] = d.i1;
    stateOut[2] = d.v2;
    stateOut[3] = d.i2;
    stateOut[4] = d.v3;
    stateOut[5] = d.i3;
}
} // namespace

void CoilCircuit::derivatives (const State& stateIn, double inputVoltage, bool conducting, State& stateOut) const
{
    if (conducting)
        hasTertiary ? writeDerivatives<true, true> (*this, stateIn, inputVoltage, stateOut)
                    : writeDerivatives<true, false> (*this, stateIn, inputVoltage, stateOut);
    else
        hasTertiary ? writeDerivatives<false, true> (*this, stateIn, inputVoltage, stateOut)
                    : writeDerivatives<false, false> (*this, stateIn, inputVoltage, stateOut);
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
