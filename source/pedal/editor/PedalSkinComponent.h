#pragma once

#include "FootSwitchArea.h"
#include "KnobSprite.h"
#include "ModeSwitchArea.h"
#include "pedal/plugin/PedalDefinition.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pedal
{
// The pedal photograph scaled to the component, with the controls laid over their pictures. What
// the photograph cannot show by itself (an unlit LED, the lever's position) is painted from the
// parameter state. Automation, presets and the host change parameters without telling the editor,
// so a timer looks at those parameters and repaints an LED or a lever only when its look has
// changed: an untouched pedal costs no painting at all (the knobs repaint themselves through their
// attachments).
class PedalSkinComponent : public juce::Component,
                           public juce::Timer
{
public:
    PedalSkinComponent (const PedalDefinition& definition, juce::AudioProcessorValueTreeState& state,
                        const juce::String& parameterIdPrefix);
    ~PedalSkinComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    KnobSprite& getKnobSprite (size_t index) const { return *knobSprites.at (index); }
    bool isKnobAttached (size_t index) const { return knobAttachments.at (index) != nullptr; }
    FootSwitchArea& getFootSwitchArea (size_t index) const { return *footSwitchAreas.at (index); }
    ModeSwitchArea& getModeSwitchArea (size_t index) const { return *modeSwitchAreas.at (index); }

    // Offers a menu on a right-click of any knob, lever or footswitch, opened with the id of the
    // parameter the control works (as the definition names it). A null function offers none again.
    void setControlMenu (std::function<void (const juce::String& parameterId)> open);

    // How often the LED's and the lever's parameters are looked at.
    static constexpr int repaintIntervalMilliseconds = 50;

private:
    juce::String parameterIdFor (const juce::String& specParameterId) const;
    float getScale() const;

    juce::Point<float> toComponent (std::int32_t x, std::int32_t y) const;
    float toComponent (std::int32_t length) const;
    juce::Rectangle<int> toComponent (const SkinRectangle& area) const;
    juce::Rectangle<int> squareAround (std::int32_t centreX, std::int32_t centreY, std::int32_t radius) const;

    void toggleParameter (const juce::String& parameterId);
    void choosePosition (const juce::String& parameterId, int position);

    // The LED overlay in component coordinates; the lens is drawn only when hasLens.
    struct LedGeometry
    {
        juce::Point<float> centre;
        float glowRadius = 0.0f;
        bool hasLens = false;
        float lensRadius = 0.0f;
        float rimThickness = 0.0f;
    };

    LedGeometry ledGeometry (const FootSwitchSpec&) const;
    juce::Rectangle<int> ledBounds (const FootSwitchSpec&) const;
    bool isLedPutOut (const FootSwitchSpec&) const;
    std::optional<int> leverFrameShown (size_t leverIndex) const;   // none: the lever is not drawn
    void repaintChangedOverlays();

    void drawScaledSkin (juce::Graphics&);
    void paintLedOverlay (juce::Graphics&, const FootSwitchSpec&) const;
    void paintLeverFrame (juce::Graphics&, size_t leverIndex, int frame) const;

    PedalDefinition definition;
    juce::AudioProcessorValueTreeState& state;
    juce::String parameterIdPrefix;
    juce::Image skinImage;
    std::vector<std::unique_ptr<KnobSprite>> knobSprites;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> knobAttachments;   // null: no such parameter
    std::vector<std::unique_ptr<FootSwitchArea>> footSwitchAreas;
    std::vector<std::unique_ptr<ModeSwitchArea>> modeSwitchAreas;
    std::vector<juce::Image> spriteSheets;

    // What each LED and lever looked like when last asked to be painted, one per LED and per lever
    // of the skin.
    std::vector<bool> ledsPutOut;
    std::vector<std::optional<int>> leverFrames;

    // The skin's shown area resampled to the window once per size, so that a repaint copies pixels
    // instead of resampling the whole photograph each time.
    juce::Image scaledSkin;
    juce::Rectangle<int> scaledSkinComponentBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalSkinComponent)
};
} // namespace pedal
