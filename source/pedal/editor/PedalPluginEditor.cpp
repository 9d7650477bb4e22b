/*
 * Hosts the skin in a resizable window whose limits all derive from the definition's opening width
 * and the aspect of its shown area. The constrainer is filled in before it is attached, and the
 * final setSize leads to resized, which stretches the skin over the window.
 */
#include "PedalPluginEditor.h"

#include "pedal/plugin/PedalPluginProcessor.h"

namespace pedal
{
namespace
{
constexpr double smallestWidthToOpening = 0.67;
constexpr int largestWidthToOpening = 2;
} // namespace

PedalPluginEditor::PedalPluginEditor (PedalPluginProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      pedalProcessor (processorToEdit),
      skin (processorToEdit.getDefinition(), processorToEdit.getParameterState(), {})
{
    addAndMakeVisible (skin);

    const auto& definition = pedalProcessor.getDefinition();
    const auto aspect = (double) definition.skin.area.width / (double) definition.skin.area.height;
    constrainer.setFixedAspectRatio (aspect);

    const auto openingWidth = definition.skin.editorWidth;
    // An opening width of 600 allows 402 to 1200; each height limit is its width divided by the
    // aspect, so both limits keep the fixed ratio.
    const auto minimumWidth = juce::roundToInt (openingWidth * smallestWidthToOpening);
    const auto maximumWidth = largestWidthToOpening * openingWidth;
    constrainer.setSizeLimits (minimumWidth, juce::roundToInt (minimumWidth / aspect),
                               maximumWidth, juce::roundToInt (maximumWidth / aspect));

    setConstrainer (&constrainer);
    setResizable (true, true);
    setSize (openingWidth, juce::roundToInt (openingWidth / aspect));
}

PedalPluginEditor::~PedalPluginEditor() = default;

void PedalPluginEditor::resized()
{
    skin.setBounds (getLocalBounds());
}
} // namespace pedal
