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

// The coefficients that a step of a given length reads, gathered from a circuit at one setting of
// its coefficients and breakdown voltage, so that a run of steps between two changes of the
// coefficients takes them as they are. It must be rebuilt whenever the circuit's coefficients
// change.
//
// Each evaluation of the right-hand side gives the derivative times half a step: every product of
// constants in it (inverse inductances, resistances, reciprocal capacitances, the half step) is
// taken once here, and a Runge-Kutta stage is then one multiplication and a sum from its probe.
class CoilStepper
{
public:
    CoilStepper (const CoilCircuit& circuit, double dt);

    // A stepper whose changes are the right-hand side itself, the rates of change per second.
    static CoilStepper forRatesOfChange (const CoilCircuit& circuit);

    // CoilCircuit::step at these coefficients and step length: the circuit's state and gap
    // advance by one step.
    void step (CoilCircuit& circuit, double inputVoltage) const;

    // The right-hand side at these coefficients, times half the step length.
    void halfStepChange (const CoilCircuit::State& stateIn, double inputVoltage, bool conducting, CoilCircuit::State& stateOut) const;

private:
    // The constants folded with the given half step length.
    CoilStepper (const CoilCircuit& circuit, double dt, double halfStep);

    // A state, or its change over a stage.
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

    // The right-hand side times half a step, with the gap state and the leaking node fixed at
    // compile time for the four evaluations of a step.
    template <bool conducting, bool tertiaryLeaks>
    Point evaluate (const Point& s, double inputVoltage) const;

    template <bool conducting, bool tertiaryLeaks>
    void integrate (CoilCircuit::State& state, double inputVoltage) const;

    template <bool conducting, bool tertiaryLeaks>
    void writeHalfStepChange (const CoilCircuit::State& stateIn, double inputVoltage, CoilCircuit::State& stateOut) const;

    // Rows of current changes over half a step, by the state values (V1, I1, V2, I2, V3, I3) they
    // weigh: while the gap conducts, the inverse inductance matrix times the three loop voltages;
    // while it is open, its lower-right block times the outer two.
    double conductingCurrents[3][6];
    double openCurrents[2][4];
    double primaryVoltageFromCurrent; // −h/C1
    double chargingRate;              // h/(Rc·C1)
    double secondaryVoltageFromCurrent; // h/C2
    double tertiaryVoltageFromCurrent;  // h/C3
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
    Point d;

    if constexpr (conducting)
    {
        const auto row = [&s] (const double (&c)[6]) {
            return ((c[0] * s.v1 + c[1] * s.i1) + (c[2] * s.v2 + c[3] * s.i2)) + (c[4] * s.v3 + c[5] * s.i3);
        };
        d.i1 = row (conductingCurrents[0]);
        d.i2 = row (conductingCurrents[1]);
        d.i3 = row (conductingCurrents[2]);
        d.v1 = primaryVoltageFromCurrent * s.i1;
    }
    else
    {
        const auto row = [&s] (const double (&c)[4]) {
            return (c[0] * s.v2 + c[1] * s.i2) + (c[2] * s.v3 + c[3] * s.i3);
        };
        d.i1 = 0.0;
        d.i2 = row (openCurrents[0]);
        d.i3 = row (openCurrents[1]);
        // The open gap leaves C1 charging from the input through Rc: a first-order low-pass.
        d.v1 = (inputVoltage - s.v1) * chargingRate;
    }

    // Only the top of the outermost coil sprays corona.
    const double leak2 = tertiaryLeaks ? 0.0 : coronaLeak (s.v2, secondaryCoronaThreshold, secondaryLeakConductance);
    const double leak3 = tertiaryLeaks ? coronaLeak (s.v3, tertiaryCoronaThreshold, tertiaryLeakConductance) : 0.0;

    d.v2 = (s.i2 - leak2) * secondaryVoltageFromCurrent;
    d.v3 = (s.i3 - leak3) * tertiaryVoltageFromCurrent;
    return d;
}

template <bool conducting, bool tertiaryLeaks>
inline void CoilStepper::integrate (CoilCircuit::State& state, double inputVoltage) const
{
    const Point s = toPoint (state);

    // Each stage's change is its derivative times half a step, so the full step's probe doubles it.
    const Point k1 = evaluate<conducting, tertiaryLeaks> (s, inputVoltage);
    const Point k2 = evaluate<conducting, tertiaryLeaks> (offset (s, k1, 1.0), inputVoltage);
    const Point k3 = evaluate<conducting, tertiaryLeaks> (offset (s, k2, 1.0), inputVoltage);
    const Point k4 = evaluate<conducting, tertiaryLeaks> (offset (s, k3, 2.0), inputVoltage);

    // (k1 + 2·k2 + 2·k3 + k4)·dt/6, with each k already carrying dt/2.
    const auto combine = [] (double x, double a, double b, double e, double f) {
        return x + ((a + 2.0 * b) + (2.0 * e + f)) * (1.0 / 3.0);
    };

    state[0] = combine (s.v1, k1.v1, k2.v1, k3.v1, k4.v1);
    state[1] = combine (s.i1, k1.i1, k2.i1, k3.i1, k4.i1);
    state[2] = combine (s.v2, k1.v2, k2.v2, k3.v2, k4.v2);
    state[3] = combine (s.i2, k1.i2, k2.i2, k3.i2, k4.i2);
    state[4] = combine (s.v3, k1.v3, k2.v3, k3.v3, k4.v3);
    state[5] = combine (s.i3, k1.i3, k2.i3, k3.i3, k4.i3);
}

inline void CoilStepper::step (CoilCircuit& circuit, double inputVoltage) const
{
    auto& state = circuit.state;

    // The gap state of the start of the step governs all four evaluations.
    const bool conductingAtStart = circuit.gapConducting;

    if (conductingAtStart)
        hasTertiary ? integrate<true, true> (state, inputVoltage) : integrate<true, false> (state, inputVoltage);
    else
        hasTertiary ? integrate<false, true> (state, inputVoltage) : integrate<false, false> (state, inputVoltage);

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
