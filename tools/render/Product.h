#pragma once

#include "pedal/plugin/PedalDefinition.h"

namespace pedal
{
// The pedal this build of the tool serves, as its definition describes it: its name, its
// parameters, its factory presets.
const PedalDefinition& product();

// The parameter the pedal's lever sets, when it has a lever and that parameter has named
// positions; else null.
const ParameterSpec* leverParameter();
} // namespace pedal
