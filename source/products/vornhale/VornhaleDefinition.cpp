#include "VornhaleDefinition.h"

#include "VornhaleDSP.h"

#include <VornhaleResources.h>

namespace
{
constexpr float knobSweepDegrees = 300.0f;

// Knob centres of the photograph, left to right along the top row.
KnobSpec knob (const char* parameterId, std::int32_t centreX)
{
    return { parameterId, centreX, 209, knobSweepDegrees, 0.0f };
}

ParameterSpec knobParameter (const char* id, const char* name)
{
    return { id, name, 0.5f, false, {} };
}
} // namespace

PedalDefinition makeVornhaleDefinition()
{
    PedalDefinition definition;
    definition.key = "vornhale";
    definition.displayName = "Vornhale";
    definition.skinImageData = BinaryData::skin_png;
    definition.skinImageSize = BinaryData::skin_pngSize;
    definition.skinArea = { 65, 15, 1120, 1190 };
    definition.knobRadius = 61;
    definition.editorWidth = 640;

    definition.knobs = { knob ("field", 248), knob ("arc", 433), knob ("frequency", 625),
                         knob ("resonance", 817), knob ("mix", 1006) };

    FootSwitchSpec footSwitch;
    footSwitch.parameterId = "active";
    footSwitch.centreX = 625;
    footSwitch.centreY = 832;
    footSwitch.radius = 70;
    footSwitch.ledCentreX = 624;
    footSwitch.ledCentreY = 724;
    footSwitch.ledGlowRadius = 42;
    footSwitch.ledGlowColour = 0xff02154a;
    footSwitch.ledLensColour = 0xff061436;
    footSwitch.ledLensRadius = 14;
    definition.footSwitches = { footSwitch };

    ModeSwitchSpec lever;
    lever.parameterId = "mode";
    lever.hitArea = { 900, 320, 215, 135 };
    lever.spriteArea = { 900, 322, 100, 135 };
    lever.spriteSheetData = BinaryData::lever_png;
    lever.spriteSheetSize = BinaryData::lever_pngSize;
    lever.positionCount = 3;
    definition.modeSwitches = { lever };

    definition.parameters = {
        knobParameter ("field", "Field"),
        knobParameter ("arc", "Arc"),
        knobParameter ("frequency", "Frequency"),
        knobParameter ("resonance", "Resonance"),
        knobParameter ("mix", "Mix"),
        { "mode", "Mode", 0.0f, false, { "Coil", "Tower", "Wardenclyffe" } },
        { "active", "Active", 1.0f, true, {} },
    };

    definition.enableParameterId = "active";
    definition.stereoOnly = false;
    definition.createEngine = [] { return std::make_unique<VornhaleDSP>(); };
    return definition;
}
