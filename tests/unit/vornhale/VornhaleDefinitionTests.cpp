/*
 * Pins the record that describes the pedal: its identity, the layout of its controls, its
 * parameters and its engine factory. Most tests build a new record with makeVornhaleDefinition and
 * compare it with literal values, so a deliberate change to the layout or parameters has to be
 * made here as well. One test instead checks the links inside the record, where controls refer to
 * parameters by id. The last two check that records don't share editable state.
 */
#include "products/vornhale/VornhaleDefinition.h"

#include <gtest/gtest.h>

using namespace pedal;
using namespace vornhale;

namespace
{
// These are the values a pedal gets for whatever its definition leaves unset. Vornhale replaces
// two of them, the knob radius of 70 with 61 and the editor width of 453 with 640.
TEST (PedalDefinition, DefaultRecordHasFrameworkDefaults)
{
    const PedalDefinition definition;
    EXPECT_EQ (definition.skin.knobRadius, 70);
    EXPECT_EQ (definition.skin.editorWidth, 453);
    EXPECT_TRUE (definition.skin.knobs.empty());
    EXPECT_TRUE (definition.skin.footSwitches.empty());
    EXPECT_TRUE (definition.skin.modeSwitches.empty());
    EXPECT_TRUE (definition.parameters.empty());
    EXPECT_TRUE (definition.enableParameterId.isEmpty());
    EXPECT_FALSE (definition.stereoOnly);
    EXPECT_EQ (definition.skin.imageData, nullptr);
    EXPECT_EQ (definition.skin.imageSize, 0);
    // An empty factory converts to false, so it can be tested before it is called.
    EXPECT_FALSE (definition.createEngine);
}

// The area spans x from 65 to 1185 and y from 15 to 1205. The control centres pinned in the tests
// below fall inside those bounds, which is worth keeping in mind when either is moved.
TEST (VornhaleDefinition, IdentityAndSkin)
{
    const auto definition = makeVornhaleDefinition();
    EXPECT_EQ (definition.key, "vornhale");
    EXPECT_EQ (definition.displayName, "Vornhale");
    EXPECT_NE (definition.skin.imageData, nullptr);
    EXPECT_GT (definition.skin.imageSize, 0);
    EXPECT_EQ (definition.skin.area.x, 65);
    EXPECT_EQ (definition.skin.area.y, 15);
    EXPECT_EQ (definition.skin.area.width, 1120);
    EXPECT_EQ (definition.skin.area.height, 1190);
    EXPECT_EQ (definition.skin.knobRadius, 61);
    EXPECT_EQ (definition.skin.editorWidth, 640);
    EXPECT_EQ (definition.enableParameterId, "active");
    EXPECT_FALSE (definition.stereoOnly);
}

TEST (VornhaleDefinition, KnobsInPhotographOrder)
{
    const auto definition = makeVornhaleDefinition();
    // Each pair is a parameter id and the knob's horizontal centre, listed by increasing x. The
    // order is part of the check, since entry i is compared with knob i.
    const std::vector<std::pair<const char*, int>> expected { { "field", 248 }, { "arc", 433 }, { "frequency", 625 },
                                                              { "resonance", 817 }, { "mix", 1006 } };
    // Stops the test on a mismatch, because the loop indexes the knobs by the length of the
    // expected list.
    ASSERT_EQ (definition.skin.knobs.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].first);
        const auto& knob = definition.skin.knobs[i];
        EXPECT_EQ (knob.parameterId, expected[i].first);
        EXPECT_EQ (knob.centreX, expected[i].second);
        EXPECT_EQ (knob.centreY, 209);
        EXPECT_FLOAT_EQ (knob.sweepDegrees, 300.0f);
        EXPECT_FLOAT_EQ (knob.angleOffsetDegrees, 0.0f);
    }
}

// front() is only valid on a non-empty list, so each size is asserted before the element is taken.
TEST (VornhaleDefinition, FootSwitchAndLever)
{
    const auto definition = makeVornhaleDefinition();
    ASSERT_EQ (definition.skin.footSwitches.size(), 1u);
    const auto& footSwitch = definition.skin.footSwitches.front();
    EXPECT_EQ (footSwitch.parameterId, "active");
    EXPECT_EQ (footSwitch.centreX, 625);
    EXPECT_EQ (footSwitch.centreY, 832);
    EXPECT_EQ (footSwitch.radius, 70);
    EXPECT_EQ (footSwitch.ledCentreX, 624);
    EXPECT_EQ (footSwitch.ledCentreY, 724);
    EXPECT_EQ (footSwitch.ledGlowRadius, 42);
    EXPECT_EQ (footSwitch.ledGlowColour, 0xff02154au);
    EXPECT_EQ (footSwitch.ledLensColour, 0xff061436u);
    EXPECT_EQ (footSwitch.ledLensRadius, 14);

    ASSERT_EQ (definition.skin.modeSwitches.size(), 1u);
    const auto& lever = definition.skin.modeSwitches.front();
    EXPECT_EQ (lever.parameterId, "mode");
    // The area that takes clicks is wider than the drawn lever: it runs from x 900 to 1115, the
    // sprite from 900 to 1000.
    EXPECT_EQ (lever.hitArea.x, 900);
    EXPECT_EQ (lever.hitArea.y, 320);
    EXPECT_EQ (lever.hitArea.width, 215);
    EXPECT_EQ (lever.hitArea.height, 135);
    EXPECT_EQ (lever.spriteArea.x, 900);
    EXPECT_EQ (lever.spriteArea.y, 322);
    EXPECT_EQ (lever.spriteArea.width, 100);
    EXPECT_EQ (lever.spriteArea.height, 135);
    EXPECT_NE (lever.spriteSheetData, nullptr);
    EXPECT_GT (lever.spriteSheetSize, 0);
    EXPECT_EQ (lever.positionCount, 3);
}

// A row's position counts as much as its contents: swapping two parameters fails here even though
// both are still present.
TEST (VornhaleDefinition, ParametersInEngineOrder)
{
    const auto definition = makeVornhaleDefinition();
    // A choiceCount of 0 together with a false isToggle describes a continuous parameter, which
    // leaves mode as the only choice and active as the only toggle.
    struct Expected { const char* id; const char* name; float defaultValue; bool isToggle; int choiceCount; };
    const std::vector<Expected> expected { { "field", "Field", 0.5f, false, 0 },
                                           { "arc", "Arc", 0.5f, false, 0 },
                                           { "frequency", "Frequency", 0.5f, false, 0 },
                                           { "resonance", "Resonance", 0.5f, false, 0 },
                                           { "mix", "Mix", 0.5f, false, 0 },
                                           { "mode", "Mode", 0.0f, false, 3 },
                                           { "active", "Active", 1.0f, true, 0 } };
    ASSERT_EQ (definition.parameters.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].id);
        const auto& spec = definition.parameters[i];
        EXPECT_EQ (spec.id, expected[i].id);
        EXPECT_EQ (spec.name, expected[i].name);
        EXPECT_FLOAT_EQ (spec.defaultValue, expected[i].defaultValue);
        EXPECT_EQ (spec.isToggle, expected[i].isToggle);
        EXPECT_EQ (spec.choices.size(), expected[i].choiceCount);
    }

    // The table above compares only the number of choices, so their wording and order are checked
    // here. Index 5 is the mode row, and the size assertion has already shown that it exists.
    EXPECT_EQ (definition.parameters[5].choices, juce::StringArray ("Coil", "Tower", "Wardenclyffe"));
}

// Controls name their parameters by string, so a misspelt id would still compile. Following each
// link here catches that, and also a control tied to the wrong kind of parameter.
TEST (VornhaleDefinition, EveryControlDrivesAParameterOfItsKind)
{
    const auto definition = makeVornhaleDefinition();
    // Returns the first parameter with the id, or null if there is none. The pointer leads into
    // definition.parameters, so it holds only while that list stays alive and unchanged.
    const auto find = [&definition] (const juce::String& id) -> const ParameterSpec* {
        for (const auto& parameter : definition.parameters)
            if (parameter.id == id)
                return &parameter;
        return nullptr;
    };

    for (const auto& knob : definition.skin.knobs)
    {
        const auto* parameter = find (knob.parameterId);
        ASSERT_NE (parameter, nullptr) << knob.parameterId;
        // A knob needs a parameter that is neither a toggle nor a list of choices.
        EXPECT_FALSE (parameter->isToggle || ! parameter->choices.isEmpty()) << knob.parameterId << " is not a knob's";
    }

    for (const auto& footSwitch : definition.skin.footSwitches)
    {
        const auto* parameter = find (footSwitch.parameterId);
        ASSERT_NE (parameter, nullptr) << footSwitch.parameterId;
        EXPECT_TRUE (parameter->isToggle) << footSwitch.parameterId;
    }

    for (const auto& lever : definition.skin.modeSwitches)
    {
        const auto* parameter = find (lever.parameterId);
        ASSERT_NE (parameter, nullptr) << lever.parameterId;
        // Each lever position needs one choice: mode has three choices for three positions. Adding
        // a choice without another position fails here.
        EXPECT_EQ (parameter->choices.size(), lever.positionCount) << lever.parameterId;
    }

    const auto* enable = find (definition.enableParameterId);
    ASSERT_NE (enable, nullptr);
    EXPECT_TRUE (enable->isToggle);
}

// Copying duplicates the lists and strings, but the image is held by pointer, so original and copy
// refer to the same image bytes.
TEST (VornhaleDefinition, CopiesAreIndependentValues)
{
    const auto original = makeVornhaleDefinition();
    auto copy = original;

    EXPECT_EQ (copy.displayName, original.displayName);
    EXPECT_EQ (copy.skin.imageData, original.skin.imageData);
    EXPECT_EQ (copy.skin.knobs.size(), original.skin.knobs.size());
    EXPECT_EQ (copy.parameters.size(), original.parameters.size());

    // Both engines are kept alive until the comparison. If the first were destroyed early, the
    // second could be given the same address and the check would mean nothing.
    const auto engineFromOriginal = original.createEngine();
    const auto engineFromCopy = copy.createEngine();
    ASSERT_NE (engineFromOriginal, nullptr);
    ASSERT_NE (engineFromCopy, nullptr);
    EXPECT_NE (engineFromOriginal.get(), engineFromCopy.get());

    // Edits one element in each of two lists of the copy, then expects the original to keep its
    // 248 and "Field".
    copy.skin.knobs.front().centreX = 1;
    copy.parameters.front().name = "Changed";
    EXPECT_EQ (original.skin.knobs.front().centreX, 248);
    EXPECT_EQ (original.parameters.front().name, "Field");
}

// Emptying one record must not affect the next call, which has to list all five knobs again.
TEST (VornhaleDefinition, EachCallBuildsAFreshRecord)
{
    auto first = makeVornhaleDefinition();
    first.skin.knobs.clear();
    EXPECT_EQ (makeVornhaleDefinition().skin.knobs.size(), 5u);
}
} // namespace
