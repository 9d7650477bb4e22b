#pragma once

#include <array>

namespace vornhale
{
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

// The mode lever's positions, in the order of the mode parameter's choices: the presets, the mode
// table and the definition's choice list all count them from here.
namespace VornhaleMode
{
enum Position : int
{
    coil,
    tower,
    wardenclyffe,
    count
};

inline constexpr std::array<const char*, count> names { "Coil", "Tower", "Wardenclyffe" };
} // namespace VornhaleMode
} // namespace vornhale
