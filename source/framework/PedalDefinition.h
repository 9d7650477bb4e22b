#pragma once

#include "PedalDSP.h"
#include "PedalSpecs.h"

#include <functional>
#include <memory>
#include <vector>

// Everything that makes one pedal product differ from another. The processor and the editor are
// generic and read every product-specific value from here.
struct PedalDefinition
{
    juce::String key;
    juce::String displayName;
    const char* skinImageData = nullptr;   // static data, never owned
    std::int32_t skinImageSize = 0;
    SkinRectangle skinArea;                // the part of the skin that fills the editor
    std::int32_t knobRadius = 70;
    std::vector<KnobSpec> knobs;
    std::vector<FootSwitchSpec> footSwitches;
    std::vector<ModeSwitchSpec> modeSwitches;
    std::int32_t editorWidth = 453;
    std::vector<ParameterSpec> parameters;   // host order, and the engine's parameter index
    juce::String enableParameterId;          // empty: the engine runs on every block
    bool stereoOnly = false;
    std::function<std::unique_ptr<PedalDSP>()> createEngine;
    std::vector<PresetSpec> factoryPresets;
};
