#pragma once

// A rotating element spun by an induction motor toward a synchronous frequency: it spins up from
// rest with inertia, glides after a change of target and settles a little below the target, where
// the motor's torque balances the air drag.
struct Rotor
{
    double speed = 0.0;           // revolutions per second, never negative
    double phase = 0.0;           // angle in revolutions, kept in [0, 1)
    double inertia = 0.5;
    double breakdownSlip = 0.25;  // slip at which the motor's torque peaks
    double drag = 0.05;           // coefficient of the speed-squared drag
    double slip = 0.0;            // slip of the last update

    // Advances the motor by dt seconds toward the synchronous frequency in Hz.
    void update (double synchronousFrequency, double dt);
};
