/*
 * Builds the one object that describes the pedal: its skin geometry, its parameters, its presets
 * and the way to make its engine. The pieces refer to each other by parameter id, so the strings
 * in the skin's controls have to match the ids given in the parameter list. The list itself is
 * filled by slot number, the same numbering the factory presets use for their values.
 */
#include "VornhaleDefinition.h"

#include "products/vornhale/engine/VornhaleDSP.h"
#include "VornhaleFactoryPresets.h"
#include "VornhaleParameters.h"

#include <VornhaleResources.h>

#include <array>

namespace vornhale
{
namespace
{
using namespace VornhaleParameter;

// Shared by all five knobs, in degrees.
constexpr float knobSweepDegrees = 300.0f;

// The knobs' centres on the photograph, left to right along the top row.
constexpr std::int32_t knobRowY = 209;

// The id has to be one that parameterList declares; only the horizontal centre differs from knob
// to knob.
pedal::KnobSpec knob (const char* parameterId, std::int32_t centreX)
{
    return { .parameterId = parameterId, .centreX = centreX, .centreY = knobRowY,
             .sweepDegrees = knobSweepDegrees, .angleOffsetDegrees = 0.0f };
}

// A continuous knob starting at its midpoint, 0.5, the value the engine also starts its five knobs
// with.
pedal::ParameterSpec knobParameter (const char* id, const char* name)
{
    return { .id = id, .name = name, .defaultValue = 0.5f, .isToggle = false, .choices = {} };
}

// The parameters by slot, so that the host's order is the engine's.
std::vector<pedal::ParameterSpec> parameterList()
{
    // Indexed by slot, so the order of the assignments below doesn't matter. A slot added to the
    // enum needs a line here too, or its entry stays without an id or a name.
    std::array<pedal::ParameterSpec, count> bySlot;
    bySlot[field] = knobParameter ("field", "Field");
    bySlot[arc] = knobParameter ("arc", "Arc");
    bySlot[frequency] = knobParameter ("frequency", "Frequency");
    bySlot[resonance] = knobParameter ("resonance", "Resonance");
    bySlot[mix] = knobParameter ("mix", "Mix");
    // The value is the position's index in the choices, so the default 0 is Coil.
    bySlot[mode] = { .id = "mode", .name = "Mode", .defaultValue = 0.0f, .isToggle = false, .choices = juce::StringArray (VornhaleMode::names.data(), VornhaleMode::count) };
    bySlot[active] = { .id = "active", .name = "Active", .defaultValue = 1.0f, .isToggle = true, .choices = {} };
    return { bySlot.begin(), bySlot.end() };
}
} // namespace

pedal::PedalDefinition makeVornhaleDefinition()
{
    // Skin positions share the photograph's coordinates: the area's middle is 65 + 1120 / 2 = 625,
    // where the frequency knob and the foot switch sit. The lever's positionCount has to equal
    // VornhaleMode::count.
    return {
        .key = "vornhale",
        .displayName = "Vornhale",
        .skin = {
            .imageData = BinaryData::skin_png,
            .imageSize = BinaryData::skin_pngSize,
            .area = { .x = 65, .y = 15, .width = 1120, .height = 1190 },
            .knobRadius = 61,
            .knobs = { knob ("field", 248), knob ("arc", 433), knob ("frequency", 625), knob ("resonance", 817), knob ("mix", 1006) },
            .footSwitches = { { .parameterId = "active",
                                .centreX = 625,
                                .centreY = 832,
                                .radius = 70,
                                .ledCentreX = 624,
                                .ledCentreY = 724,
                                .ledGlowRadius = 42,
                                .ledGlowColour = 0xff02154a,
                                .ledLensColour = 0xff061436,
                                .ledLensRadius = 14 } },
            .modeSwitches = { { .parameterId = "mode",
                                .hitArea = { .x = 900, .y = 320, .width = 215, .height = 135 },
                                .spriteArea = { .x = 900, .y = 322, .width = 100, .height = 135 },
                                .spriteSheetData = BinaryData::lever_png,
                                .spriteSheetSize = BinaryData::lever_pngSize,
                                .positionCount = 3 } },
            .editorWidth = 640,
        },
        .parameters = parameterList(),
        .enableParameterId = "active",
        .stereoOnly = false,
        .createEngine = [] { return std::make_unique<VornhaleDSP>(); },
        .factoryPresets = makeVornhaleFactoryPresets(),
    };
}
} // namespace vornhale
