#pragma once

#include "CommandLine.h"

namespace pedal
{
// Writes dry.wav (the synthesised phrase), the phrase through each of the product's demo presets
// (named after the position of the lever it uses, such as coil.wav, or after the preset)
// and overview.png into `folder`, replacing earlier ones.
// Takes the plug-in, block size and quietness from `options`. Throws RenderError.
void runDemo (const juce::File& folder, const RenderOptions& options);
} // namespace pedal
