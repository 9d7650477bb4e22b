#pragma once

#include "CommandLine.h"

namespace pedal
{
// Prints, for this machine, how many times faster than real time one instance of the plug-in runs
// each position of the pedal's lever in the block sizes a live rig uses: how many instances one
// core can hold before the host's own work. A few seconds in all; a progress bar on a terminal.
void runBenchmark (const RenderOptions& options);
} // namespace pedal
