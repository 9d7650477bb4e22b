#pragma once

#include "pedal/plugin/PedalSpecs.h"

#include <vector>

namespace vornhale
{
// The factory presets: starting points that show what the pedal does, each with what to listen
// for. The table in VornhaleFactoryPresets.cpp is their only source: the build makes the VST3 and
// LV2 preset files of each from it, through the plug-in itself, and the renderer takes them by name.
std::vector<pedal::PresetSpec> makeVornhaleFactoryPresets();
} // namespace vornhale
