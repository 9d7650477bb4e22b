/*
 * Drives a pedal skin's lever and footswitch with made-up mouse events and raw parameter values,
 * then checks the parameters, the gestures recorded from the host's side and the rendered pixels.
 * A mouse release travels from the area to the parameter; a value set from outside travels the
 * other way, into the next render and, through the timer callback, into repaint requests. Most
 * tests share one product skin, 640 pixels wide. Those that need an altered definition or another
 * width build their own skin on the same processor fixture, so a raw value stored earlier in a
 * test stays until it is overwritten.
 */
#include "EditorTestSupport.h"

#include <array>

using namespace pedal;
using namespace vornhale;
using namespace editor_test;

namespace
{
class ProductSkin : public SkinFixture
{
protected:
    // Must stay declared above the two references below: members are initialised in declaration
    // order, and both references are taken from this skin.
    std::unique_ptr<PedalSkinComponent> skin = makeSkin (makeVornhaleDefinition(), 640);

    void SetUp() override { putOnScreen (*skin); }

    ModeSwitchArea& lever = skin->getModeSwitchArea (0);
    FootSwitchArea& footSwitch = skin->getFootSwitchArea (0);

    // The lever frame as the product draws it at the opening width.
    const juce::Rectangle<int> leverFrame { 477, 175, 57, 77 };

    // Writes the atomic behind the parameter directly, so no range or rounding is applied and
    // values such as 3.2 or -0.7 reach the drawing code. The value stays in place after the
    // render.
    juce::Image renderWithRawValue (const juce::String& id, float rawValue)
    {
        processor.getParameterState().getRawParameterValue (id)->store (rawValue);
        return render (*skin);
    }
};

// What the LED looks like in a render: its centre, a point half the glow radius to the right of it
// (past the lens, inside the glow's solid part), and the photograph's pixels at both.
struct LedSamples
{
    juce::Point<int> centre, glow;
};

// The constants are in units of a picture 1120 wide, and the results are cut to whole pixels. At
// width 640 the scale is 0.571, so the centre (319.43, 405.14) becomes (319, 405); the glow radius
// is 24, which puts the second point 12 further right, at (331, 405).
LedSamples ledSamplesAt (int width)
{
    const auto scale = (float) width / 1120.0f;
    const auto centreX = (float) (624 - 65) * scale;
    const auto centreY = (float) (724 - 15) * scale;
    const auto glowRadius = 42.0f * scale;
    return { { (int) centreX, (int) centreY }, { (int) (centreX + 0.5f * glowRadius), (int) centreY } };
}

const juce::Colour ledGlow (0xff02154a);
const juce::Colour ledLens (0xff061436);
} // namespace

TEST_F (ProductSkin, LeverBandsChooseCoilTowerWardenclyffeInOneGestureEach)
{
    // The y values below are chosen for this height; another one would move the band edges away
    // from them.
    ASSERT_EQ (lever.getHeight(), 77);

    struct Case
    {
        float y;
        int position;
    };
    // Three bands over 77 pixels meet at 25.67 and 51.33: y 25 is still band 0, 26 gives 26 * 3 /
    // 77 = 1.01 and so band 1, and 52 gives 2.03 and so band 2. The second case picks the position
    // the first has just set and still expects a whole gesture. The last two move the lever back
    // up.
    const std::array cases { Case { 0.0f, 0 }, Case { 25.0f, 0 }, Case { 26.0f, 1 }, Case { 51.0f, 1 },
                             Case { 52.0f, 2 }, Case { 76.0f, 2 }, Case { 40.0f, 1 }, Case { 3.0f, 0 } };

    for (const auto& c : cases)
    {
        hostEvents.events.clear();
        click (lever, { 60.0f, c.y });

        EXPECT_EQ (plainValue (processor, "mode"), (float) c.position) << "at y " << c.y;
        // The host sees normalised values: positions 0, 1 and 2 arrive as 0, 0.5 and 1.
        EXPECT_EQ (hostEvents.events, oneGesture (modeIndex, (float) c.position / 2.0f)) << "at y " << c.y;
    }
}

TEST (ModeSwitchArea, BandsAreEqualAndTheirLowerEdgesBelongToTheNextBand)
{
    struct Case
    {
        int positionCount, height;
        float y;
        std::vector<int> chosen;
    };
    // With 90 pixels and three bands the edges are 30 and 60. The cases at 29.9 and 44.9 show that
    // the band comes from the unrounded y, since rounding first would give 30 and 45 and so the
    // next band. Rounding matters for the inside test alone: 89.4 becomes 89 and counts, 89.6
    // becomes 90 and does not.
    const std::array cases { Case { 3, 90, 29.9f, { 0 } }, Case { 3, 90, 30.0f, { 1 } }, Case { 3, 90, 60.0f, { 2 } },
                             Case { 3, 90, 89.4f, { 2 } }, Case { 2, 90, 44.9f, { 0 } }, Case { 2, 90, 45.0f, { 1 } },
                             Case { 5, 100, 99.0f, { 4 } }, Case { 1, 100, 99.0f, { 0 } },
                             // the release point is taken to whole pixels: this one lies below the area
                             Case { 3, 90, 89.6f, {} } };

    for (const auto& c : cases)
    {
        ModeSwitchArea area;
        area.setBounds (0, 0, 40, c.height);
        putOnScreen (area);
        area.positionCount = c.positionCount;
        // Collecting the calls in a vector also catches a second callback for one release, and an
        // empty vector stands for no call.
        std::vector<int> chosen;
        area.onPositionChosen = [&chosen] (int position) { chosen.push_back (position); };

        // Sent without a mouseDown before it: the release by itself picks the position.
        area.mouseUp (mouseEvent (area, { 20.0f, c.y }));

        EXPECT_EQ (chosen, c.chosen) << c.positionCount << " bands, y " << c.y;
    }
}

TEST_F (ProductSkin, ReleasingOutsideTheLeverOrTheFootSwitchDoesNothing)
{
    // The whole state is compared as text, so a change that raised no host event would show as
    // well.
    const auto before = processor.getParameterState().copyState().toXmlString();

    // Each release point leaves its area on one side. For the lever, 90 lies below its height of
    // 77, while x 60 is within its width, as the band test clicks there.
    const std::array<std::pair<juce::Component*, juce::Point<float>>, 5> releases {
        std::pair { static_cast<juce::Component*> (&lever), juce::Point<float> (60.0f, 90.0f) },
        std::pair { static_cast<juce::Component*> (&lever), juce::Point<float> (-3.0f, 30.0f) },
        std::pair { static_cast<juce::Component*> (&lever), juce::Point<float> (130.0f, 30.0f) },
        std::pair { static_cast<juce::Component*> (&footSwitch), juce::Point<float> (40.0f, 95.0f) },
        std::pair { static_cast<juce::Component*> (&footSwitch), juce::Point<float> (-20.0f, 40.0f) },
    };

    for (const auto& [area, releasePoint] : releases)
    {
        // The press lands inside the area, so the release point alone decides that nothing
        // happens.
        const auto pressPoint = centreOf (*area);
        area->mouseDown (mouseEvent (*area, pressPoint));
        area->mouseDrag (mouseEvent (*area, releasePoint, pressPoint));
        area->mouseUp (mouseEvent (*area, releasePoint, pressPoint));
    }

    EXPECT_TRUE (hostEvents.events.empty());
    EXPECT_EQ (processor.getParameterState().copyState().toXmlString(), before);
}

TEST_F (ProductSkin, LeverFrameFollowsTheRawValueRoundedAndClamped)
{
    std::array<juce::Image, 3> frames;
    for (int position = 0; position < 3; ++position)
        frames[(size_t) position] = renderWithRawValue ("mode", (float) position);

    // The frames differ from each other only where the lever is drawn.
    const auto everywhere = skin->getLocalBounds();
    EXPECT_GT (countDifferences (frames[0], frames[2], leverFrame), 0);
    // Equal counts over the whole skin and over the lever frame mean that no pixel outside the
    // frame differs. The check above rules out the trivial case of two equal pictures.
    EXPECT_EQ (countDifferences (frames[0], frames[2], everywhere), countDifferences (frames[0], frames[2], leverFrame));
    EXPECT_EQ (countDifferences (frames[0], frames[1], everywhere), countDifferences (frames[0], frames[1], leverFrame));

    struct Case
    {
        float raw;
        size_t frame;
    };
    // Halves round to the even neighbour: 0.5 goes to 0, but 1.5 goes to 2. Clamping comes into
    // play for 3.2, which rounds to 3 and is held at 2, and for -0.7, which rounds to -1 and is
    // held at 0.
    const std::array cases { Case { 1.6f, 2 }, Case { 3.2f, 2 }, Case { -0.7f, 0 }, Case { 0.49f, 0 },
                             Case { 0.5f, 0 }, Case { 1.5f, 2 }, Case { 1.2f, 1 } };

    for (const auto& c : cases)
        EXPECT_EQ (countDifferences (renderWithRawValue ("mode", c.raw), frames[c.frame], everywhere), 0)
            << "raw value " << c.raw;
}

TEST_F (ProductSkin, FootSwitchClickTogglesInsideOneGesture)
{
    // The switch starts on, so the first click takes it to 0 and the second one brings it back.
    click (footSwitch, centreOf (footSwitch));
    EXPECT_EQ (plainValue (processor, "active"), 0.0f);
    EXPECT_EQ (hostEvents.events, oneGesture (activeIndex, 0.0f));

    hostEvents.events.clear();
    click (footSwitch, { 1.0f, 1.0f });   // the square's corner reacts too
    EXPECT_EQ (plainValue (processor, "active"), 1.0f);
    EXPECT_EQ (hostEvents.events, oneGesture (activeIndex, 1.0f));
}

TEST_F (ProductSkin, FootSwitchDoubleClickIsTwoClicksAndEndsWhereItBegan)
{
    const auto centre = centreOf (footSwitch);
    footSwitch.mouseDown (mouseEvent (footSwitch, centre, 1));
    footSwitch.mouseUp (mouseEvent (footSwitch, centre, 1));
    footSwitch.mouseDown (mouseEvent (footSwitch, centre, 2));
    // This call must not toggle by itself. The two releases already account for both gestures; a
    // third toggle would leave the value at 0.
    footSwitch.mouseDoubleClick (mouseEvent (footSwitch, centre, 2));
    footSwitch.mouseUp (mouseEvent (footSwitch, centre, 2));

    EXPECT_EQ (plainValue (processor, "active"), 1.0f);

    auto expected = oneGesture (activeIndex, 0.0f);
    const auto second = oneGesture (activeIndex, 1.0f);
    expected.insert (expected.end(), second.begin(), second.end());
    EXPECT_EQ (hostEvents.events, expected);
}

TEST_F (SkinFixture, FootSwitchGoesOnFromExactlyHalf)
{
    // A toggle cannot hold one half, so the switch is put on a parameter that can.
    auto definition = makeVornhaleDefinition();
    definition.skin.footSwitches[0].parameterId = "field";
    const auto skin = makeSkin (definition, 640);
    putOnScreen (*skin);
    auto& footSwitch = skin->getFootSwitchArea (0);

    // For a click, a value counts as on only above one half: 0.5 goes on to 1, while 0.501 goes to
    // 0. The LED draws its line differently and is already lit at 0.5.
    setPlainValue (processor, "field", 0.5f);
    click (footSwitch, centreOf (footSwitch));
    EXPECT_EQ (plainValue (processor, "field"), 1.0f);

    setPlainValue (processor, "field", 0.501f);
    click (footSwitch, centreOf (footSwitch));
    EXPECT_EQ (plainValue (processor, "field"), 0.0f);
}

TEST_F (SkinFixture, SwitchesWhoseParameterIsMissingDoNothingAndDrawNothing)
{
    auto definition = makeVornhaleDefinition();
    definition.skin.footSwitches[0].parameterId = "nowhere";
    definition.skin.modeSwitches[0].parameterId = "nowhere";
    const auto skin = makeSkin (definition, 640);
    const auto productSkin = makeSkin (makeVornhaleDefinition(), 640);
    putOnScreen (*skin);

    click (skin->getFootSwitchArea (0), centreOf (skin->getFootSwitchArea (0)));
    // At y 70 of 77 the third band is hit (70 * 3 / 77 = 2.7), which would move the mode away from
    // its start if the lever were connected.
    click (skin->getModeSwitchArea (0), { 10.0f, 70.0f });
    EXPECT_TRUE (hostEvents.events.empty());

    // No lever frame: where the product draws its lever, this skin shows the empty bushing.
    EXPECT_GT (countDifferences (render (*skin), render (*productSkin), { 477, 175, 57, 77 }), 0);
    // With "active" at 0 the product would cover its LED with the dark overlay. This footswitch is
    // not tied to "active", so the photograph's lit LED must still be visible, well away from the
    // lens colour.
    processor.getParameterState().getRawParameterValue ("active")->store (0.0f);
    const auto led = ledSamplesAt (640);
    EXPECT_GT (channelDistance (render (*skin).getPixelAt (led.centre.x, led.centre.y), ledLens), 40);
}

TEST_F (SkinFixture, LedIsPutOutOnlyWhileTheSwitchIsBelowHalf)
{
    for (const auto width : { 640, 1280 })
    {
        const auto skin = makeSkin (makeVornhaleDefinition(), width);
        const auto led = ledSamplesAt (width);
        auto& active = *processor.getParameterState().getRawParameterValue ("active");

        // Also undoes the 0 that the last case of the previous width left in the processor they
        // share.
        active.store (1.0f);
        const auto lit = render (*skin);

        struct Case
        {
            float raw;
            bool dark;
        };
        for (const auto c : { Case { 1.0f, false }, Case { 0.5f, false }, Case { 0.49f, true }, Case { 0.0f, true } })
        {
            active.store (c.raw);
            const auto picture = render (*skin);

            if (c.dark)
            {
                // A tolerance of one colour step is left for blending when the overlay is painted
                // over the photograph.
                EXPECT_LE (channelDistance (picture.getPixelAt (led.centre.x, led.centre.y), ledLens), 1)
                    << width << " wide, raw " << c.raw;
                EXPECT_LE (channelDistance (picture.getPixelAt (led.glow.x, led.glow.y), ledGlow), 1)
                    << width << " wide, raw " << c.raw;
            }
            else
            {
                // At one half and above no overlay may be drawn at all, so the picture must equal
                // the fully lit one pixel for pixel.
                EXPECT_EQ (countDifferences (picture, lit, skin->getLocalBounds()), 0) << width << " wide, raw " << c.raw;
            }
        }

        // The photograph's LED is lit: far from the overlay's colours.
        EXPECT_GT (channelDistance (lit.getPixelAt (led.centre.x, led.centre.y), ledLens), 100);
    }
}

// Both sample points are needed: the centre shows the lens colour, and the point at half the glow
// radius shows whether the lens reaches that far.
TEST_F (SkinFixture, LedLensFollowsItsColourAndRadius)
{
    struct Case
    {
        juce::uint32 lensColour;
        std::int32_t lensRadius;
        juce::Colour atCentre, atHalfGlowRadius;
    };
    // At width 640 the outer sample lies 12 pixels from the centre. A lens radius of 14 scales to
    // 8 pixels and leaves that point to the glow. A radius of 0 selects the fallback of 0.58 * 24
    // = 13.9 pixels, so the lens covers the point too.
    const std::array cases {
        Case { 0xff061436, 14, ledLens, ledGlow },
        Case { 0x00061436, 14, ledGlow, ledGlow },            // transparent lens: the glow alone
        Case { 0xff061436, 0, ledLens, ledLens },             // lens of 0.58 glow radii
        Case { 0xffc0c0c0, 14, juce::Colour (0xffc0c0c0), ledGlow },
    };

    for (const auto& c : cases)
    {
        auto definition = makeVornhaleDefinition();
        definition.skin.footSwitches[0].ledLensColour = c.lensColour;
        definition.skin.footSwitches[0].ledLensRadius = c.lensRadius;
        const auto skin = makeSkin (definition, 640);
        processor.getParameterState().getRawParameterValue ("active")->store (0.0f);

        const auto picture = render (*skin);
        const auto led = ledSamplesAt (640);
        EXPECT_LE (channelDistance (picture.getPixelAt (led.centre.x, led.centre.y), c.atCentre), 1)
            << std::hex << c.lensColour << " radius " << std::dec << c.lensRadius;
        EXPECT_LE (channelDistance (picture.getPixelAt (led.glow.x, led.glow.y), c.atHalfGlowRadius), 1)
            << std::hex << c.lensColour << " radius " << std::dec << c.lensRadius;
    }
}

TEST_F (ProductSkin, HostSideChangesShowAtTheNextTimerTickInTheirOwnAreasOnly)
{
    EXPECT_TRUE (skin->isTimerRunning());
    EXPECT_EQ (skin->getTimerInterval(), 50);

    const auto lit = render (*skin);
    // The plain reference is taken before ownership passes to the skin. It is valid until the
    // cached image is replaced further down.
    auto recorder = std::make_unique<RepaintRecorder> (*skin);
    auto& repaints = *recorder;
    skin->setCachedComponentImage (recorder.release());   // the component owns it from here
    repaints.requested.clear();                           // (installing it repaints everything)

    // The callback is called by hand, so the test does not depend on a message loop or on waiting
    // 50 ms.
    skin->timerCallback();
    EXPECT_TRUE (repaints.requested.isEmpty()) << "with nothing changed";

    // Changes as automation makes them: straight to the parameters, never through the editor.
    setPlainValue (processor, "active", 0.0f);
    setPlainValue (processor, "mode", 1.0f);
    skin->timerCallback();

    // The LED's square at the opening width (centre (319.43, 405.14), glow radius 24) and the lever
    // frame: nothing else.
    const juce::Rectangle<int> ledSquare (295, 381, 49, 49);
    EXPECT_EQ (repaints.requested.getNumRectangles(), 2);
    EXPECT_TRUE (repaints.requested.containsRectangle (ledSquare));
    EXPECT_TRUE (repaints.requested.containsRectangle (leverFrame));

    // A copy, because the list is cleared next and the recorder is gone by the time the areas are
    // compared with the pixels.
    const auto asked = repaints.requested;
    repaints.requested.clear();
    skin->timerCallback();
    EXPECT_TRUE (repaints.requested.isEmpty()) << "a change is repainted once";

    // Removing the recorder also deletes it, so `repaints` must not be used after this line.
    skin->setCachedComponentImage (nullptr);
    const auto picture = render (*skin);
    const auto led = ledSamplesAt (640);
    EXPECT_LE (channelDistance (picture.getPixelAt (led.centre.x, led.centre.y), ledLens), 1);
    // The mode is already 1, so storing it raw changes nothing: a value set through the parameter
    // draws the same picture as a raw one.
    EXPECT_EQ (countDifferences (picture, renderWithRawValue ("mode", 1.0f), skin->getLocalBounds()), 0);
    EXPECT_GT (countDifferences (picture, lit, leverFrame), 0);

    // Every pixel the changes moved lies in what was repainted.
    int changedInAsked = 0;
    // Adding up the counts works because the two areas do not overlap; a shared pixel would be
    // counted twice. If the sum equals the count over the whole skin, nothing changed outside
    // them.
    for (const auto& area : asked)
        changedInAsked += countDifferences (picture, lit, area.getIntersection (skin->getLocalBounds()));
    EXPECT_EQ (changedInAsked, countDifferences (picture, lit, skin->getLocalBounds()));
}

// Where the skin offers a menu (the app's MIDI learning), a right-click on a control opens it for
// that control's parameter and works nothing; where it offers none (the plug-in), a right-click
// on the footswitch still toggles it, as it always has.
TEST_F (ProductSkin, WithAMenuOfferedARightClickOpensItAndWorksNoControl)
{
    // The release lies 60 pixels above the press, so a control that still followed the right
    // button would be given a movement to act on.
    const auto rightClick = [] (juce::Component& control)
    {
        const auto centre = centreOf (control);
        control.mouseDown (mouseEvent (control, centre, centre, 1, juce::ModifierKeys::rightButtonModifier));
        control.mouseDrag (mouseEvent (control, centre.translated (0.0f, -60.0f), centre, 1, juce::ModifierKeys::rightButtonModifier));
        control.mouseUp (mouseEvent (control, centre.translated (0.0f, -60.0f), centre, 1, juce::ModifierKeys::rightButtonModifier));
    };

    juce::StringArray opened;
    skin->setControlMenu ([&] (const juce::String& parameterId) { opened.add (parameterId); });
    const auto before = processor.getParameterState().copyState().toXmlString();

    rightClick (skin->getKnobSprite (0));
    rightClick (lever);
    rightClick (footSwitch);

    // One entry for each control, in the order of the clicks: the menu opens once per right-click,
    // not again on the drag or the release.
    EXPECT_EQ (opened, (juce::StringArray { "field", "mode", "active" }));
    EXPECT_TRUE (hostEvents.events.empty());
    EXPECT_EQ (processor.getParameterState().copyState().toXmlString(), before);

    skin->setControlMenu (nullptr);
    const auto centre = centreOf (footSwitch);
    footSwitch.mouseDown (mouseEvent (footSwitch, centre, centre, 1, juce::ModifierKeys::rightButtonModifier));
    footSwitch.mouseUp (mouseEvent (footSwitch, centre, centre, 1, juce::ModifierKeys::rightButtonModifier));
    // The switch was on, and the right-clicks above left it so; 0 therefore shows that this click
    // toggled it.
    EXPECT_EQ (processor.getParameterState().getRawParameterValue ("active")->load(), 0.0f);
}
