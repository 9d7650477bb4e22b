#pragma once

#include "ControlMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace pedal
{
// A rotary knob drawn by turning its own circle of the skin photograph: the picture shows the knob
// at the middle of its range, so no separate knob artwork is needed.
class KnobSprite : public juce::Slider
{
public:
    KnobSprite (juce::Image crop, float sweepDegrees, float angleOffsetDegrees);
    ~KnobSprite() override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    ControlMenu menu;

private:
    juce::Image image;   // a view onto the skin's pixels, not a copy
    float sweepDegrees;
    float angleOffsetDegrees;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSprite)
};
} // namespace pedal
