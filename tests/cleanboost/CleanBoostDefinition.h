#pragma once

#include "pedal/plugin/PedalDefinition.h"

namespace cleanboost
{
// A second, deliberately small pedal that exists only to show the framework carries any pedal: a
// clean boost with one knob and a footswitch, on a plain picture drawn in code.
pedal::PedalDefinition makeCleanBoostDefinition();
} // namespace cleanboost
