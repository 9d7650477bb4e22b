#pragma once

#include "CommandLine.h"

// Writes dry.wav (the synthesised phrase), coil.wav, tower.wav and wardenclyffe.wav (the phrase
// through each mode of the plug-in) and overview.png into `folder`, replacing earlier ones.
// Takes the plug-in, block size and quietness from `options`. Throws RenderError.
void runDemo (const juce::File& folder, const RenderOptions& options);
