#pragma once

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

// Voltage at which the gap breaks down for an arc setting of 0..1, by Paschen's law for air at
// atmospheric pressure with a gap of 0.01^arc centimetres. Below 0.01 the gap never fires.
double paschenBreakdownVoltage (double arc);
