#pragma once

#include <algorithm>
#include <cmath>

namespace vornhale
{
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

// Inline: two rotors update on every host sample.
inline void Rotor::update (double synchronousFrequency, double dt)
{
    const bool driven = synchronousFrequency > 1e-6;

    // What depends on the target alone, apart from the speed.
    const double inverseTarget = driven ? 1.0 / synchronousFrequency : 0.0;
    const double acceleration = synchronousFrequency * dt / inertia;

    slip = driven ? (synchronousFrequency - speed) * inverseTarget : 0.0;
    slip = std::max (std::min (slip, 1.0), -1.0);

    // Kloss's torque curve of an induction motor, normalised to its breakdown torque:
    // 2 / (|s|/sb + sb/|s|), written with one division.
    const double slipMagnitude = std::abs (slip);
    const double torque = slipMagnitude > 1e-9
                              ? (slip > 0.0 ? 1.0 : -1.0) * (2.0 * breakdownSlip * slipMagnitude) / (slipMagnitude * slipMagnitude + breakdownSlip * breakdownSlip)
                              : 0.0;

    const double relativeSpeed = speed * inverseTarget;

    speed += (torque - drag * relativeSpeed * std::abs (relativeSpeed)) * acceleration;
    speed = std::max (speed, 0.0);

    phase += speed * dt;
    if (phase >= 1.0)
        phase -= std::floor (phase);
}
} // namespace vornhale
