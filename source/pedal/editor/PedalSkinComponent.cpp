/*
 * Draws a pedal from one photograph and lays controls over it, each tied to a parameter of the
 * shared state. Controls, sprite sheets and remembered overlay looks sit in lists that run
 * parallel to the definition's lists, so an index means the same control in each. Clicks change
 * parameters through gestures, while a timer compares current values with the remembered looks and
 * repaints only what differs. Painting puts the scaled photograph down first, then dark discs over
 * LEDs that are off and the current frame of each lever. Picture coordinates reach the component
 * through one shared scale and offset, so drawing, hit areas and repaint regions line up.
 */
#include "PedalSkinComponent.h"

#include "pedal/plugin/ParameterGestures.h"

namespace pedal
{
namespace
{
// Screen readers announce the controls by the names the host shows for their parameters.
void describeControl (juce::Component& control, const juce::RangedAudioParameter* parameter,
                      const juce::String& howToUse)
{
    // A control whose parameter is not found keeps its place in the skin but gets no title or
    // description.
    if (parameter == nullptr)
        return;

    const auto name = parameter->getName (256);
    control.setTitle (name);
    control.setDescription (howToUse + " " + name);
}

// Hosts record an edit only between a begin and an end of gesture (touch and latch automation).
constexpr float ledSolidProportion = 0.65f;
// Stands in for the lens radius where a definition gives none: a glow radius of 40 then makes a
// lens of 23.2.
constexpr float ledLensToGlowRadius = 0.58f;
constexpr float ledRimShade = 0.625f;
constexpr float ledRimThicknessToLensRadius = 0.12f;
} // namespace

PedalSkinComponent::PedalSkinComponent (const PedalDefinition& definitionToUse,
                                        juce::AudioProcessorValueTreeState& stateToUse,
                                        const juce::String& prefix)
    : definition (definitionToUse),
      state (stateToUse),
      parameterIdPrefix (prefix),
      skinImage (juce::ImageCache::getFromMemory (definition.skin.imageData, definition.skin.imageSize))
{
    // An opaque component must cover all its pixels itself, which the black fill and the picture
    // in drawScaledSkin do.
    setOpaque (true);

    const auto knobRadius = definition.skin.knobRadius;

    for (const auto& spec : definition.skin.knobs)
    {
        // The clipped image shares the skin's pixels. A knob close to the picture's edge gets a
        // crop smaller than the full square.
        auto crop = skinImage.getClippedImage ({ spec.centreX - knobRadius, spec.centreY - knobRadius,
                                                 knobRadius + knobRadius, knobRadius + knobRadius });
        // The sprites are held by pointer, so this reference and the one the attachment keeps stay
        // valid when the list grows.
        auto& knob = *knobSprites.emplace_back (
            std::make_unique<KnobSprite> (std::move (crop), spec.sweepDegrees, spec.angleOffsetDegrees));
        addAndMakeVisible (knob);

        auto* parameter = state.getParameter (parameterIdFor (spec.parameterId));
        // A missing parameter still adds a null entry, which keeps attachment i belonging to knob
        // i.
        knobAttachments.push_back (parameter != nullptr
                                       ? std::make_unique<juce::SliderParameterAttachment> (*parameter, knob,
                                                                                            state.undoManager)
                                       : nullptr);

        // This has to follow the attachment, which gives the slider the parameter's range. The
        // default is a proportion from 0 to 1 and is converted through that range into a slider
        // value.
        if (parameter != nullptr)
            knob.setDoubleClickReturnValue (true, knob.proportionOfLengthToValue (parameter->getDefaultValue()));

        describeControl (knob, parameter, "Drag up or down to set");
    }

    for (const auto& spec : definition.skin.footSwitches)
    {
        auto& area = *footSwitchAreas.emplace_back (std::make_unique<FootSwitchArea>());
        area.setMouseCursor (juce::MouseCursor::PointingHandCursor);

        const auto parameterId = parameterIdFor (spec.parameterId);
        // The id is captured by value because the local string is gone by the time a click
        // arrives.
        area.onClick = [this, parameterId] { toggleParameter (parameterId); };
        describeControl (area, state.getParameter (parameterId), "Click to toggle");
        addAndMakeVisible (area);
    }

    for (const auto& spec : definition.skin.modeSwitches)
    {
        // Kept even when it fails to decode, so that sheet i always belongs to lever i.
        spriteSheets.push_back (juce::ImageCache::getFromMemory (spec.spriteSheetData, spec.spriteSheetSize));

        auto& area = *modeSwitchAreas.emplace_back (std::make_unique<ModeSwitchArea>());
        area.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        area.positionCount = spec.positionCount;

        const auto parameterId = parameterIdFor (spec.parameterId);
        area.onPositionChosen = [this, parameterId] (int position) { choosePosition (parameterId, position); };
        describeControl (area, state.getParameter (parameterId), "Click from top to bottom to choose");
        addAndMakeVisible (area);
    }

    // The first paint shows the overlays as they are now; from then on only changes repaint them.
    for (const auto& spec : definition.skin.footSwitches)
        ledsPutOut.push_back (isLedPutOut (spec));
    // Needs the sprite sheets loaded above, since leverFrameShown looks up the sheet with the same
    // index.
    for (size_t index = 0; index < definition.skin.modeSwitches.size(); ++index)
        leverFrames.push_back (leverFrameShown (index));

    // Started once the remembered looks are filled in, as the callback compares against them.
    startTimer (repaintIntervalMilliseconds);
}

PedalSkinComponent::~PedalSkinComponent() = default;

// Can be called again at any time to replace the menus; an empty function removes them, and
// right-clicks then reach the controls as ordinary clicks. The ids handed to the function are
// those of the definition, without the prefix.
void PedalSkinComponent::setControlMenu (std::function<void (const juce::String& parameterId)> open)
{
    const auto menuFor = [&open] (const juce::String& parameterId) -> std::function<void()>
    {
        if (open == nullptr)
            return nullptr;
        // The inner closure copies the function, because it outlives this call and the reference
        // held by menuFor does not.
        return [open, parameterId] { open (parameterId); };
    };

    for (size_t index = 0; index < knobSprites.size(); ++index)
        knobSprites[index]->menu.open = menuFor (definition.skin.knobs[index].parameterId);
    for (size_t index = 0; index < footSwitchAreas.size(); ++index)
        footSwitchAreas[index]->menu.open = menuFor (definition.skin.footSwitches[index].parameterId);
    for (size_t index = 0; index < modeSwitchAreas.size(); ++index)
        modeSwitchAreas[index]->menu.open = menuFor (definition.skin.modeSwitches[index].parameterId);
}

// Every lookup in the state goes through here; a prefix of "a_" turns "drive" into "a_drive".
juce::String PedalSkinComponent::parameterIdFor (const juce::String& specParameterId) const
{
    return parameterIdPrefix + specParameterId;
}

// One width-based factor for both axes: picture pixels to component pixels.
float PedalSkinComponent::getScale() const
{
    return (float) getWidth() / (float) definition.skin.area.width;
}

// The one transform from the picture to the component: the shown area's corner to the origin, then
// the scale. Everything drawn or placed over the picture goes through it.
juce::Point<float> PedalSkinComponent::toComponent (std::int32_t x, std::int32_t y) const
{
    const auto scale = getScale();
    // With a shown area starting at x 100 and a scale of 0.5, picture x 300 lands at (300 - 100) *
    // 0.5 = 100.
    return { (float) (x - definition.skin.area.x) * scale, (float) (y - definition.skin.area.y) * scale };
}

float PedalSkinComponent::toComponent (std::int32_t length) const
{
    return (float) length * getScale();
}

juce::Rectangle<int> PedalSkinComponent::toComponent (const SkinRectangle& area) const
{
    // The corner loses the shown area's offset, but width and height are lengths and are only
    // scaled.
    const auto corner = toComponent (area.x, area.y);
    return { juce::roundToInt (corner.x), juce::roundToInt (corner.y),
             juce::roundToInt (toComponent (area.width)), juce::roundToInt (toComponent (area.height)) };
}

// A control centred on a point of the picture, as a square of half-side radius in the component.
juce::Rectangle<int> PedalSkinComponent::squareAround (std::int32_t centreX, std::int32_t centreY, std::int32_t radius) const
{
    const auto centre = toComponent (centreX, centreY);
    // One rounded size serves both sides, so the result stays exactly square and a knob's clip
    // remains a circle. A scaled radius of 12.3 around 100 gives a left edge of 88 and a size of
    // 25.
    const auto size = juce::roundToInt (toComponent (radius + radius));
    return { juce::roundToInt (centre.x - toComponent (radius)), juce::roundToInt (centre.y - toComponent (radius)), size, size };
}

void PedalSkinComponent::resized()
{
    for (size_t i = 0; i < knobSprites.size(); ++i)
    {
        const auto& spec = definition.skin.knobs[i];
        knobSprites[i]->setBounds (squareAround (spec.centreX, spec.centreY, definition.skin.knobRadius));
    }

    for (size_t i = 0; i < footSwitchAreas.size(); ++i)
    {
        const auto& spec = definition.skin.footSwitches[i];
        footSwitchAreas[i]->setBounds (squareAround (spec.centreX, spec.centreY, spec.radius));
    }

    for (size_t i = 0; i < modeSwitchAreas.size(); ++i)
        modeSwitchAreas[i]->setBounds (toComponent (definition.skin.modeSwitches[i].hitArea));
}

void PedalSkinComponent::timerCallback()
{
    // Polling picks up changes that did not come from a click here, such as host automation.
    repaintChangedOverlays();
}

// Only the overlays whose look has changed since they were last asked for are repainted, each
// within its own bounds.
void PedalSkinComponent::repaintChangedOverlays()
{
    for (size_t index = 0; index < ledsPutOut.size(); ++index)
    {
        const auto& spec = definition.skin.footSwitches[index];

        if (const auto putOut = isLedPutOut (spec); putOut != ledsPutOut[index])
        {
            // Remembering the new look before repainting means the next tick does not ask for the
            // same repaint again.
            ledsPutOut[index] = putOut;
            repaint (ledBounds (spec));
        }
    }

    for (size_t index = 0; index < leverFrames.size(); ++index)
    {
        if (const auto frame = leverFrameShown (index); frame != leverFrames[index])
        {
            leverFrames[index] = frame;
            // The same rounded rectangle is the target in paintLeverFrame, so the whole old frame
            // is covered.
            repaint (toComponent (definition.skin.modeSwitches[index].spriteArea));
        }
    }
}

void PedalSkinComponent::paint (juce::Graphics& g)
{
    drawScaledSkin (g);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // The state is read afresh here instead of from the remembered looks, so a repaint for another
    // reason also shows current values.
    for (const auto& spec : definition.skin.footSwitches)
        if (isLedPutOut (spec))
            paintLedOverlay (g, spec);

    for (size_t i = 0; i < definition.skin.modeSwitches.size(); ++i)
        if (const auto frame = leverFrameShown (i))
            paintLeverFrame (g, i, *frame);
}

void PedalSkinComponent::drawScaledSkin (juce::Graphics& g)
{
    // The copy is made in device pixels, so on a scaled display it is still drawn one to one.
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // A component 400 wide on a display with a scale of 2 gets a copy 800 pixels wide.
    const auto pixelWidth = juce::roundToInt ((float) getWidth() * pixelScale);
    const auto pixelHeight = juce::roundToInt ((float) getHeight() * pixelScale);

    if (pixelWidth <= 0 || pixelHeight <= 0)
        return;

    // Resampling the photograph is costly, so the copy is kept until the component or its device
    // pixel size changes. An LED or lever repaint reuses it.
    if (scaledSkinComponentBounds != getLocalBounds() || scaledSkin.getWidth() != pixelWidth
        || scaledSkin.getHeight() != pixelHeight)
    {
        // The new image is not cleared, so the black fill below is needed wherever the photograph
        // leaves pixels uncovered.
        scaledSkin = juce::Image (juce::Image::RGB, pixelWidth, pixelHeight, false);
        scaledSkinComponentBounds = getLocalBounds();

        juce::Graphics copy (scaledSkin);
        // From here the copy is drawn in component units, and the transform enlarges them to
        // device pixels.
        copy.addTransform (juce::AffineTransform::scale (pixelScale));
        copy.fillAll (juce::Colours::black);
        copy.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

        const auto& skinArea = definition.skin.area;
        copy.drawImage (skinImage, 0, 0, getWidth(), getHeight(), skinArea.x, skinArea.y, skinArea.width,
                        skinArea.height);
    }

    // Undoes the device scale, so each pixel of the copy meets one pixel of the display.
    g.drawImageTransformed (scaledSkin, juce::AffineTransform::scale (1.0f / pixelScale));
}

// The photograph shows the LED lit; while the switch is off a dark disc puts it out.
bool PedalSkinComponent::isLedPutOut (const FootSwitchSpec& spec) const
{
    const auto* value = state.getRawParameterValue (parameterIdFor (spec.parameterId));
    // A missing parameter counts as on, which leaves the photograph's lit LED showing.
    return value != nullptr && value->load() < 0.5f;
}

PedalSkinComponent::LedGeometry PedalSkinComponent::ledGeometry (const FootSwitchSpec& spec) const
{
    LedGeometry led;
    led.centre = toComponent (spec.ledCentreX, spec.ledCentreY);
    led.glowRadius = toComponent (spec.ledGlowRadius);
    // A fully transparent lens colour means the overlay is the glow disc alone.
    led.hasLens = juce::Colour (spec.ledLensColour).getAlpha() != 0;
    led.lensRadius = spec.ledLensRadius > 0 ? toComponent (spec.ledLensRadius) : led.glowRadius * ledLensToGlowRadius;
    // The rim never gets thinner than one component pixel: a lens radius of 6 would give 0.72 and
    // is raised to 1.
    led.rimThickness = juce::jmax (led.lensRadius * ledRimThicknessToLensRadius, 1.0f);
    return led;
}

// Every pixel the overlay can touch: the glow, and the lens with the outer half of its rim.
juce::Rectangle<int> PedalSkinComponent::ledBounds (const FootSwitchSpec& spec) const
{
    const auto led = ledGeometry (spec);
    // The rim is stroked along the lens edge, so half of it lies outside. A glow and lens radius
    // of 20 with a rim of 2.4 reach 21.2.
    const auto reach = led.hasLens ? juce::jmax (led.glowRadius, led.lensRadius + led.rimThickness * 0.5f) : led.glowRadius;
    return juce::Rectangle<float> (reach * 2.0f, reach * 2.0f).withCentre (led.centre).getSmallestIntegerContainer();
}

void PedalSkinComponent::paintLedOverlay (juce::Graphics& g, const FootSwitchSpec& spec) const
{
    const auto led = ledGeometry (spec);
    const auto [centreX, centreY] = led.centre;
    const auto glowRadius = led.glowRadius;
    const auto glowColour = juce::Colour (spec.ledGlowColour);

    // The gradient is radial and ends in the same colour at zero alpha, so the disc blends into
    // the photograph without a hard edge.
    juce::ColourGradient glow (glowColour, centreX, centreY, glowColour.withAlpha ((juce::uint8) 0),
                               centreX + glowRadius, centreY, true);
    // Holds full strength over the inner 65 percent of the radius: with a glow radius of 40,
    // fading starts at 26.
    glow.addColour (ledSolidProportion, glowColour);
    g.setGradientFill (glow);
    g.fillEllipse (centreX - glowRadius, centreY - glowRadius, glowRadius * 2.0f, glowRadius * 2.0f);

    if (! led.hasLens)
        return;

    const auto lensColour = juce::Colour (spec.ledLensColour);
    const auto lensRadius = led.lensRadius;
    const juce::Rectangle<float> lens (centreX - lensRadius, centreY - lensRadius, lensRadius * 2.0f,
                                       lensRadius * 2.0f);
    g.setColour (lensColour);
    g.fillEllipse (lens);

    // Darkens each colour component in proportion, so 200 becomes 125; the lens's alpha is carried
    // over unchanged.
    const auto shade = [] (juce::uint8 component) { return (juce::uint8) ((float) component * ledRimShade); };
    g.setColour (juce::Colour (shade (lensColour.getRed()), shade (lensColour.getGreen()),
                               shade (lensColour.getBlue()), lensColour.getAlpha()));
    g.drawEllipse (lens, led.rimThickness);
}

// The frame of the sheet that shows the lever's position, or none while the lever cannot be drawn.
std::optional<int> PedalSkinComponent::leverFrameShown (size_t leverIndex) const
{
    const auto& spec = definition.skin.modeSwitches[leverIndex];
    const auto* value = state.getRawParameterValue (parameterIdFor (spec.parameterId));

    // Without a frame nothing is drawn over the photograph at the lever. The empty value also
    // compares equal to itself, so the timer asks for no repaints.
    if (! spriteSheets[leverIndex].isValid() || value == nullptr)
        return std::nullopt;

    // The raw value is in positions, not a 0 to 1 proportion. With three positions, 1.0 picks
    // frame 1 and anything above 2 is held at 2.
    return juce::jlimit (0, spec.positionCount - 1, juce::roundToInt (value->load()));
}

void PedalSkinComponent::paintLeverFrame (juce::Graphics& g, size_t leverIndex, int frame) const
{
    const auto& spriteArea = definition.skin.modeSwitches[leverIndex].spriteArea;
    const auto target = toComponent (spriteArea);

    // Frames are stacked from top to bottom in the sheet, each the size of the sprite area in
    // picture pixels; at a height of 120, frame 2 starts at row 240.
    g.drawImage (spriteSheets[leverIndex], target.getX(), target.getY(), target.getWidth(), target.getHeight(),
                 0, frame * spriteArea.height, spriteArea.width, spriteArea.height);
}

void PedalSkinComponent::toggleParameter (const juce::String& parameterId)
{
    if (auto* parameter = state.getParameter (parameterId))
        ParameterGestures::toggle (*parameter);

    // A click shows at once, without waiting for the timer.
    repaintChangedOverlays();
}

void PedalSkinComponent::choosePosition (const juce::String& parameterId, int position)
{
    if (auto* parameter = state.getParameter (parameterId))
        ParameterGestures::choosePosition (*parameter, position);

    // Shows the chosen position at once, as toggleParameter does. If the parameter is missing, no
    // value has changed and this click causes no repaint.
    repaintChangedOverlays();
}
} // namespace pedal
