/*
 * Builds the definition of a one-knob boost for the pedal framework: its skin, its two parameters
 * and a factory for its engine. skinPicture() draws the skin and encodes it as PNG on its first
 * call, and makeCleanBoostDefinition() puts a pointer to those bytes in the definition, along with
 * the same layout constants that drew them, so the picture and the control positions agree. The
 * engine multiplies each block by a gain that setParameter() works out from the knob.
 */
#include "CleanBoostDefinition.h"

#include <juce_graphics/juce_graphics.h>

namespace cleanboost
{
namespace
{
// Positions and radii are in pixels of the skin. The knob covers x 150 to 250 and y 80 to 180, the
// footswitch x 155 to 245 and y 245 to 335, and the LED's centre at switchY - 80 = 210 falls
// between them.
constexpr int skinSize = 400;
constexpr int knobX = 200, knobY = 130, knobRadius = 50;
constexpr int switchX = 200, switchY = 290, switchRadius = 45;

// The gain runs from unity to four times (+12 dB) over the knob.
constexpr float largestExtraGain = 3.0f;

class CleanBoostEngine : public pedal::PedalDSP
{
public:
    void prepare (double, int) override {}
    void setParameter (int index, float value) override
    {
        // Index 0 is "gain", the first entry in the definition's parameter list; a value of 0.75
        // gives 1 + 3 * 0.75 = 3.25. Index 1, "on", changes nothing here.
        if (index == 0)
            gain = 1.0f + largestExtraGain * value;
    }
    void process (juce::AudioBuffer<float>& buffer) override { buffer.applyGain (gain); }
    int getLatencySamples() const override { return 0; }
    void reset() override {}
    double getTailSeconds() const override { return 0.0; }

private:
    float gain = 1.0f;
};

// A grey box with a darker knob and a footswitch, as PNG bytes: the skin a pedal's definition
// embeds, made once.
const juce::MemoryBlock& skinPicture()
{
    // Static because the definition holds a bare pointer into this block, which must outlive it.
    static const juce::MemoryBlock png = []
    {
        juce::Image image (juce::Image::RGB, skinSize, skinSize, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff7a8088));
        g.setColour (juce::Colour (0xff202225));
        g.fillEllipse ((float) (knobX - knobRadius), (float) (knobY - knobRadius), 2.0f * knobRadius, 2.0f * knobRadius);
        g.setColour (juce::Colours::white);
        g.fillRect (knobX - 3, knobY - knobRadius + 4, 6, 20);
        g.setColour (juce::Colour (0xffc0c4c8));
        g.fillEllipse ((float) (switchX - switchRadius), (float) (switchY - switchRadius), 2.0f * switchRadius, 2.0f * switchRadius);

        juce::MemoryBlock bytes;
        juce::MemoryOutputStream stream (bytes, false);
        juce::PNGImageFormat().writeImageToStream (image, stream);
        // The stream grows the block in larger steps than it needs; flush() trims it to the bytes
        // written, so getSize() is the length of the PNG.
        stream.flush();
        return bytes;
    }();
    return png;
}
} // namespace

pedal::PedalDefinition makeCleanBoostDefinition()
{
    const auto& skin = skinPicture();

    return {
        .key = "cleanboost",
        .displayName = "Clean Boost",
        .skin = {
            .imageData = static_cast<const char*> (skin.getData()),
            .imageSize = (std::int32_t) skin.getSize(),
            .area = { .x = 0, .y = 0, .width = skinSize, .height = skinSize },
            .knobRadius = knobRadius,
            .knobs = { { .parameterId = "gain", .centreX = knobX, .centreY = knobY, .sweepDegrees = 270.0f, .angleOffsetDegrees = 0.0f } },
            .footSwitches = { { .parameterId = "on",
                                .centreX = switchX,
                                .centreY = switchY,
                                .radius = switchRadius,
                                .ledCentreX = switchX,
                                .ledCentreY = switchY - 80,
                                .ledGlowRadius = 10,
                                .ledGlowColour = 0xff300000,
                                .ledLensColour = 0,
                                .ledLensRadius = 0 } },
            .modeSwitches = {},
            .editorWidth = 300,
        },
        .parameters = { { .id = "gain", .name = "Gain", .defaultValue = 0.0f, .isToggle = false, .choices = {} },
                        { .id = "on", .name = "On", .defaultValue = 1.0f, .isToggle = true, .choices = {} } },
        .enableParameterId = "on",
        .stereoOnly = false,
        .createEngine = [] { return std::make_unique<CleanBoostEngine>(); },
        .factoryPresets = {},
    };
}
} // namespace cleanboost
