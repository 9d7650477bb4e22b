#pragma once

#include <juce_core/juce_core.h>

namespace pedal
{
// A progress bar on the standard error stream, drawn only when that stream is a terminal and
// only once a render has run longer than a moment. It wipes its line when it goes.
class ProgressDisplay
{
public:
    explicit ProgressDisplay (bool allowed);
    ~ProgressDisplay();

    ProgressDisplay (const ProgressDisplay&) = delete;
    ProgressDisplay& operator= (const ProgressDisplay&) = delete;

    void show (double fractionDone, double realTimeFactor);

private:
    const bool enabled;
    const double startMs;
    double lastDrawnMs = 0.0;
    bool drawn = false;
};
} // namespace pedal
