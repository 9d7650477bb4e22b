#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace pedal
{
// A player's action on a parameter (a click in the editor, a MIDI controller in the app), set as
// one gesture, so that a host records it as one change.
namespace ParameterGestures
{
inline void set (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

inline void toggle (juce::RangedAudioParameter& parameter)
{
    set (parameter, parameter.getValue() > 0.5f ? 0.0f : 1.0f);
}

// A choice parameter (the lever) to its position counted from 0.
inline void choosePosition (juce::RangedAudioParameter& parameter, int position)
{
    set (parameter, parameter.convertTo0to1 ((float) position));
}
} // namespace ParameterGestures
} // namespace pedal
