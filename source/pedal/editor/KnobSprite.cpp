#include "KnobSprite.h"

namespace pedal
{
namespace
{
// Pixels of vertical mouse travel for the whole range, the same at every window size.
constexpr int dragPixelsForFullRange = 220;
constexpr int popupHoverDelayMilliseconds = 2000;
constexpr float radiansPerDegree = 0.017453292f;
} // namespace

KnobSprite::KnobSprite (juce::Image crop, float sweep, float angleOffset)
    : image (std::move (crop)),
      sweepDegrees (sweep),
      angleOffsetDegrees (angleOffset)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setMouseDragSensitivity (dragPixelsForFullRange);
    setDoubleClickReturnValue (true, 0.5);
    setPopupDisplayEnabled (true, true, nullptr, popupHoverDelayMilliseconds);
}

KnobSprite::~KnobSprite() = default;

void KnobSprite::paint (juce::Graphics& g)
{
    // The crop is square; only its inscribed disc is the knob, the corners belong to the panel.
    juce::Path disc;
    disc.addEllipse (getLocalBounds().toFloat());
    g.reduceClipRegion (disc);

    const auto proportion = (float) valueToProportionOfLength (getValue());
    const auto angle = ((proportion - 0.5f) * sweepDegrees + angleOffsetDegrees) * radiansPerDegree;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // Width alone sets the scale: a crop clipped at the picture's edge still fills the knob across.
    const auto scale = (float) getWidth() / (float) image.getWidth();
    const auto transform = juce::AffineTransform::scale (scale)
                               .followedBy (juce::AffineTransform::rotation (angle, (float) getWidth() * 0.5f,
                                                                              (float) getHeight() * 0.5f));

    if (image.isValid() && ! g.isClipEmpty())
        g.drawImageTransformed (image, transform, false);
}

// A right-click that opens the control's menu does not also turn the knob.
void KnobSprite::mouseDown (const juce::MouseEvent& event)
{
    if (! menu.openFor (event))
        juce::Slider::mouseDown (event);
}

void KnobSprite::mouseDrag (const juce::MouseEvent& event)
{
    if (! menu.takes (event))
        juce::Slider::mouseDrag (event);
}

void KnobSprite::mouseUp (const juce::MouseEvent& event)
{
    if (! menu.takes (event))
        juce::Slider::mouseUp (event);
}
} // namespace pedal
