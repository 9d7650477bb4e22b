/*
 * Declares the function that assembles the pedal's whole definition.
 */
#pragma once

#include "pedal/plugin/PedalDefinition.h"

namespace vornhale
{
pedal::PedalDefinition makeVornhaleDefinition();
} // namespace vornhale
