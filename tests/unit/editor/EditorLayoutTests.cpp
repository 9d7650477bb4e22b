/*
 * Checks the plug-in's editor from the outside: the size it opens at and can be resized to, where
 * its controls sit, what they announce to screen readers, and which pixels it draws. The layout
 * tests share a fixture that holds a processor, and each builds its editor on that. The picture
 * tests draw the expected image themselves from the definition's skin data and area, then count
 * differing pixels against a snapshot of the skin. Controls are worked by handing mouse events to
 * them directly, and the results are read back from the processor's parameters.
 */
#include "EditorTestSupport.h"

#include <array>

using namespace pedal;
using namespace vornhale;
using namespace editor_test;

namespace
{
// The picture alone, drawn as a window of that size shows it, straight from the decoded skin; on a
// display with pixelScale device pixels per window pixel.
juce::Image drawPictureStraight (const PedalDefinition& definition, int width, int height, float pixelScale = 1.0f)
{
    // The cache hands back a null image for bytes it cannot decode; otherwise the decoded picture
    // is shared with later calls for the same bytes.
    const auto skin = juce::ImageCache::getFromMemory (definition.skin.imageData, definition.skin.imageSize);
    // The image is sized in device pixels: a 240 by 160 window at 1.5 needs 360 by 240.
    juce::Image picture (juce::Image::ARGB, juce::roundToInt ((float) width * pixelScale),
                         juce::roundToInt ((float) height * pixelScale), true);
    juce::Graphics g (picture);
    // With this scale in place the drawing below can stay in window pixels and still fill the
    // larger image.
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    g.fillAll (juce::Colours::black);
    // The comparisons allow no differing pixel, so the resampling quality here has to give the
    // same result as the skin's own drawing.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    const auto& area = definition.skin.area;
    g.drawImage (skin, 0, 0, width, height, area.x, area.y, area.width, area.height);
    return picture;
}

// A picture with some detail everywhere, so that any misplaced or blurred pixel shows.
const EmbeddedPicture& checkerPicture()
{
    // The lambda draws the picture on the first call only; later calls return the same encoded
    // bytes at the same address.
    static const EmbeddedPicture picture ([]
    {
        juce::Image image (juce::Image::RGB, 300, 200, true);
        juce::Graphics g (image);
        for (int y = 0; y < 200; y += 10)
        {
            for (int x = 0; x < 300; x += 10)
            {
                // Red grows to the right, green downwards, and blue flips between neighbouring
                // squares. The square at (10, 0) has red 10 * 255 / 300 = 8, green 0 and blue 255.
                g.setColour (juce::Colour ((juce::uint8) (x * 255 / 300), (juce::uint8) (y * 255 / 200),
                                           (juce::uint8) (((x + y) / 10 % 2) * 255)));
                g.fillRect (x, y, 10, 10);
            }
        }
        return image;
    }());
    return picture;
}

class EditorWindow : public testing::Test
{
protected:
    // Tests create their editors as locals, so those are gone before the fixture destroys the
    // processor they refer to.
    PedalPluginProcessor processor { makeVornhaleDefinition() };
};
} // namespace

TEST_F (EditorWindow, OpensAtTheProductSizeWithinItsLimitsAndRatio)
{
    // The caller owns what createEditor() returns, and the unique_ptr deletes it at the end of the
    // test.
    const std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    auto* editor = dynamic_cast<PedalPluginEditor*> (created.get());
    // An assertion rather than an expectation, since the lines below dereference the pointer.
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (processor.hasEditor());

    EXPECT_EQ (editor->getWidth(), 640);
    EXPECT_EQ (editor->getHeight(), 680);
    EXPECT_TRUE (editor->isResizable());

    const auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 429);
    EXPECT_EQ (constrainer->getMinimumHeight(), 456);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1280);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1360);
    // The ratio ties the limits together: 429 / (1120 / 1190) is 455.8, hence the minimum height
    // of 456, and 1280 gives exactly 1360.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1120.0 / 1190.0);

    EXPECT_EQ (editor->getSkin().getBounds(), editor->getLocalBounds());
}

TEST_F (EditorWindow, HostResizesKeepTheRatioBetweenTheLimits)
{
    struct Case
    {
        int requestedWidth, width, height;
    };
    // Widths beyond a limit land on it, 3000 on 1280 and 100 on 429; the ones between are kept and
    // only the height is worked out, as in 960 * 1190 / 1120 = 1020.
    const std::array cases { Case { 960, 960, 1020 }, Case { 1280, 1280, 1360 }, Case { 3000, 1280, 1360 },
                             Case { 100, 429, 456 }, Case { 448, 448, 476 } };

    for (const auto& c : cases)
    {
        PedalPluginEditor editor (processor);
        // Goes through the constrainer, which a plain setBounds() would bypass. Only the width is
        // changed, so the request still has the opening height and the right one must come from
        // the ratio.
        editor.setBoundsConstrained (editor.getBounds().withWidth (c.requestedWidth));

        EXPECT_EQ (editor.getWidth(), c.width) << "requested " << c.requestedWidth;
        EXPECT_EQ (editor.getHeight(), c.height) << "requested " << c.requestedWidth;
        EXPECT_EQ (editor.getSkin().getBounds(), editor.getLocalBounds());
    }
}

TEST_F (EditorWindow, ChildrenSitOverTheirPicturesAtEitherEndOfTheRange)
{
    using Bounds = juce::Rectangle<int>;
    struct Case
    {
        int width;
        std::array<Bounds, 5> knobs;
        Bounds footSwitch, lever;
    };
    // The second case is not simply the first one doubled, because bounds are whole pixels: a knob
    // 139 wide at 1280 would be 69.5 at 640 and is expected as 70. The lever's area does double
    // exactly, from 123 by 77 to 246 by 154.
    const std::array cases {
        Case { 640,
               { Bounds (70, 76, 70, 70), Bounds (175, 76, 70, 70), Bounds (285, 76, 70, 70), Bounds (395, 76, 70, 70),
                 Bounds (503, 76, 70, 70) },
               Bounds (280, 427, 80, 80),
               Bounds (477, 174, 123, 77) },
        Case { 1280,
               { Bounds (139, 152, 139, 139), Bounds (351, 152, 139, 139), Bounds (570, 152, 139, 139),
                 Bounds (790, 152, 139, 139), Bounds (1006, 152, 139, 139) },
               Bounds (560, 854, 160, 160),
               Bounds (954, 349, 246, 154) },
    };

    for (const auto& c : cases)
    {
        PedalPluginEditor editor (processor);
        editor.setBoundsConstrained (editor.getBounds().withWidth (c.width));
        auto& skin = editor.getSkin();

        for (size_t i = 0; i < c.knobs.size(); ++i)
            EXPECT_EQ (skin.getKnobSprite (i).getBounds(), c.knobs[i]) << "knob " << i << " at " << c.width;

        EXPECT_EQ (skin.getFootSwitchArea (0).getBounds(), c.footSwitch) << "at " << c.width;
        EXPECT_EQ (skin.getModeSwitchArea (0).getBounds(), c.lever) << "at " << c.width;
    }
}

TEST_F (EditorWindow, ControlsAreLaidInDefinitionOrderWithTheSwitchesOnTop)
{
    PedalPluginEditor editor (processor);
    auto& skin = editor.getSkin();

    // Five knobs, one foot switch and one mode switch. JUCE draws children from index 0 upwards
    // and offers the mouse to the last one first, so the switches at 5 and 6 win wherever areas
    // overlap.
    ASSERT_EQ (skin.getNumChildComponents(), 7);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (skin.getChildComponent ((int) i), &skin.getKnobSprite (i));
    EXPECT_EQ (skin.getChildComponent (5), &skin.getFootSwitchArea (0));
    EXPECT_EQ (skin.getChildComponent (6), &skin.getModeSwitchArea (0));

    EXPECT_EQ (skin.getFootSwitchArea (0).getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (skin.getModeSwitchArea (0).getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (skin.getModeSwitchArea (0).positionCount, 3);
}

TEST_F (EditorWindow, ControlsCarryTheirParameterNamesForScreenReaders)
{
    PedalPluginEditor editor (processor);
    auto& skin = editor.getSkin();

    const std::array knobNames { "Field", "Arc", "Frequency", "Resonance", "Mix" };
    for (size_t i = 0; i < knobNames.size(); ++i)
    {
        EXPECT_EQ (skin.getKnobSprite (i).getTitle(), knobNames[i]);
        // The description may say more than the name, so it only has to contain it, while the
        // title must match exactly.
        EXPECT_TRUE (skin.getKnobSprite (i).getDescription().contains (knobNames[i]));
    }

    EXPECT_EQ (skin.getFootSwitchArea (0).getTitle(), "Active");
    EXPECT_TRUE (skin.getFootSwitchArea (0).getDescription().contains ("Active"));
    EXPECT_EQ (skin.getModeSwitchArea (0).getTitle(), "Mode");
    EXPECT_TRUE (skin.getModeSwitchArea (0).getDescription().contains ("Mode"));
}

TEST (EditorPicture, DefinitionWithoutControlsShowsThePictureAloneAtEverySize)
{
    auto definition = makeVornhaleDefinition();
    definition.skin.imageData = checkerPicture().data();
    definition.skin.imageSize = checkerPicture().size();
    // The area starts away from the picture's corner, so drawing from (0, 0) would show up as
    // differences. Its ratio of 240 to 160 makes a window 300 wide 200 high.
    definition.skin.area = { 20, 10, 240, 160 };
    definition.skin.editorWidth = 300;
    // With no controls there is nothing to cover the picture, so the whole window can be compared.
    definition.skin.knobs.clear();
    definition.skin.footSwitches.clear();
    definition.skin.modeSwitches.clear();

    PedalPluginProcessor processor (definition);
    PedalPluginEditor editor (processor);
    auto& skin = editor.getSkin();

    EXPECT_EQ (editor.getWidth(), 300);
    EXPECT_EQ (editor.getHeight(), 200);
    EXPECT_EQ (skin.getNumChildComponents(), 0);

    // The window is drawn from a copy resampled once per size: it must equal the picture drawn
    // straight, also after the size changes back and forth, and on displays with larger pixels
    // (where a snapshot scales each side to whole pixels, so both sides scale exactly here).
    struct Case
    {
        int width;
        float pixelScale;
    };
    // The device sizes come out whole: 201 wide gives 134 high, and 240 by 160 at 1.5 gives 360 by
    // 240. The last two cases keep the window at 300 and change only the pixel scale, so a copy
    // chosen by window size alone would be caught.
    for (const auto c : { Case { 300, 1.0f }, Case { 201, 1.0f }, Case { 600, 1.0f }, Case { 240, 1.5f },
                          Case { 600, 1.5f }, Case { 300, 2.0f }, Case { 300, 1.0f } })
    {
        editor.setBoundsConstrained (editor.getBounds().withWidth (c.width));
        const auto expected = drawPictureStraight (definition, skin.getWidth(), skin.getHeight(), c.pixelScale);
        const auto picture = skin.createComponentSnapshot (skin.getLocalBounds(), true, c.pixelScale);

        // The count below reads both images at the same coordinates, so it makes sense only if
        // their sizes agree.
        ASSERT_EQ (picture.getBounds(), expected.getBounds());
        EXPECT_EQ (countDifferences (picture, expected, picture.getBounds()), 0)
            << "at " << c.width << " wide, " << c.pixelScale << " device pixels per pixel";
    }
}

TEST (EditorPicture, ProductPictureIsDrawnAsThePhotographScaledToTheWindow)
{
    PedalPluginProcessor processor (makeVornhaleDefinition());
    PedalPluginEditor editor (processor);
    auto& skin = editor.getSkin();

    // Away from the knobs and the lever (the LED is lit, so nothing covers it) the window is the
    // photograph itself.
    const auto expected = drawPictureStraight (processor.getDefinition(), 640, 680);
    const auto picture = render (skin);
    // The four strips leave out the knobs, which span rows 76 to 145, and the lever, which starts
    // at column 477, with a few pixels to spare. The last strip includes the foot switch, so that
    // area must add nothing of its own to the photograph.
    EXPECT_EQ (countDifferences (picture, expected, { 0, 0, 640, 70 }), 0);
    EXPECT_EQ (countDifferences (picture, expected, { 0, 150, 640, 24 }), 0);
    EXPECT_EQ (countDifferences (picture, expected, { 0, 174, 470, 80 }), 0);
    EXPECT_EQ (countDifferences (picture, expected, { 0, 254, 640, 426 }), 0);
}

TEST (EditorPicture, UndecodableSkinPaintsBlackAndEveryControlStillWorks)
{
    static const char notAPicture[] = "these bytes are not a PNG file, nor any other picture";

    auto definition = makeVornhaleDefinition();
    definition.skin.imageData = notAPicture;
    definition.skin.imageSize = (std::int32_t) sizeof (notAPicture);

    PedalPluginProcessor processor (definition);
    PedalPluginEditor editor (processor);
    auto& skin = editor.getSkin();

    const auto picture = render (skin);
    // What the lever draws is narrower than the area that takes its clicks, 57 pixels against 123.
    const juce::Rectangle<int> leverFrame (477, 175, 57, 77);
    int nonBlackOutsideLever = 0;
    int nonBlackInLever = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (picture.getPixelAt (x, y) != juce::Colours::black)
                ++(leverFrame.contains (x, y) ? nonBlackInLever : nonBlackOutsideLever);
    EXPECT_EQ (nonBlackOutsideLever, 0);
    EXPECT_GT (nonBlackInLever, 0) << "the lever frame is still drawn";

    // Needed before the clicks below, as the switches accept one only on the screen; the snapshot
    // above works without a window.
    putOnScreen (editor);

    auto& knob = skin.getKnobSprite (0);
    knob.mouseDown (mouseEvent (knob, centreOf (knob)));
    // A drag of 220 pixels covers the whole range, so 44 pixels upwards add 0.2 to the default of
    // 0.5.
    knob.mouseDrag (mouseEvent (knob, centreOf (knob).translated (0.0f, -44.0f), centreOf (knob)));
    knob.mouseUp (mouseEvent (knob, centreOf (knob).translated (0.0f, -44.0f), centreOf (knob)));
    EXPECT_NEAR (plainValue (processor, "field"), 0.7f, 1.0e-6f);

    click (skin.getFootSwitchArea (0), centreOf (skin.getFootSwitchArea (0)));
    EXPECT_EQ (plainValue (processor, "active"), 0.0f);

    // Row 70 of an area 77 high is close to its lower edge, where the last of the three positions,
    // 2, is expected.
    click (skin.getModeSwitchArea (0), { 10.0f, 70.0f });
    EXPECT_EQ (plainValue (processor, "mode"), 2.0f);
}
