#pragma once

// The pedal's parameters in host order. The definition lists them in this order, and the engine
// receives each one's value at its slot.
namespace VornhaleParameter
{
enum Slot : int
{
    field,
    arc,
    frequency,
    resonance,
    mix,
    mode,
    active,
    count
};

// The five knobs come first; the engine smooths each of them.
constexpr int knobCount = mode;
} // namespace VornhaleParameter
