#pragma once

#include "PedalSkinComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace pedal
{
class PedalPluginProcessor;

// The plug-in window: the pedal's skin, filling a window that keeps the shape of the photograph's
// shown area and may be resized between two thirds and twice its opening width.
class PedalPluginEditor : public juce::AudioProcessorEditor
{
public:
    explicit PedalPluginEditor (PedalPluginProcessor&);
    ~PedalPluginEditor() override;

    void resized() override;

    PedalSkinComponent& getSkin() noexcept { return skin; }

private:
    PedalPluginProcessor& pedalProcessor;
    PedalSkinComponent skin;
    juce::ComponentBoundsConstrainer constrainer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalPluginEditor)
};
} // namespace pedal
