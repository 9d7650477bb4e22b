#pragma once

#include "pedal/dsp/simd/Lanes.h"

#include <cmath>

namespace vornhale
{
// The component values of a spark-gap resonant transformer, in SI units (volts, amperes, farads,
// henries, ohms): what tuneCoil (CoilTuning.h) sets from the knobs and the mode.
struct CoilTuning
{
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
};

// Lumped-element model of a spark-gap resonant transformer, in SI units (volts, amperes, farads,
// henries, ohms, seconds). A primary capacitor charges from the input through a resistor until the
// gap breaks down; then it rings into the primary inductor, which is magnetically coupled to a
// secondary and, in the three-coil modes, a tertiary resonator. The component values are the
// tuning's; the breakdown voltage follows the arc control.
struct CoilCircuit : CoilTuning
{
    // Order of the six state values: V1, I1, V2, I2, V3, I3.
    static constexpr int stateSize = 6;
    using State = double[stateSize];

    State state = {};
    bool gapConducting = false;
    double breakdownVoltage = 30000.0;

    // The component values, which a retuning replaces while the state rings on.
    CoilTuning& tuning() noexcept { return *this; }
    const CoilTuning& tuning() const noexcept { return *this; }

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
    void step (CoilCircuit& circuit, double inputVoltage);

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

    // The node whose corona a step's evaluations take into account. Only the top of the outermost
    // coil sprays corona; a step that keeps it below the threshold needs no leak at all.
    enum class LeakingNode
    {
        none,
        secondary,
        tertiary
    };

    // The four changes of a Runge-Kutta step, each the derivative at its probe times half a step.
    struct Stages
    {
        Point k1, k2, k3, k4;
    };

    // Between the gap's events, and while no probe of a step brings the coil's top to its corona
    // threshold, the circuit is linear with the coefficients of this refresh, and a Runge-Kutta
    // step is exactly a fixed linear map of the state and the input: the map replaces the four
    // evaluations in a row with one short matrix product. The top's voltage at the step's three
    // later probes is linear in the state too, which tells whether the map holds.
    //
    // While the gap is open the primary only charges from the input and carries no current, and
    // the outer loops ring on their own: V1 and the outer block (V2, I2, V3, I3) map apart.
    //
    // The maps' rows are held in pairs, each pair's column entries side by side, so that a pair of
    // rows is summed in the lanes of one DoublePair, each lane rounding exactly as a row of its own
    // would.
    struct OpenGapMap
    {
        double primaryFromPrimary, primaryFromInput;
        pedal::DoublePair outer[2][4];       // rows V2 and I2, then V3 and I3
        pedal::DoublePair topAtProbes[2][4]; // probes two and three, then probe four and a zero row
    };

    // While the gap conducts all six values are coupled and the input plays no part.
    struct ConductingGapMap
    {
        pedal::DoublePair next[3][6];        // rows V1 and I1, V2 and I2, V3 and I3
        pedal::DoublePair topAtProbes[2][6]; // probes two and three, then probe four and a zero row
    };

    static Point toPoint (const CoilCircuit::State& s);
    static void toState (const Point& p, CoilCircuit::State& s);

    // s + k·h, the probe point of a Runge-Kutta stage.
    static Point offset (const Point& s, const Point& k, double h);

    // The state a step's stages lead to from its start.
    static Point combine (const Point& s, const Stages& k);

    // Corona discharge from a coil's top once its voltage passes the threshold: a conductance
    // that only acts on the excess voltage.
    static double coronaLeak (double voltage, double threshold, double conductance);

    // The right-hand side times half a step, with the gap state and the leaking node fixed at
    // compile time for the four evaluations of a step.
    template <bool conducting, LeakingNode leaking>
    Point evaluate (const Point& s, double inputVoltage) const;

    template <bool conducting, LeakingNode leaking>
    Stages stages (const Point& s, double inputVoltage) const;

    template <bool conducting, LeakingNode leaking>
    void integrate (CoilCircuit::State& state, double inputVoltage) const;

    template <bool conducting>
    void integrateWithCorona (CoilCircuit::State& state, double inputVoltage) const;

    template <bool conducting, LeakingNode leaking>
    void writeHalfStepChange (const CoilCircuit::State& stateIn, double inputVoltage, CoilCircuit::State& stateOut) const;

    // The top's voltage at a point: V3 with three coils, V2 with two.
    double topVoltage (const Point& p) const;

    // One step of the linear circuit from a unit state (the value at `index` one, the others
    // zero; none with −1) and the given input: the new state, and the top's voltage at the
    // step's three later probes.
    struct UnitStep
    {
        CoilCircuit::State next;
        double topAtProbes[3];
    };

    template <bool conducting>
    UnitStep unitStep (int index, double inputVoltage) const;

    void buildOpenGapMap();
    void buildConductingGapMap();

    // Whether the top's voltage at a step's start and at its three later probes (in the lanes of
    // the maps' probe rows) stays within the corona threshold, where no corona leaks and the
    // linear map holds.
    bool topStaysOffCorona (double atStart, pedal::DoublePair atProbes2And3, pedal::DoublePair atProbe4) const;

    // The linear step, when none of the step's probes reaches the corona threshold; false leaves
    // the state as it was.
    bool openGapLinearStep (CoilCircuit::State& state, double inputVoltage) const;
    bool conductingGapLinearStep (CoilCircuit::State& state) const;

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
    double topCoronaThreshold;
    double breakdownVoltage;
    double extinctionCurrent;
    double extinctionVoltage;
    // Each map is built the first time a step needs it: a run between two refreshes often sees
    // only one gap state.
    OpenGapMap openGapMap;
    ConductingGapMap conductingGapMap;
    bool openGapMapBuilt = false;
    bool conductingGapMapBuilt = false;
};

inline CoilStepper::Point CoilStepper::toPoint (const CoilCircuit::State& s)
{
    return { s[0], s[1], s[2], s[3], s[4], s[5] };
}

inline void CoilStepper::toState (const Point& p, CoilCircuit::State& s)
{
    s[0] = p.v1;
    s[1] = p.i1;
    s[2] = p.v2;
    s[3] = p.i2;
    s[4] = p.v3;
    s[5] = p.i3;
}

inline CoilStepper::Point CoilStepper::offset (const Point& s, const Point& k, double h)
{
    return { s.v1 + k.v1 * h, s.i1 + k.i1 * h, s.v2 + k.v2 * h, s.i2 + k.i2 * h, s.v3 + k.v3 * h, s.i3 + k.i3 * h };
}

inline CoilStepper::Point CoilStepper::combine (const Point& s, const Stages& k)
{
    // (k1 + 2·k2 + 2·k3 + k4)·dt/6, with each k already carrying dt/2.
    const auto sum = [] (double x, double a, double b, double e, double f) {
        return x + ((a + 2.0 * b) + (2.0 * e + f)) * (1.0 / 3.0);
    };

    return { sum (s.v1, k.k1.v1, k.k2.v1, k.k3.v1, k.k4.v1), sum (s.i1, k.k1.i1, k.k2.i1, k.k3.i1, k.k4.i1),
             sum (s.v2, k.k1.v2, k.k2.v2, k.k3.v2, k.k4.v2), sum (s.i2, k.k1.i2, k.k2.i2, k.k3.i2, k.k4.i2),
             sum (s.v3, k.k1.v3, k.k2.v3, k.k3.v3, k.k4.v3), sum (s.i3, k.k1.i3, k.k2.i3, k.k3.i3, k.k4.i3) };
}

inline double CoilStepper::topVoltage (const Point& p) const
{
    return hasTertiary ? p.v3 : p.v2;
}

inline double CoilStepper::coronaLeak (double voltage, double threshold, double conductance)
{
    const double magnitude = std::abs (voltage);
    return magnitude > threshold ? (magnitude - threshold) * conductance * (voltage > 0.0 ? 1.0 : -1.0) : 0.0;
}

template <bool conducting, CoilStepper::LeakingNode leaking>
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

    const double leak2 = leaking == LeakingNode::secondary ? coronaLeak (s.v2, secondaryCoronaThreshold, secondaryLeakConductance) : 0.0;
    const double leak3 = leaking == LeakingNode::tertiary ? coronaLeak (s.v3, tertiaryCoronaThreshold, tertiaryLeakConductance) : 0.0;

    d.v2 = (s.i2 - leak2) * secondaryVoltageFromCurrent;
    d.v3 = (s.i3 - leak3) * tertiaryVoltageFromCurrent;
    return d;
}

template <bool conducting, CoilStepper::LeakingNode leaking>
inline CoilStepper::Stages CoilStepper::stages (const Point& s, double inputVoltage) const
{
    // Each stage's change is its derivative times half a step, so the full step's probe doubles it.
    const Point k1 = evaluate<conducting, leaking> (s, inputVoltage);
    const Point k2 = evaluate<conducting, leaking> (offset (s, k1, 1.0), inputVoltage);
    const Point k3 = evaluate<conducting, leaking> (offset (s, k2, 1.0), inputVoltage);
    const Point k4 = evaluate<conducting, leaking> (offset (s, k3, 2.0), inputVoltage);
    return { k1, k2, k3, k4 };
}

template <bool conducting, CoilStepper::LeakingNode leaking>
inline void CoilStepper::integrate (CoilCircuit::State& state, double inputVoltage) const
{
    const Point s = toPoint (state);
    toState (combine (s, stages<conducting, leaking> (s, inputVoltage)), state);
}

template <bool conducting>
inline void CoilStepper::integrateWithCorona (CoilCircuit::State& state, double inputVoltage) const
{
    if (hasTertiary)
        integrate<conducting, LeakingNode::tertiary> (state, inputVoltage);
    else
        integrate<conducting, LeakingNode::secondary> (state, inputVoltage);
}

inline bool CoilStepper::topStaysOffCorona (double atStart, pedal::DoublePair atProbes2And3, pedal::DoublePair atProbe4) const
{
    const double threshold = topCoronaThreshold;
    return ! (std::abs (atStart) > threshold || atProbes2And3.eitherMagnitudeAbove (threshold) || atProbe4.eitherMagnitudeAbove (threshold));
}

inline bool CoilStepper::openGapLinearStep (CoilCircuit::State& state, double inputVoltage) const
{
    const pedal::DoublePair outer[4] = { pedal::DoublePair::broadcast (state[2]), pedal::DoublePair::broadcast (state[3]),
                                         pedal::DoublePair::broadcast (state[4]), pedal::DoublePair::broadcast (state[5]) };
    const auto& map = openGapMap;

    const auto dot = [&outer] (const pedal::DoublePair (&rows)[4]) {
        return (rows[0] * outer[0] + rows[1] * outer[1]) + (rows[2] * outer[2] + rows[3] * outer[3]);
    };

    if (! topStaysOffCorona (hasTertiary ? state[4] : state[2], dot (map.topAtProbes[0]), dot (map.topAtProbes[1])))
        return false;

    state[0] = map.primaryFromPrimary * state[0] + map.primaryFromInput * inputVoltage;
    dot (map.outer[0]).store (state + 2);
    dot (map.outer[1]).store (state + 4);
    return true;
}

inline bool CoilStepper::conductingGapLinearStep (CoilCircuit::State& state) const
{
    const pedal::DoublePair s[6] = { pedal::DoublePair::broadcast (state[0]), pedal::DoublePair::broadcast (state[1]), pedal::DoublePair::broadcast (state[2]),
                                     pedal::DoublePair::broadcast (state[3]), pedal::DoublePair::broadcast (state[4]), pedal::DoublePair::broadcast (state[5]) };
    const auto& map = conductingGapMap;

    const auto dot = [&s] (const pedal::DoublePair (&rows)[6]) {
        return ((rows[0] * s[0] + rows[1] * s[1]) + (rows[2] * s[2] + rows[3] * s[3])) + (rows[4] * s[4] + rows[5] * s[5]);
    };

    if (! topStaysOffCorona (hasTertiary ? state[4] : state[2], dot (map.topAtProbes[0]), dot (map.topAtProbes[1])))
        return false;

    for (int pair = 0; pair < 3; ++pair)
        dot (map.next[pair]).store (state + 2 * pair);
    return true;
}

inline void CoilStepper::step (CoilCircuit& circuit, double inputVoltage)
{
    auto& state = circuit.state;

    // The gap state of the start of the step governs all four evaluations.
    const bool conductingAtStart = circuit.gapConducting;

    if (conductingAtStart)
    {
        if (! conductingGapMapBuilt)
            buildConductingGapMap();
        if (! conductingGapLinearStep (state))
            integrateWithCorona<true> (state, inputVoltage);
    }
    else
    {
        if (! openGapMapBuilt)
            buildOpenGapMap();
        if (! openGapLinearStep (state, inputVoltage))
            integrateWithCorona<false> (state, inputVoltage);
    }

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
} // namespace vornhale
