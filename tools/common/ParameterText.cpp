/*
 * Turns typed text into a parameter's normalised value and describes what may be typed.
 * positionNamesOf decides the path for both: a list of names means a choice by name or index, an
 * empty list means a plain number from 0 to 1. Text that does not fit gives nullopt.
 */
#include "ParameterText.h"

#include <cmath>
#include <cstdlib>

namespace pedal
{
namespace ParameterText
{
namespace
{
constexpr int largestStepCount = 100; // beyond this, a stepped parameter is typed as a number
} // namespace

juce::StringArray positionNamesOf (const juce::AudioProcessorParameter& parameter)
{
    const auto steps = parameter.getNumSteps();
    juce::StringArray names;

    // At least two steps are needed, as the spacing divides by steps - 1; three steps are read at
    // 0, 0.5 and 1.
    if (parameter.isDiscrete() && steps >= 2 && steps <= largestStepCount)
        for (int step = 0; step < steps; ++step)
            names.add (parameter.getText ((float) step / (float) (steps - 1), 64));

    return names;
}

juce::String describeRange (const juce::AudioProcessorParameter& parameter)
{
    const auto positions = positionNamesOf (parameter);
    if (positions.isEmpty())
        return "a number from 0 to 1";

    auto names = positions;
    // Only the copy loses its last name, so positions still counts them all: A, B, C gives "A, B
    // or C (or 0 to 2)".
    const auto last = names.strings.removeAndReturn (names.size() - 1);
    return names.joinIntoString (", ") + " or " + last + " (or 0 to " + juce::String (positions.size() - 1) + ")";
}

// Hosts carry every value normalised to 0..1. The pedals' knobs run from 0 to 1, so their plain
// value is the normalised one; a stepped parameter's positions are spread evenly over the range.
std::optional<float> toNormalised (const juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    const auto positions = positionNamesOf (parameter);

    if (positions.isEmpty())
    {
        if (const auto number = parseNumber (text); number && *number >= 0.0 && *number <= 1.0)
            return (float) *number;
        return std::nullopt;
    }

    const auto last = positions.size() - 1;
    // Names are tried first, ignoring case, so a position whose name is a digit wins over the
    // index.
    const auto index = positions.indexOf (text.trim(), true);
    const auto chosen = index >= 0 ? std::optional<int> (index) : parseWholeNumber (text, 0, last);

    if (chosen)
        return (float) *chosen / (float) last;

    return std::nullopt;
}

std::optional<double> parseNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();

    if (utf8.empty())
        return std::nullopt;

    char* end = nullptr;
    const auto number = std::strtod (utf8.c_str(), &end);

    // The number must use up the whole text, which refuses "0.5x"; "nan", "inf" and an overflowing
    // "1e999" fail the finite check.
    if (end != utf8.c_str() + utf8.size() || ! std::isfinite (number))
        return std::nullopt;

    return number;
}

std::optional<int> parseWholeNumber (const juce::String& text, int lowest, int highest)
{
    const auto number = parseNumber (text);

    // The range is checked while the value is still a double, so the cast to int cannot overflow.
    if (! number || *number != std::floor (*number) || *number < lowest || *number > highest)
        return std::nullopt;

    return (int) *number;
}
} // namespace ParameterText
} // namespace pedal
