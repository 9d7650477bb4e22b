#pragma once

#include "PedalDSP.h"
#include "PedalSpecs.h"

#include <functional>
#include <memory>
#include <vector>

namespace pedal
{
// The pedal's photograph and where its controls are on it: everything the editor draws and places.
struct PedalSkin
{
    const char* imageData = nullptr;   // static data, never owned
    std::int32_t imageSize = 0;
    SkinRectangle area;                // the part of the photograph that fills the editor
    std::int32_t knobRadius = 70;
    std::vector<KnobSpec> knobs;
    std::vector<FootSwitchSpec> footSwitches;
    std::vector<ModeSwitchSpec> modeSwitches;
    std::int32_t editorWidth = 453;    // the editor's opening width
};

// Everything that makes one pedal product differ from another. The processor and the editor are
// generic and read every product-specific value from here.
struct PedalDefinition
{
    juce::String key;
    juce::String displayName;
    PedalSkin skin;
    std::vector<ParameterSpec> parameters;   // host order, and the engine's parameter index
    juce::String enableParameterId;          // empty: the engine runs on every block
    bool stereoOnly = false;
    std::function<std::unique_ptr<PedalDSP>()> createEngine;
    std::vector<PresetSpec> factoryPresets;
};
} // namespace pedal
