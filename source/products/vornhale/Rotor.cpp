/*
 * Steps the motor once per call: slip sets torque, torque less drag changes speed, and the new
 * speed advances phase.
 */
#include "Rotor.h"

#include <algorithm>
#include <cmath>

void Rotor::update (double synchronousFrequency, double dt)
{
    const bool driven = synchronousFrequency > 1e-6;

    slip = driven ? (synchronousFrequency - speed) / synchronousFrequency : 0.0;
    slip = std::max (std::min (slip, 1.0), -1.0);

    // Kloss's torque curve of an induction motor, normalised to its breakdown torque.
    const double slipMagnitude = std::abs (slip);
    // At slip 0.25 with breakdownSlip 0.25 this gives 2 / (1 + 1) = 1, the peak.
    const double torque = slipMagnitude > 1e-9
                              ? (slip > 0.0 ? 1.0 : -1.0) * 2.0 / (slipMagnitude / breakdownSlip + breakdownSlip / slipMagnitude)
                              : 0.0;

    const double relativeSpeed = driven ? speed / synchronousFrequency : 0.0;

    // Undriven, torque and drag are both zero here, so speed holds.
    speed += (torque - drag * relativeSpeed * std::abs (relativeSpeed)) * synchronousFrequency * dt / inertia;
    speed = std::max (speed, 0.0);

    phase += speed * dt;
    if (phase >= 1.0)
        phase -= std::floor (phase);
}
