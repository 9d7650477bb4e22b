#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace pedal
{
// How the command-line tools spell a parameter's value: a knob as a number from 0 to 1, a stepped
// parameter (a lever's positions, a footswitch) by the name of a position, in any letter case, or
// by its number from 0.
namespace ParameterText
{
// The names of a stepped parameter's positions; empty for a knob.
juce::StringArray positionNamesOf (const juce::AudioProcessorParameter& parameter);

// What the value may be, for a message: "a number from 0 to 1" or "Coil, Tower or Wardenclyffe (or 0 to 2)".
juce::String describeRange (const juce::AudioProcessorParameter& parameter);

// The value as the parameter's normalised value, or nothing when the text is not one.
std::optional<float> toNormalised (const juce::AudioProcessorParameter& parameter, const juce::String& text);

// Strict number parsing: the whole text must be the number.
std::optional<double> parseNumber (const juce::String& text);
std::optional<int> parseWholeNumber (const juce::String& text, int lowest, int highest);
} // namespace ParameterText
} // namespace pedal
