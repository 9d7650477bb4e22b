#pragma once

#include <cmath>

// Lumped-element model of a spark-gap resonant transformer, in SI units (volts, amperes, farads,
// henries, ohms, seconds). A primary capacitor charges from the input through a resistor until the
// gap breaks down; then it rings into the primary inductor, which is magnetically coupled to a
// secondary and, in the three-coil modes, a tertiary resonator. The coefficient fields are written
// by VornhaleDSP::updateCoil; the breakdown voltage by the signal path from the arc control.
struct CoilCircuit
{
    // Order of the six state values: V1, I1, V2, I2, V3, I3.
    static constexpr int stateSize = 6;
    using State = double[stateSize];

    double primaryCapacitance = 1e-8;
    double primaryInductance = 1.0;
    double secondaryCapacitance = 1.0;
    double secondaryInductance = 1.0;
    double tertiaryCapacitance = 1.0;
    double tertiaryInductance = 1.0;
    double primaryResistance = 0.0;
    double secondaryResistance = 0.0;
    double tertiaryResistance = 0.0;
    double gapResistance = 0.0;
    double primarySecondaryMutual = 0.0;
    double secondaryTertiaryMutual = 0.0;
    double chargingResistance = 4000.0;
    double primaryImpedance = 1.0;
    double secondaryLeakConductance = 0.0;
    double tertiaryLeakConductance = 0.0;
    double secondaryCoronaThreshold = 1.0;
    double tertiaryCoronaThreshold = 1.0;
    double secondaryTurnsRatio = 6.0;
    double tertiaryTurnsRatio = 1.0;
    bool hasTertiary = false;
    double coilFrequency = 800.0;
    double coupling = 0.3;
    double coilQ = 10.0;

    // While the gap conducts all three loops share one inductance matrix; while it is open the
    // primary carries no current and only the secondary/tertiary block remains.
    double inverseInductance3[3][3] = {};
    double inverseInductance2[2][2] = {};

    State state = {};
    bool gapConducting = false;
    double breakdownVoltage = 30000.0;

    // Right-hand side of the circuit's differential equations for a given state and gap state.
    void derivatives (const State& stateIn, double inputVoltage, bool conducting, State& stateOut) const;

    // One classic fourth-order Runge-Kutta step with the input voltage held over the step, then the
    // gap's switching on the new state. The gap state of the start of the step governs all four
    // evaluations, so the gap changes state at most once per step.
    void step (double inputVoltage, double dt);
};

// The coefficients that a step reads, gathered from a circuit at one setting of its coefficients
// and breakdown voltage, with the capacitances' reciprocals taken once: a run of steps between two
// changes of the coefficients then neither divides nor reloads them, and the steps inline into the
// loop that runs them. It must be rebuilt whenever the circuit's coefficients change.
class CoilStepper
{
public:
    explicit CoilStepper (const CoilCircuit& circuit);

    // CoilCircuit::step at these coefficients: the circuit's state and gap advance by one step.
    void step (CoilCircuit& circuit, double inputVoltage, double dt) const;

    // CoilCircuit::derivatives at these coefficients.
    void derivatives (const CoilCircuit::State& stateIn, double inputVoltage, bool conducting, CoilCircuit::State& stateOut) const;

private:
    // A state or its time derivative, held by value so that a whole step can stay in registers.
    struct Point
    {
        double v1, i1, v2, i2, v3, i3;
    };

    static Point toPoint (const CoilCircuit::State& s);

    // s + k·h, the probe point of a Runge-Kutta stage.
    static Point offset (const Point& s, const Point& k, double h);

    // Corona discharge from a coil's top once its voltage passes the threshold: a conductance
    // that only acts on the excess voltage.
    static double coronaLeak (double voltage, double threshold, double conductance);

    // The right-hand side with the gap state and the leaking node fixed at compile time, so that
    // the four evaluations of a step run without branching on them.
    template <bool conducting, bool tertiaryLeaks>
    Point evaluate (const Point& s, double inputVoltage) const;

    template <bool conducting, bool tertiaryLeaks>
    void integrate (CoilCircuit::State& state, double inputVoltage, double dt) const;

    template <bool conducting, bool tertiaryLeaks>
    void writeDerivatives (const CoilCircuit::State& stateIn, double inputVoltage, CoilCircuit::State& stateOut) const;

    double primaryLoopResistance; // gap and primary in series, while the gap conducts
    double secondaryResistance;
    double tertiaryResistance;
    double inverseInductance3[3][3];
    double inverseInductance2[2][2];
    double inversePrimaryCapacitance;
    double inverseChargingTimeConstant;
    double inverseSecondaryCapacitance;
    double inverseTertiaryCapacitance;
    double secondaryCoronaThreshold;
    double secondaryLeakConductance;
    double tertiaryCoronaThreshold;
    double tertiaryLeakConductance;
    bool hasTertiary;
    double breakdownVoltage;
    double extinctionCurrent;
    double extinctionVoltage;
};

inline CoilStepper::Point CoilStepper::toPoint (const CoilCircuit::State& s)
{
    return { s[0], s[1], s[2], s[3], s[4], s[5] };
}

inline CoilStepper::Point CoilStepper::offset (const Point& s, const Point& k, double h)
{
    return { s.v1 + k.v1 * h, s.i1 + k.i1 * h, s.v2 + k.v2 * h, s.i2 + k.i2 * h, s.v3 + k.v3 * h, s.i3 + k.i3 * h };
}

inline double CoilStepper::coronaLeak (double voltage, double threshold, double conductance)
{
    const double magnitude = std::abs (voltage);
    return magnitude > threshold ? (magnitude - threshold) * conductance * (voltage > 0.0 ? 1.0 : -1.0) : 0.0;
}

template <bool conducting, bool tertiaryLeaks>
inline CoilStepper::Point CoilStepper::evaluate (const Point& s, double inputVoltage) const
{
    const double loop2 = -s.v2 - secondaryResistance * s.i2;
    const double loop3 = -s.v3 - tertiaryResistance * s.i3;

    Point d;

    if constexpr (conducting)
    {
        const double loop1 = s.v1 - primaryLoopResistance * s.i1;
        const auto& n = inverseInductance3;
        d.i1 = n[0][0] * loop1 + n[0][1] * loop2 + n[0][2] * loop3;
        d.i2 = n[1][0] * loop1 + n[1][1] * loop2 + n[1][2] * loop3;
        d.i3 = n[2][0] * loop1 + n[2][1] * loop2 + n[2][2] * loop3;
        d.v1 = -s.i1 * inversePrimaryCapacitance;
    }
    else
    {
        const auto& n = inverseInductance2;
        d.i1 = 0.0;
        d.i2 = n[0][0] * loop2 + n[0][1] * loop3;
        d.i3 = n[1][0] * loop2 + n[1][1] * loop3;
        // The open gap leaves C1 charging from the input through Rc: a first-order low-pass.
        d.v1 = (inputVoltage - s.v1) * inverseChargingTimeConstant;
    }

    // Only the top of the outermost coil sprays corona.
    const double leak2 = tertiaryLeaks ? 0.0 : coronaLeak (s.v2, secondaryCoronaThreshold, secondaryLeakConductance);
    const double leak3 = tertiaryLeaks ? coronaLeak (s.v3, tertiaryCoronaThreshold, tertiaryLeakConductance) : 0.0;

    d.v2 = (s.i2 - leak2) * inverseSecondaryCapacitance;
    d.v3 = (s.i3 - leak3) * inverseTertiaryCapacitance;
    return d;
}

template <bool conducting, bool tertiaryLeaks>
inline void CoilStepper::integrate (CoilCircuit::State& state, double inputVoltage, double dt) const
{
    const Point s = toPoint (state);
    const double halfDt = dt / 2.0;

    const Point k1 = evaluate<conducting, tertiaryLeaks> (s, inputVoltage);
    const Point k2 = evaluate<conducting, tertiaryLeaks> (offset (s, k1, halfDt), inputVoltage);
    const Point k3 = evaluate<conducting, tertiaryLeaks> (offset (s, k2, halfDt), inputVoltage);
    const Point k4 = evaluate<conducting, tertiaryLeaks> (offset (s, k3, dt), inputVoltage);

    const double sixthDt = dt / 6.0;
    const auto combine = [sixthDt] (double x, double a, double b, double e, double f) {
        return x + (a + 2.0 * b + 2.0 * e + f) * sixthDt;
    };

    state[0] = combine (s.v1, k1.v1, k2.v1, k3.v1, k4.v1);
    state[1] = combine (s.i1, k1.i1, k2.i1, k3.i1, k4.i1);
    state[2] = combine (s.v2, k1.v2, k2.v2, k3.v2, k4.v2);
    state[3] = combine (s.i2, k1.i2, k2.i2, k3.i2, k4.i2);
    state[4] = combine (s.v3, k1.v3, k2.v3, k3.v3, k4.v3);
    state[5] = combine (s.i3, k1.i3, k2.i3, k3.i3, k4.i3);
}

inline void CoilStepper::step (CoilCircuit& circuit, double inputVoltage, double dt) const
{
    auto& state = circuit.state;

    // The gap state of the start of the step governs all four evaluations.
    const bool conductingAtStart = circuit.gapConducting;

    if (conductingAtStart)
        hasTertiary ? integrate<true, true> (state, inputVoltage, dt) : integrate<true, false> (state, inputVoltage, dt);
    else
        hasTertiary ? integrate<false, true> (state, inputVoltage, dt) : integrate<false, false> (state, inputVoltage, dt);

    const double primaryVoltage = std::abs (state[0]);

    if (! conductingAtStart)
    {
        if (primaryVoltage >= breakdownVoltage)
            circuit.gapConducting = true;
    }
    else
    {
        // The arc dies once the current can no longer keep the channel ionised and the capacitor
        // has little charge left to re-strike it.
        if (std::abs (state[1]) < extinctionCurrent && primaryVoltage < extinctionVoltage)
        {
            circuit.gapConducting = false;
            state[1] = 0.0;
        }
    }
}

// Voltage at which the gap breaks down for an arc setting of 0..1, by Paschen's law for air at
// atmospheric pressure with a gap of 0.01^arc centimetres. Below 0.01 the gap never fires.
double paschenBreakdownVoltage (double arc);
