#pragma once

#include "pedal/plugin/PedalDefinition.h"

namespace pedal
{
// The pedal this build of the tool serves, as its definition describes it: its name, its
// parameters, its factory presets.
const PedalDefinition& product();
} // namespace pedal
