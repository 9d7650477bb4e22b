#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace pedal
{
// Positions and sizes are in pixels of the skin picture: origin at its top-left corner, y down.

struct SkinRectangle
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// A rotary knob whose sprite is the circle of the skin around its centre, rotated.
struct KnobSpec
{
    juce::String parameterId;
    std::int32_t centreX = 0;
    std::int32_t centreY = 0;
    float sweepDegrees = 0.0f;
    float angleOffsetDegrees = 0.0f;
};

// A square click area that toggles its parameter, with an LED drawn dark while it is off.
struct FootSwitchSpec
{
    juce::String parameterId;
    std::int32_t centreX = 0;
    std::int32_t centreY = 0;
    std::int32_t radius = 0;
    std::int32_t ledCentreX = 0;
    std::int32_t ledCentreY = 0;
    std::int32_t ledGlowRadius = 0;
    std::uint32_t ledGlowColour = 0;   // ARGB
    std::uint32_t ledLensColour = 0;   // ARGB; alpha 0 draws no lens
    std::int32_t ledLensRadius = 0;    // below 1: 0.58 times the glow radius
};

// A lever with positionCount positions, drawn from a sheet of frames stacked top to bottom.
struct ModeSwitchSpec
{
    juce::String parameterId;
    SkinRectangle hitArea;
    SkinRectangle spriteArea;
    const char* spriteSheetData = nullptr;   // static data, never owned
    std::int32_t spriteSheetSize = 0;
    std::int32_t positionCount = 0;
};

// One host parameter: a choice when choices are given, else a toggle or a 0..1 float.
struct ParameterSpec
{
    juce::String id;
    juce::String name;
    float defaultValue = 0.0f;
    bool isToggle = false;
    juce::StringArray choices;
};

// A starting point the product ships with: a plain value for every parameter, in the order of the
// definition's parameters, and a line on what to listen for. The demo renders those marked for it.
struct PresetSpec
{
    juce::String name;
    juce::String category;
    std::vector<float> values;
    juce::String listenFor;
    bool inDemo = false;
};
} // namespace pedal
