/*
 * Checks how a knob is drawn, how it answers the mouse and how it is tied to its parameter. The
 * drawing tests use a made-up picture whose white pointer reveals the angle, so a parameter value
 * can be followed through the skin to the pixels. The mouse tests use the product's skin, send
 * press, drag and release to the knob, and compare both the parameter and the log of what the host
 * was told. Since setting a parameter is logged too, tests that judge the log clear it after their
 * setup. The last tests cover knobs without a parameter, knobs without a full crop, and prefixed
 * parameter ids.
 */
#include "EditorTestSupport.h"

#include <array>
#include <cmath>

using namespace pedal;
using namespace vornhale;
using namespace editor_test;

namespace
{
// A knob of radius 50 at the centre of a grey picture: a dark disc with a white pointer that points
// straight up, as the product's photograph shows its knobs at the middle of their range.
constexpr int pictureSize = 240;
// Centre 120 and radius 50 put the disc between 70 and 170 in both directions, which is also the
// square the knob's component is expected to cover.
constexpr int knobCentre = 120;
constexpr int knobRadius = 50;

const EmbeddedPicture& pointerPicture()
{
    static const EmbeddedPicture picture ([]
    {
        juce::Image image (juce::Image::RGB, pictureSize, pictureSize, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff404040));
        g.setColour (juce::Colour (0xff202020));
        g.fillEllipse ((float) (knobCentre - knobRadius), (float) (knobCentre - knobRadius), 2.0f * knobRadius,
                       2.0f * knobRadius);
        g.setColour (juce::Colours::white);
        // The pointer is 8 pixels wide and runs from row 75, 5 pixels inside the rim, down to the
        // centre.
        g.fillRect (knobCentre - 4, knobCentre - 45, 8, 45);
        return image;
    }());
    return picture;
}

// The area is the whole picture, so a skin made pictureSize wide shows it pixel for pixel and
// picture coordinates can be used on the render. The knob keeps the id "field", which lets tests
// turn it through the processor.
PedalDefinition pointerDefinition (float sweepDegrees, float angleOffsetDegrees)
{
    auto definition = makeVornhaleDefinition();
    definition.skin.imageData = pointerPicture().data();
    definition.skin.imageSize = pointerPicture().size();
    definition.skin.area = { 0, 0, pictureSize, pictureSize };
    definition.skin.knobRadius = knobRadius;
    definition.skin.knobs = { { "field", knobCentre, knobCentre, sweepDegrees, angleOffsetDegrees } };
    definition.skin.footSwitches.clear();
    definition.skin.modeSwitches.clear();
    return definition;
}

// Brightness on the screen at a distance from the knob's centre, at an angle clockwise from up.
float brightnessAlong (const juce::Image& picture, float degrees, float distance)
{
    const auto radians = juce::degreesToRadians (degrees);
    // Sine goes with x and cosine is subtracted from y, because the angle starts at the top and y
    // grows downwards: -90 degrees at distance 30 reads the pixel at (90, 120).
    const auto x = (float) knobCentre + distance * std::sin (radians);
    const auto y = (float) knobCentre - distance * std::cos (radians);
    return picture.getPixelAt (juce::roundToInt (x), juce::roundToInt (y)).getBrightness();
}

class KnobOnProductSkin : public SkinFixture
{
protected:
    // Declaration order matters: the skin is built on the processor of the base fixture, and the
    // knob is a reference into the skin, so it is valid only as long as the skin lives.
    std::unique_ptr<PedalSkinComponent> skin = makeSkin (makeVornhaleDefinition(), 640);
    KnobSprite& knob = skin->getKnobSprite (fieldIndex);

    void drag (juce::Point<float> offset)
    {
        const auto start = centreOf (knob);
        knob.mouseDown (mouseEvent (knob, start));
        // The drag and the release carry the press position as well, as real events do; the offset
        // is measured from there.
        knob.mouseDrag (mouseEvent (knob, start + offset, start));
        knob.mouseUp (mouseEvent (knob, start + offset, start));
    }
};
} // namespace

TEST_F (SkinFixture, KnobIsDrawnTurnedBySweepAndOffsetAboutItsCentre)
{
    struct Case
    {
        float sweep, offset, value, expectedDegrees;
    };
    // The expected angle is offset + (value - 0.5) * sweep. For a sweep of 270 and an offset of
    // 45, value 0 gives 45 - 135 = -90 and value 1 gives 45 + 135 = 180.
    const std::array cases { Case { 300.0f, 0.0f, 0.0f, -150.0f }, Case { 300.0f, 0.0f, 0.5f, 0.0f },
                             Case { 300.0f, 0.0f, 1.0f, 150.0f }, Case { 300.0f, 0.0f, 0.25f, -75.0f },
                             Case { 270.0f, 45.0f, 0.0f, -90.0f }, Case { 270.0f, 45.0f, 1.0f, 180.0f } };

    for (const auto& c : cases)
    {
        const auto skin = makeSkin (pointerDefinition (c.sweep, c.offset), pictureSize);
        // Set after the skin is built, so the knob has to follow the change and not merely read
        // the value once.
        setPlainValue (processor, "field", c.value);
        const auto picture = render (*skin);

        for (const auto distance : { 15.0f, 30.0f, 40.0f })
        {
            EXPECT_GT (brightnessAlong (picture, c.expectedDegrees, distance), 0.9f)
                << "pointer missing at " << c.expectedDegrees << " degrees, value " << c.value;
            // 60 degrees to either side the disc itself must show. Its brightness is 32 / 255,
            // about 0.13, while the panel's is 0.25, so the limit of 0.2 also tells the disc from
            // the panel.
            EXPECT_LT (brightnessAlong (picture, c.expectedDegrees + 60.0f, distance), 0.2f);
            EXPECT_LT (brightnessAlong (picture, c.expectedDegrees - 60.0f, distance), 0.2f);
        }
    }
}

TEST_F (SkinFixture, KnobAtItsDefaultIsExactlyAsPhotographedAndHidesTheSquaresCorners)
{
    const auto definition = pointerDefinition (300.0f, 0.0f);
    const auto skin = makeSkin (definition, pictureSize);
    // The middle of the range gives (0.5 - 0.5) * 300 = 0 degrees, so the crop is drawn unturned.
    setPlainValue (processor, "field", 0.5f);

    ASSERT_EQ (skin->getKnobSprite (0).getBounds(), juce::Rectangle<int> (70, 70, 100, 100));

    const auto picture = render (*skin);
    const auto photograph = juce::ImageCache::getFromMemory (definition.skin.imageData, definition.skin.imageSize);
    int differences = 0;
    // Compares pixels less than 48 from the centre, within 45 or so of it in each direction, which
    // keeps the knob's rim out of an exact comparison.
    for (int y = 75; y < 165; ++y)
        for (int x = 75; x < 165; ++x)
            if (juce::Point<int> (x, y).getDistanceFrom ({ knobCentre, knobCentre }) < knobRadius - 2
                && picture.getPixelAt (x, y) != photograph.getPixelAt (x, y))
                ++differences;
    EXPECT_EQ (differences, 0);

    // Turned away from the photograph, the square's corners still show the panel, not the crop.
    setPlainValue (processor, "field", 0.0f);
    const auto turned = render (*skin);
    // These points are inside the 100 pixel square but about 68 pixels from the centre, well
    // beyond the radius of 50.
    for (const auto corner : { juce::Point<int> (71, 71), juce::Point<int> (168, 71), juce::Point<int> (71, 168),
                               juce::Point<int> (168, 168) })
        EXPECT_EQ (turned.getPixelAt (corner.x, corner.y), photograph.getPixelAt (corner.x, corner.y));
}

TEST_F (KnobOnProductSkin, VerticalDragOf220PixelsCoversTheWholeRangeInOneGesture)
{
    struct Case
    {
        float start;
        juce::Point<float> offset;
        float expected;
    };
    // 220 pixels make up the range of 1, so 110 upwards from 0 gives 0.5. The 400 pixel drag from
    // 0.5 would overshoot and must stop at 1, and the sideways drag must change nothing.
    const std::array cases { Case { 0.0f, { 0.0f, -220.0f }, 1.0f }, Case { 0.0f, { 0.0f, -110.0f }, 0.5f },
                             Case { 1.0f, { 0.0f, 110.0f }, 0.5f }, Case { 1.0f, { 0.0f, 220.0f }, 0.0f },
                             Case { 0.5f, { 0.0f, -400.0f }, 1.0f }, Case { 0.5f, { 150.0f, 0.0f }, 0.5f } };

    for (const auto& c : cases)
    {
        setPlainValue (processor, "field", c.start);
        hostEvents.events.clear();

        drag (c.offset);

        EXPECT_NEAR (plainValue (processor, "field"), c.expected, 1.0e-6f)
            << "from " << c.start << " by " << c.offset.y;
        // Guards front() and back(). Only two events are demanded because the sideways drag leaves
        // the value alone and need not report a change between its begin and end.
        ASSERT_GE (hostEvents.events.size(), 2u);
        // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
        // comma inside the braces.
        EXPECT_EQ (hostEvents.events.front(), (HostEvent { HostEvent::gestureBegin, fieldIndex }));
        EXPECT_EQ (hostEvents.events.back(), (HostEvent { HostEvent::gestureEnd, fieldIndex }));
    }
}

TEST_F (KnobOnProductSkin, DoubleClickOrAltClickReturnsToTheDefaultInOneGesture)
{
    const std::array<std::function<void()>, 2> resets {
        [this] { knob.mouseDoubleClick (mouseEvent (knob, centreOf (knob), 2)); },
        [this]
        {
            const auto altClick = mouseEvent (knob, centreOf (knob), centreOf (knob), 1,
                                              juce::ModifierKeys (juce::ModifierKeys::altModifier
                                                                  | juce::ModifierKeys::leftButtonModifier));
            // The release is sent too, so that anything it added to the gesture would show up in
            // the log.
            knob.mouseDown (altClick);
            knob.mouseUp (altClick);
        },
    };

    for (const auto& reset : resets)
    {
        // Starts away from the default of 0.5; otherwise a reset that did nothing would pass.
        setPlainValue (processor, "field", 0.9f);
        hostEvents.events.clear();

        reset();

        EXPECT_FLOAT_EQ (plainValue (processor, "field"), 0.5f);
        // The log must match completely: one begin, a single change to 0.5 and one end.
        EXPECT_EQ (hostEvents.events, oneGesture (fieldIndex, 0.5f));
    }
}

TEST_F (KnobOnProductSkin, FollowsTheHostAndShowsItsValueAsTheParameterWritesIt)
{
    setPlainValue (processor, "field", 0.25f);
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.25);
    EXPECT_EQ (knob.getTextFromValue (knob.getValue()),
               processor.getParameterState().getParameter ("field")->getCurrentValueAsText());
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getMaximum(), 1.0);
    // The parameter's step is a float, and the nearest float to 0.001 is not the same number as
    // the double, hence the tolerance.
    EXPECT_NEAR (knob.getInterval(), 0.001, 1.0e-9);
}

TEST_F (SkinFixture, KnobWithoutParameterIsShownAndTurnsButDrivesNothing)
{
    auto definition = makeVornhaleDefinition();
    definition.skin.knobs[0].parameterId = "nowhere";
    const auto skin = makeSkin (definition, 640);
    auto& knob = skin->getKnobSprite (0);

    EXPECT_FALSE (skin->isKnobAttached (0));
    EXPECT_TRUE (skin->isKnobAttached (1));
    EXPECT_TRUE (knob.isVisible());
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (70, 76, 70, 70));
    EXPECT_EQ (knob.getMinimum(), 0.0);
    // Without a parameter to set its range the knob keeps the JUCE slider's own, 0 to 10.
    EXPECT_EQ (knob.getMaximum(), 10.0);
    EXPECT_EQ (knob.getValue(), 0.0);

    // Drawn at its minimum: the same picture as the product's Field knob turned to its minimum.
    const auto productSkin = makeSkin (makeVornhaleDefinition(), 640);
    setPlainValue (processor, "field", 0.0f);
    EXPECT_EQ (countDifferences (render (*skin), render (*productSkin), knob.getBounds()), 0);

    // Taken after the field parameter was set for the comparison above, so only what the mouse
    // does from here on could alter the state.
    const auto before = processor.getParameterState().copyState().toXmlString();
    hostEvents.events.clear();

    const auto start = centreOf (knob);
    knob.mouseDown (mouseEvent (knob, start));
    knob.mouseDrag (mouseEvent (knob, start.translated (0.0f, -110.0f), start));
    knob.mouseUp (mouseEvent (knob, start.translated (0.0f, -110.0f), start));
    // Half of the 220 pixels covers half of the range of 10.
    EXPECT_DOUBLE_EQ (knob.getValue(), 5.0);

    knob.mouseDoubleClick (mouseEvent (knob, start, 2));
    // The double click goes to 0.5 as on the other knobs, though that is not the middle of this
    // range.
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);

    EXPECT_TRUE (hostEvents.events.empty());
    EXPECT_EQ (processor.getParameterState().copyState().toXmlString(), before);
}

TEST (KnobSprite, NullCropDrawsNothingYetTheKnobStillTurns)
{
    KnobSprite knob (juce::Image(), 300.0f, 0.0f);
    knob.setBounds (0, 0, 60, 60);
    knob.setRange (0.0, 1.0);

    juce::Image canvas (juce::Image::ARGB, 60, 60, true);
    canvas.clear (canvas.getBounds(), juce::Colours::red);
    // A juce::Image shares its pixels when copied, so a plain copy would change along with the
    // canvas and the comparison could never fail.
    const auto untouched = canvas.createCopy();
    {
        juce::Graphics g (canvas);
        knob.paintEntireComponent (g, false);
    }
    EXPECT_EQ (countDifferences (canvas, untouched, canvas.getBounds()), 0);

    knob.mouseDown (mouseEvent (knob, { 30.0f, 30.0f }));
    // The drag ends above the knob's own bounds and still counts: from 30 to -25 is 55 pixels, and
    // 55 / 220 of a range of 1 is 0.25.
    knob.mouseDrag (mouseEvent (knob, { 30.0f, -25.0f }, { 30.0f, 30.0f }));
    knob.mouseUp (mouseEvent (knob, { 30.0f, -25.0f }, { 30.0f, 30.0f }));
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.25);
}

TEST (KnobSprite, CropClippedAtThePicturesEdgeStillFillsTheKnobAcross)
{
    // What is left of a crop cut off by the picture's edge: narrower than it is tall.
    juce::Image narrowCrop (juce::Image::RGB, 60, 100, true);
    narrowCrop.clear (narrowCrop.getBounds(), juce::Colours::white);

    KnobSprite knob (narrowCrop, 300.0f, 0.0f);
    knob.setBounds (0, 0, 100, 100);
    knob.setRange (0.0, 1.0);
    // The middle of the range with no offset means no turn, so the crop's short side lies straight
    // across the knob.
    knob.setValue (0.5);

    juce::Image canvas (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (canvas);
        knob.paintEntireComponent (g, false);
    }

    // The points at columns 3 and 96 decide this: a crop that kept its proportions at full height
    // would be 60 wide and reach only from 20 to 80.
    for (const auto point : { juce::Point<int> (3, 50), juce::Point<int> (96, 50), juce::Point<int> (50, 96),
                              juce::Point<int> (50, 50) })
        EXPECT_EQ (canvas.getPixelAt (point.x, point.y), juce::Colours::white) << point.toString();
    // The canvas starts out transparent, so an alpha of 0 means nothing was drawn there. The point
    // is about 68 pixels from the centre, outside the knob's circle.
    EXPECT_EQ (canvas.getPixelAt (2, 2).getAlpha(), 0) << "the square's corner is not drawn";
}

TEST_F (SkinFixture, ParametersAreLookedUpWithThePrefixBeforeTheirIds)
{
    auto definition = makeVornhaleDefinition();
    definition.skin.knobs[0].parameterId = "eld";
    definition.skin.footSwitches[0].parameterId = "tive";

    // Built directly because makeSkin() passes an empty prefix. Here "fi" and "eld" make "field",
    // which exists.
    PedalSkinComponent skin (definition, processor.getParameterState(), "fi");
    skin.setSize (640, 680);

    EXPECT_TRUE (skin.isKnobAttached (0));
    EXPECT_FALSE (skin.isKnobAttached (1)) << "\"fiarc\" is no parameter";

    setPlainValue (processor, "field", 0.8f);
    EXPECT_NEAR (skin.getKnobSprite (0).getValue(), 0.8, 1.0e-6);

    // Off the screen the foot switch would refuse the click anyway, and an empty log would prove
    // nothing about the missing parameter.
    putOnScreen (skin);
    hostEvents.events.clear();
    click (skin.getFootSwitchArea (0), centreOf (skin.getFootSwitchArea (0)));
    EXPECT_TRUE (hostEvents.events.empty()) << "\"fitive\" is no parameter";
}
