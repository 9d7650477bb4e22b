/*
 * Draws a progress bar over itself on standard error by starting each drawing with a carriage
 * return, and leaves the stream untouched when disabled or when the render ends early.
 */
#include "ProgressDisplay.h"

#include <cstdio>

#if JUCE_WINDOWS
 #include <io.h>
#else
 #include <unistd.h>
#endif

namespace pedal
{
namespace
{
constexpr double momentMs = 300.0;
constexpr double redrawIntervalMs = 100.0;
constexpr int barWidth = 40;

bool standardErrorIsTerminal()
{
#if JUCE_WINDOWS
    return _isatty (_fileno (stderr)) != 0;
#else
    return isatty (fileno (stderr)) != 0;
#endif
}
} // namespace

ProgressDisplay::ProgressDisplay (bool allowed)
    : enabled (allowed && standardErrorIsTerminal()), startMs (juce::Time::getMillisecondCounterHiRes())
{
}

ProgressDisplay::~ProgressDisplay()
{
    // Eighty spaces cover the longest usual line: the 40-character bar plus its brackets,
    // percentage and speed.
    if (drawn)
        std::fprintf (stderr, "\r%*s\r", barWidth + 40, "");
}

void ProgressDisplay::show (double fractionDone, double realTimeFactor)
{
    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (! enabled || now - startMs < momentMs || now - lastDrawnMs < redrawIntervalMs)
        return;

    lastDrawnMs = now;
    drawn = true;

    // The clamp keeps both repeat counts from going negative; a fraction of 0.37 gives 14 marks
    // and 26 dashes.
    const auto filled = juce::jlimit (0, barWidth, (int) (fractionDone * barWidth));
    const auto bar = juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", barWidth - filled);
    std::fprintf (stderr, "\r[%s] %3d%%  %.1fx real time", bar.toRawUTF8(), (int) (fractionDone * 100.0), realTimeFactor);
    std::fflush (stderr);
}
} // namespace pedal
